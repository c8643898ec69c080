#include "engine/scene/Sprite.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

namespace eng {

Sprite::Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}

Sprite* Sprite::create() {
    return createWith<Sprite>();
}

Sprite* Sprite::create(const std::string& imagePath) {
    auto* s = new Sprite();
    return finishCreate(s, s->initWithFile(imagePath));
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    auto* s = new Sprite();
    return finishCreate(s, s->initWithTexture(texture));
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* s = new Sprite();
    return finishCreate(s, s->initWithSpriteFrame(frame));
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::get().find(frameName);
    if (!frame) {
        log::problem(frameName, "no loaded atlas has this sprite frame");
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

bool Sprite::init() {
    return Node::init();
}

bool Sprite::initWithFile(const std::string& imagePath) {
    // The cache reports a missing or broken file itself.
    return initWithTexture(TextureCache::get().load(imagePath));
}

bool Sprite::initWithTexture(Texture* texture) {
    if (!texture || !init()) return false;
    setTexture(texture);
    return frame_ != nullptr;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame || !init()) return false;
    setSpriteFrame(frame);
    return true;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    frame_ = frame;
    // The untrimmed size, so differently trimmed frames can keep the same box. Without a frame the
    // size is empty and drawPart() returns at once.
    setContentSize(frame ? frame->originalSize() : Size());
}

void Sprite::setTexture(Texture* texture) {
    setSpriteFrame(
        texture ? SpriteFrame::create(texture, Rect(0, 0, float(texture->width()), float(texture->height())))
                : nullptr);
}

namespace {

// How many copies of [lo, hi] (span wide) reach from it to the screen's edges [from, to], each way;
// at most 8.
std::pair<int, int> copiesToward(float lo, float hi, float span, float from, float to) {
    if (span <= 0) return {0, 0};
    const auto count = [span](float gap) { return std::min(8, int(std::ceil(std::max(0.0f, gap) / span))); };
    return {count(lo - from), count(to - hi)};
}

}  // namespace

void Sprite::drawImage(Renderer& renderer, const DrawState& state) {
    const Rect whole(0, 0, 1, 1);
    Texture* texture = frame_ ? frame_->texture() : nullptr;
    // Spans are of the whole image: only for a frame that is the image as it stands.
    if (!renderer.drawsVisibleSpans() || !texture || frame_->rotated() || frame_->offset().x != 0 ||
        frame_->offset().y != 0 || frame_->rect().origin.x != 0 || frame_->rect().origin.y != 0 ||
        frame_->rect().size.width != float(texture->width()) ||
        frame_->rect().size.height != float(texture->height())) {
        drawPart(renderer, state, whole);
        return;
    }
    // Each a texel wider where no other span is (a filtered picture reads the neighbours of its
    // edge texels), none overlapping another.
    const auto& spans = texture->filteredSpans();
    if (spans.empty()) {
        drawPart(renderer, state, whole);
        return;
    }
    const int w = texture->width(), h = texture->height();
    for (const Texture::Span& span : spans) {
        const int x0 = span.x, x1 = span.x + span.w, y0 = span.y, y1 = span.y + span.h;
        // The part's y counts up from the bottom; the span's rows count down from the top.
        drawPart(renderer, state,
                 Rect(float(x0) / float(w), 1.0f - float(y1) / float(h), float(x1 - x0) / float(w),
                      float(y1 - y0) / float(h)));
    }
}

void Sprite::draw(Renderer& renderer, const DrawState& state) {
    const Size size = getContentSize();
    // Only a sprite drawn unrotated has rows of copies that meet.
    if ((!fillsAcross_ && !fillsUpDown_) || !renderer.drawsStrips() || state.world.b != 0 ||
        state.world.c != 0 || size.width <= 0 || size.height <= 0) {
        drawImage(renderer, state);
        return;
    }
    const Rect screen = renderer.screenInDesign();
    const Vec2 p0 = state.world.apply({0, 0}), p1 = state.world.apply({size.width, size.height});
    auto [left, right] = fillsAcross_ ? copiesToward(std::min(p0.x, p1.x), std::max(p0.x, p1.x),
                                                     std::fabs(p1.x - p0.x), screen.minX(), screen.maxX())
                                      : std::pair<int, int>{0, 0};
    auto [below, above] = fillsUpDown_ ? copiesToward(std::min(p0.y, p1.y), std::max(p0.y, p1.y),
                                                      std::fabs(p1.y - p0.y), screen.minY(), screen.maxY())
                                       : std::pair<int, int>{0, 0};
    if (state.world.a < 0) std::swap(left, right);
    if (state.world.d < 0) std::swap(below, above);
    renderer.beginStrips();
    // The copy (i, j) covers [i w, (i + 1) w] x [j h, (j + 1) h] of the sprite's own box; a mirrored
    // one maps x to (i + 1) w - x (odd i), y to (j + 1) h - y (odd j).
    for (int j = -below; j <= above; ++j) {
        for (int i = -left; i <= right; ++i) {
            AffineTransform local;
            if (i % 2 != 0) {
                local.a = -1;
                local.tx = size.width * float(i + 1);
            } else {
                local.tx = size.width * float(i);
            }
            if (j % 2 != 0) {
                local.d = -1;
                local.ty = size.height * float(j + 1);
            } else {
                local.ty = size.height * float(j);
            }
            DrawState copy = state;
            copy.world = state.world * local;
            drawImage(renderer, copy);
        }
    }
    renderer.endStrips();
}

void Sprite::drawPart(Renderer& renderer, const DrawState& state, const Rect& part) {
    if (!frame_ || state.opacity <= 0) return;
    Texture* texture = frame_->texture();
    const Size full = getContentSize();
    const Rect& r = frame_->rect();
    const bool rotated = frame_->rotated();
    // The trimmed image as shown (un-rotated), placed in the untrimmed box by the frame offset.
    const float tw = rotated ? r.size.height : r.size.width;
    const float th = rotated ? r.size.width : r.size.height;
    // The offset is from the centre of the box: a 60 by 40 image at offset (10, -5) in a 100 by 80
    // box is centred at (60, 35) and covers x 30..90, y 15..55.
    const float cx = full.width / 2 + frame_->offset().x, cy = full.height / 2 + frame_->offset().y;
    const float x0 = cx - tw / 2, y0 = cy - th / 2;

    // Clip to the requested part of the untrimmed box.
    float left = std::max(x0, part.minX() * full.width), right = std::min(x0 + tw, part.maxX() * full.width);
    float bottom = std::max(y0, part.minY() * full.height),
          top = std::min(y0 + th, part.maxY() * full.height);
    // Nothing shows when the part lies in the trimmed margin: in that box, the left 0.25 ends at x
    // 25, before the image starts at 30. An empty image returns here too, before uvOf would divide
    // by its size.
    if (right <= left || top <= bottom) return;

    // Texture coordinates of a point given as s (0 left .. 1 right) and t (0 top .. 1 bottom) of the
    // shown trimmed image. A rotated cell is stored turned clockwise: its top row is the stored
    // region's right column.
    const float texW = float(texture->width()), texH = float(texture->height());
    auto uvOf = [&](float x, float y) {
        float s = (x - x0) / tw, t = (y0 + th - y) / th;
        // For a rotated cell the shown top left (s 0, t 0) maps to su 1, sv 0, and the shown top
        // right (s 1, t 0) to su 1, sv 1.
        float su = rotated ? 1 - t : s, sv = rotated ? s : t;
        return Vec2((r.origin.x + su * r.size.width) / texW, (r.origin.y + sv * r.size.height) / texH);
    };
    const Vec2 local[4] = {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
    Vec2 corners[4], uv[4];
    for (int i = 0; i < 4; ++i) {
        // Taken from the unflipped point, so flipping moves only the corners. It mirrors about the
        // middle of the whole box: an image over x 30..90 of 100 shows at 10..70, and a part cut
        // from the left appears on the right.
        uv[i] = uvOf(local[i].x, local[i].y);
        Vec2 p = local[i];
        if (isFlippedX()) p.x = full.width - p.x;
        if (isFlippedY()) p.y = full.height - p.y;
        corners[i] = state.world.apply(p);
    }
    // Opacity is clamped first, as converting an out-of-range float to a byte is undefined.
    const Color4B color{state.color.r, state.color.g, state.color.b,
                        static_cast<std::uint8_t>(std::clamp(state.opacity, 0.0f, 1.0f) * 255.0f + 0.5f)};
    renderer.drawQuad(texture, corners, uv, color,
                      additive_ ? Renderer::Blend::Additive : Renderer::Blend::Normal);
}

void Sprite::describe(nlohmann::ordered_json& out) const {
    Node::describe(out);
    if (!frame_) return;
    if (!frame_->name().empty()) out["frame"] = frame_->name();
    out["texture"] = frame_->texture()->name();
    if (additive_) out["additive"] = true;
}

}  // namespace eng
