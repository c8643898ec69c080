/*
 * Points file descriptor 2 at a temporary file and later reads back what landed there. saved_
 * holds the old descriptor while the redirection is in force and is -1 otherwise, which lets
 * finish() run twice.
 */
#include "engine/base/CaughtStderr.h"

#include <unistd.h>

namespace eng {

CaughtStderr::CaughtStderr() {
    // Text buffered earlier belongs to the old stderr, not to the capture.
    std::fflush(stderr);
    file_ = std::tmpfile();
    if (file_) saved_ = dup(2);
    if (saved_ >= 0 && dup2(fileno(file_), 2) < 0) {
        ::close(saved_);
        saved_ = -1;
    }
}

std::string CaughtStderr::finish() {
    std::string text;
    if (saved_ >= 0) {
        std::fflush(stderr);
        dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
        // The writes through descriptor 2 moved the shared file offset to the end.
        std::rewind(file_);
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) text.append(buffer, n);
    }
    if (file_) std::fclose(file_);
    file_ = nullptr;
    return text;
}

std::string CaughtStderr::firstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    return line;
}

}  // namespace eng
