// std::from_chars on every build. The standard library of the web build (Emscripten's libc++) has
// it for integers only; there floats go through a stand-in that gives the same answers. Everything
// else is std::from_chars itself.
#pragma once

#include <charconv>
#include <system_error>

namespace eng {

template <class T>
std::from_chars_result fromChars(const char* first, const char* last, T& value) {
    return std::from_chars(first, last, value);
}

// Floats: std::from_chars where the library has it, else fromCharsPortable.
std::from_chars_result fromChars(const char* first, const char* last, float& value);

// The stand-in, built everywhere so that the desktop tests check it against std::from_chars:
// general format, no leading space or '+', no hexadecimal prefix (only its "0" is read), "inf" and
// "nan"; out of range leaves `value` as it was.
std::from_chars_result fromCharsPortable(const char* first, const char* last, float& value);

}  // namespace eng
