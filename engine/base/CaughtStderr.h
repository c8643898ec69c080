// Holds back what libraries print on stderr while a call runs (the sound library's notes while the
// device is probed, the MP3 decoder's notes about damaged frames, the display libraries' notes while
// SDL looks for a display), so that the game's own one-line messages are all that is printed.
//
// From construction to finish() the process's stderr (file descriptor 2) goes to a temporary file;
// finish() puts it back and hands over what was caught. Captures nest. Not for use while other
// threads write to stderr on purpose.
#pragma once

#include <cstdio>
#include <string>

namespace eng {

class CaughtStderr {
public:
    CaughtStderr();
    ~CaughtStderr() { finish(); }
    CaughtStderr(const CaughtStderr&) = delete;
    CaughtStderr& operator=(const CaughtStderr&) = delete;

    // Restores stderr; returns everything printed meanwhile ("" after the first call).
    std::string finish();
    // The first line of `text`, without its line end.
    static std::string firstLine(const std::string& text);

private:
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

}  // namespace eng
