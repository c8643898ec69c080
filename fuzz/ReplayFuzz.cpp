// Hands arbitrary bytes to the replay reader. Whatever the bytes, it gives a file or one problem
// line; a file it reads writes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/app/ReplayFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto file = replay::decode(bytes, error);
    if (!file) {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    if (replay::encode(*file) != bytes) std::abort();
    return 0;
}
