// Sprite-frame atlases: the XML property lists (".plist") that texture packers write beside an atlas
// image, naming rectangles of the image. Reads the frame-list layouts 1, 2 and 3 (see
// docs/formats/atlas.md), loads the image through TextureCache and registers one SpriteFrame per
// name in SpriteFrameCache. All or nothing: a file with any bad frame registers none and logs one
// line naming the file and the frame. Depends on pugixml and the engine's render and files modules.
#pragma once

#include <string>

namespace eng {

// `imagePath` empty: the image named by the list's metadata (textureFileName), looked up in the
// plist's folder. Returns false on any problem (one diagnostic line).
bool loadSpriteFrames(const std::string& plistPath, const std::string& imagePath = "");

}  // namespace eng
