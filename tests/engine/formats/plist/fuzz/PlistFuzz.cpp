// Feeds arbitrary bytes to the sprite-frame list parser.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/formats/plist/FrameList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    (void)eng::parseFrameList(std::string_view(reinterpret_cast<const char*>(data), size), error);
    return 0;
}
