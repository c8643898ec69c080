/*
 * Pairs an offscreen texture with a child sprite that shows it, and fills the texture on demand by
 * visiting a node tree between beginTarget and endTarget.
 */
#include "engine/scene/RenderTexture.h"

#include "engine/director/Director.h"
#include "engine/render/Renderer.h"

namespace eng {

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
    addChild(sprite);
    return true;
}

void RenderTexture::render(Node* root, const Color4B& clear) {
    Renderer* renderer = Director::get().renderer();
    if (!renderer || !root) return;
    renderer->beginTarget(texture_.get(), clear);
    // Visiting with a fresh DrawState leaves out the root's ancestors: their transform, opacity
    // and tint do not affect the picture, only the root's own and its descendants' do.
    root->visit(*renderer, DrawState{});
    renderer->endTarget();
}

}  // namespace eng
