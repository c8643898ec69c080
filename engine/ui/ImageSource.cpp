/*
 * Finds widget images by name and fits their sprites to a widget's size.
 */
#include "engine/ui/ImageSource.h"

#include "engine/files/FileSystem.h"
#include "engine/render/TextureCache.h"

namespace eng::ui {

SpriteFrame* findImage(const std::string& image) {
    // An atlas frame wins over a file of the same name.
    if (SpriteFrame* f = SpriteFrameCache::get().find(image)) return f;
    if (image.empty() || !FileSystem::get().exists(image)) return nullptr;
    Texture* t = TextureCache::get().load(image);
    if (!t) return nullptr;
    return SpriteFrame::create(t, Rect(0, 0, float(t->width()), float(t->height())));
}

bool imageExists(const std::string& image) {
    // True does not promise a frame: a file that exists may still fail to decode, and findImage
    // then returns null.
    return SpriteFrameCache::get().contains(image) || (!image.empty() && FileSystem::get().exists(image));
}

Sprite* makeInnerSprite(SpriteFrame* frame) {
    if (!frame) return nullptr;
    Sprite* s = Sprite::createWithSpriteFrame(frame);
    if (s) s->setAnchorPoint(Vec2(0, 0));
    return s;
}

void fitInnerSprite(Sprite* sprite, const Size& size) {
    if (!sprite) return;
    const Size own = sprite->getContentSize();
    // The scale is computed from the sprite's own size: 50x20 fitted to 100x60 gives 2 and 3. An
    // axis of zero length keeps scale 1, which avoids dividing by zero.
    sprite->setScale(own.width > 0 ? size.width / own.width : 1,
                     own.height > 0 ? size.height / own.height : 1);
}

}  // namespace eng::ui
