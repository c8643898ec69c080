#include "engine/base/Chars.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace eng {

std::from_chars_result fromChars(const char* first, const char* last, float& value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value);
#else
    return fromCharsPortable(first, last, value);
#endif
}

namespace {

// The characters a decimal float, "inf", "infinity" or "nan" is made of. 'x' is not among them, so
// "0x1p3" is read as its leading "0", as std::from_chars does in the general format.
bool numberChar(char c) {
    if ((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E') return true;
    switch (c | 0x20) {
        case 'i':
        case 'n':
        case 'f':
        case 't':
        case 'y':
        case 'a':
            return true;
        default:
            return false;
    }
}

}  // namespace

std::from_chars_result fromCharsPortable(const char* first, const char* last, float& value) {
    // strtof needs a terminated string and would skip spaces and take '+': neither is allowed here.
    std::string text;
    for (const char* p = first; p < last && numberChar(*p); ++p) text += *p;
    if (text.empty() || text[0] == '+' || (text[0] == '-' && text.size() > 1 && text[1] == '+'))
        return {first, std::errc::invalid_argument};
    errno = 0;
    char* end = nullptr;
    float v = std::strtof(text.c_str(), &end);
    std::size_t used = static_cast<std::size_t>(end - text.c_str());
    if (used == 0) return {first, std::errc::invalid_argument};
    if (errno == ERANGE) return {first + used, std::errc::result_out_of_range};
    value = v;
    return {first + used, std::errc()};
}

}  // namespace eng
