// Reads skeletal-animation exports (".ExportJson", docs/formats/armature.md) into ArmatureData.
//
// Strict: any malformed or out-of-range content fails the whole file with one diagnostic line
// (log::problem) naming the file and the first problem. Checks against the atlas (that display
// frames exist) are left to the caller, which knows which atlas was registered.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/formats/armature/ArmatureData.h"

namespace eng {

class ArmatureReader {
public:
    static constexpr int kMaxBones = 256;
    static constexpr int kMaxFrames = 100000;  // durations, blends and key frames
    static constexpr int kMaxArmatures = 256;
    static constexpr int kMaxMovements = 1024;
    static constexpr int kMaxNesting = 64;

    // Reads `relativePath` through the FileSystem.
    static std::optional<ArmatureExport> readFile(const std::string& relativePath);
    // Parses export text; `file` names it in the diagnostic.
    static std::optional<ArmatureExport> parse(std::string_view text, const std::string& file);

private:
    struct Impl;
};

}  // namespace eng
