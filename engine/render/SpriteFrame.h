// A named rectangle of a texture (one cell of an atlas), with the trimming data of packed atlases.
#pragma once

#include <string>
#include <unordered_map>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/Texture.h"

namespace eng {

class SpriteFrame : public Ref {
public:
    // rect: pixels of the texture, origin top-left, y down (as in the image file): the region the
    // cell occupies in the texture, so a rotated cell's rect is as wide as the image is tall. A rect
    // that leaves the texture gives null. rotated: the cell is stored turned 90° clockwise in the atlas.
    // offset: where the trimmed rect's centre sits relative to the centre of the untrimmed original (y up).
    // original: untrimmed size.
    static SpriteFrame* create(Texture* texture, const Rect& rect, bool rotated = false, Vec2 offset = {},
                               Size original = {});

    Texture* texture() const { return texture_.get(); }
    const Rect& rect() const { return rect_; }
    bool rotated() const { return rotated_; }
    Vec2 offset() const { return offset_; }
    Size originalSize() const { return original_; }
    // The name it was first registered under in SpriteFrameCache, or empty.
    const std::string& name() const { return name_; }

private:
    friend class SpriteFrameCache;
    SpriteFrame() = default;
    std::string name_;
    RefPtr<Texture> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size original_;
};

// Frames by name, filled by the atlas reader.
class SpriteFrameCache {
public:
    static SpriteFrameCache& get();
    void add(const std::string& name, SpriteFrame* frame);
    SpriteFrame* find(const std::string& name) const;
    bool contains(const std::string& name) const { return find(name) != nullptr; }
    void clear() { frames_.clear(); }

private:
    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
};

}  // namespace eng
