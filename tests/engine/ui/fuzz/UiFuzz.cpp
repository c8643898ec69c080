// Feeds arbitrary bytes to the layout and scene-file readers (the checking half; nothing is built,
// so no images or fonts are needed). Each input is tried as both kinds of file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Log.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/SceneReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::vector<std::string> lines;  // keeps stderr quiet
    eng::log::setCapture(&lines);
    lines.clear();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto layout = eng::ui::parseLayout(text, "fuzz.json");
    // A failure is exactly one line; a success none.
    if (lines.size() != (layout ? 0u : 1u)) __builtin_trap();
    lines.clear();
    auto scene = eng::ui::parseSceneFile(text, "fuzz.json");
    if (lines.size() != (scene ? 0u : 1u)) __builtin_trap();
    return 0;
}
