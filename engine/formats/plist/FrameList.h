// Parsing of sprite-frame lists (".plist", layouts 1 to 3; see docs/formats/atlas.md) into plain
// data. Knows nothing of textures: SpriteFrameAtlas.cpp checks the rectangles against the image and
// registers the frames. Depends on pugixml and the engine's geometry only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Geometry.h"

namespace eng {

struct FrameDef {
    std::string name;
    std::vector<std::string> aliases;  // more names for the same frame (layout 3)
    Rect rect;                         // as written: for a rotated frame, the size before the turn
    std::string rectText;              // the rectangle as written, for messages
    bool rotated = false;
    Vec2 offset;
    Size original;  // untrimmed size; the rectangle's size when the list gives none
};

struct FrameList {
    int format = 2;
    std::string textureFile;  // metadata textureFileName, or empty
    std::vector<FrameDef> frames;
};

// nullopt on the first problem, with `error` saying what and where ("frame 'a.png': ...").
std::optional<FrameList> parseFrameList(std::string_view xml, std::string& error);

}  // namespace eng
