/*
 * Builds checked frames over a texture and keeps them in one shared map, where adding a name again
 * replaces the frame found under it.
 */
#include "engine/render/SpriteFrame.h"

namespace eng {

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect, bool rotated, Vec2 offset,
                                 Size original) {
    auto* f = new SpriteFrame();
    f->texture_ = texture;
    f->rect_ = rect;
    f->rotated_ = rotated;
    f->offset_ = offset;
    // A rotated cell has its sides swapped: a 30 by 50 rect shows as 50 by 30, the size used when
    // no positive original size is given.
    Size shown = rotated ? Size(rect.size.height, rect.size.width) : rect.size;
    f->original_ = (original.width > 0 && original.height > 0) ? original : shown;
    bool ok = texture && rect.size.width > 0 && rect.size.height > 0 && rect.origin.x >= 0 &&
              rect.origin.y >= 0 && rect.maxX() <= float(texture->width()) &&
              rect.maxY() <= float(texture->height());
    return finishCreate(f, ok);
}

SpriteFrameCache& SpriteFrameCache::get() {
    static SpriteFrameCache cache;
    return cache;
}

void SpriteFrameCache::add(const std::string& name, SpriteFrame* frame) {
    if (!frame) return;
    // The first name sticks, so adding the frame under a second name does not rename it.
    if (frame->name_.empty()) frame->name_ = name;
    frames_[name] = frame;
}

SpriteFrame* SpriteFrameCache::find(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.get();
}

}  // namespace eng
