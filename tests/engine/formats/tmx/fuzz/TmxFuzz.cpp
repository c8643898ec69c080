// Feeds arbitrary bytes to the TMX reader. The input is split at the first NUL: the part before is
// the map, the part after is what any external tileset reads as, so tileset parsing is reached too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Log.h"
#include "engine/formats/tmx/TileMap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::vector<std::string> lines;  // keeps stderr quiet
    eng::log::setCapture(&lines);
    lines.clear();
    std::string_view all(reinterpret_cast<const char*>(data), size);
    std::size_t cut = all.find('\0');
    std::string_view map = all.substr(0, cut);
    std::string tsx = cut == std::string_view::npos ? std::string() : std::string(all.substr(cut + 1));
    auto result = eng::tmx::parseMap(map, "fuzz.tmx", [&](const std::string&) { return std::optional(tsx); });
    if (result) {
        // Touch what a caller would touch.
        for (const auto& layer : result->layers)
            for (std::uint32_t gid : layer.gids) (void)result->propertiesOf(gid);
    }
    return 0;
}
