// Where widget images come from: a frame of a registered atlas, or else an image file.
#pragma once

#include <string>

#include "engine/render/SpriteFrame.h"
#include "engine/scene/Sprite.h"

namespace eng::ui {

// The registered sprite frame named `image`, or a whole-image frame of the file at that asset path,
// or null. Logs nothing when neither exists (the caller knows what the image was for); a file that
// exists but does not decode is reported by the texture cache.
SpriteFrame* findImage(const std::string& image);
// True when findImage would find a frame or a file (without decoding anything).
bool imageExists(const std::string& image);

// A sprite for a widget's inner picture: anchored bottom-left and scaled to fill `size`.
Sprite* makeInnerSprite(SpriteFrame* frame);
void fitInnerSprite(Sprite* sprite, const Size& size);

}  // namespace eng::ui
