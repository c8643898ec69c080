#include "engine/scene/RenderTexture.h"

#include <algorithm>

#include "engine/director/Director.h"
#include "engine/render/Renderer.h"

namespace eng {

// ---- RenderTexture

RenderTexture* RenderTexture::create(int width, int height) {
    auto* rt = new RenderTexture();
    return finishCreate(rt, rt->initWithSize(width, height));
}

bool RenderTexture::initWithSize(int width, int height) {
    if (!init()) return false;
    texture_ = Texture::createTarget(width, height);
    if (!texture_) return false;
    Sprite* sprite = Sprite::createWithTexture(texture_.get());
    if (!sprite) return false;
    sprite_ = sprite;
    // The node covers the texture; it and its sprite are anchored at their centres.
    setContentSize(Size(float(width), float(height)));
    setAnchorPoint({0.5f, 0.5f});
    sprite->setPosition(width / 2.0f, height / 2.0f);
    sprite->setFlippedY(true);  // the texture holds the picture upside down
    addChild(sprite);
    return true;
}

void RenderTexture::render(Node* root, const Color4B& clear) {
    Renderer* renderer = Director::get().renderer();
    if (!renderer || !root) return;
    renderer->beginTarget(texture_.get(), clear);
    root->visit(*renderer, DrawState{});
    renderer->endTarget();
}

// ---- ProgressTimer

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
