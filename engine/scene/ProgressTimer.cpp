/*
 * Draws a sprite cut down to the share that a percentage allows. The sprite is held by reference
 * but not added as a child, so the tree walk does not reach it; draw() asks visibleFraction() for
 * a rectangle in fractions of the sprite and hands it to Sprite::drawPart with this node's
 * transform. The sprite's own position, scale and rotation play no part.
 */
#include "engine/scene/ProgressTimer.h"

#include <algorithm>

#include "engine/render/Renderer.h"

namespace eng {

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* p = new ProgressTimer();
    return finishCreate(p, p->initWithSprite(sprite));
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!sprite || !init()) return false;
    sprite_ = sprite;
    setContentSize(sprite->getContentSize());
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

void ProgressTimer::setPercentage(float p) {
    percentage_ = std::clamp(p, 0.0f, 100.0f);
}

Rect ProgressTimer::visibleFraction() const {
    const float shown = percentage_ / 100.0f;
    if (type_ != Type::Bar) return shown > 0 ? Rect(0, 0, 1, 1) : Rect();
    auto axis = [shown](float rate, float mid, float& start, float& extent) {
        // At 25 % with change rate 1 the extent is 1 - 1 * 0.75 = 0.25; midpoint 0 starts it at 0,
        // midpoint 1 at 0.75. Rate 0 gives extent 1, the full axis.
        extent = 1 - std::clamp(rate, 0.0f, 1.0f) * (1 - shown);
        start = std::clamp(mid, 0.0f, 1.0f) * (1 - extent);
    };
    Rect r;
    axis(changeRate_.x, midpoint_.x, r.origin.x, r.size.width);
    axis(changeRate_.y, midpoint_.y, r.origin.y, r.size.height);
    return r;
}

void ProgressTimer::draw(Renderer& renderer, const DrawState& state) {
    Rect part = visibleFraction();
    if (part.size.width <= 0 || part.size.height <= 0) return;
    // The sprite is drawn in this node's place, with its own tint and opacity on top of ours.
    DrawState s = state;
    const Color3B& c = sprite_->getColor();
    s.color = {static_cast<std::uint8_t>(state.color.r * c.r / 255),
               static_cast<std::uint8_t>(state.color.g * c.g / 255),
               static_cast<std::uint8_t>(state.color.b * c.b / 255)};
    s.opacity = state.opacity * (sprite_->getOpacity() / 255.0f);
    sprite_->drawPart(renderer, s, part);
}

void ProgressTimer::describe(nlohmann::ordered_json& out) const {
    Node::describe(out);
    out["percentage"] = percentage_;
}

}  // namespace eng
