// Feeds arbitrary bytes to the armature export reader. A refusal is exactly one diagnostic line, an
// accepted file none.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Log.h"
#include "engine/formats/armature/ArmatureReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::vector<std::string> lines;  // keeps stderr quiet
    eng::log::setCapture(&lines);
    lines.clear();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto result = eng::ArmatureReader::parse(text, "fuzz.ExportJson");
    if (lines.size() != (result ? 0u : 1u)) __builtin_trap();
    return 0;
}
