// Feeds arbitrary bytes to the host's input-script parser. A refusal names the script and a line
// that exists; accepted events come out in frame order with their line numbers in range.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/common/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto events = host::parseScript(text, "fuzz.txt", error);
    std::size_t lineCount = 1;
    for (char c : text) lineCount += c == '\n';
    if (!events) {
        if (error.rfind("fuzz.txt:", 0) != 0 || error.find('\n') != std::string::npos) __builtin_trap();
        int line = std::stoi(error.substr(9));
        if (line < 1 || static_cast<std::size_t>(line) > lineCount) __builtin_trap();
        return 0;
    }
    for (std::size_t i = 0; i < events->size(); ++i) {
        const auto& e = (*events)[i];
        if (e.frame < 0 || e.line < 1 || static_cast<std::size_t>(e.line) > lineCount) __builtin_trap();
        if (i > 0) {
            const auto& p = (*events)[i - 1];
            if (p.frame > e.frame || (p.frame == e.frame && p.line >= e.line)) __builtin_trap();
        }
    }
    return 0;
}
