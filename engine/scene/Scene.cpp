/*
 * Sizes scenes and layers from the director and keeps a scene's post-update hooks. Hooks run in
 * the order they were added; removal only empties the entry, and runPostUpdate erases empty
 * entries after its loop, so removing a hook from inside a hook does not shift the others.
 * LayerColor stores its colour and alpha as the node's tint and opacity, and draw() fills with the
 * cascaded values.
 */
#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/director/Director.h"
#include "engine/render/Renderer.h"

namespace eng {

Scene::Scene() = default;

Scene* Scene::create() {
    return createWith<Scene>();
}

bool Scene::init() {
    setContentSize(Director::get().getVisibleSize());
    return true;
}

int Scene::addPostUpdate(std::function<void(float)> hook) {
    int id = nextHookId_++;
    hooks_.push_back({id, std::move(hook)});
    return id;
}

void Scene::removePostUpdate(int id) {
    for (Hook& h : hooks_)
        if (h.id == id) h.fn = nullptr;
}

void Scene::runPostUpdate(float dt) {
    // A hook may drop the last other reference to this scene, and hooks_ is still used after the
    // loop.
    RefPtr<Scene> hold(this);
    // A hook may add or remove hooks; run the ones present at the start.
    std::size_t count = hooks_.size();
    for (std::size_t i = 0; i < count && i < hooks_.size(); ++i) {
        // Called through a copy: the hook may add another, which can reallocate hooks_, or remove
        // itself, which clears the stored function while it runs.
        auto fn = hooks_[i].fn;
        if (fn) fn(dt);
    }
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [](const Hook& h) { return !h.fn; }),
                 hooks_.end());
}

Layer* Layer::create() {
    return createWith<Layer>();
}

bool Layer::init() {
    setContentSize(Director::get().getVisibleSize());
    // Placed by its corner, scaled about its middle: a panel layer popping in grows from the centre.
    setAnchorPoint({0.5f, 0.5f});
    setAnchorIgnoredForPosition(true);
    return true;
}

LayerColor* LayerColor::create(const Color4B& color) {
    Size s = Director::get().getVisibleSize();
    return create(color, s.width, s.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new LayerColor();
    return finishCreate(layer, layer->initWithColor(color, width, height));
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    setContentSize({width, height});
    setColor({color.r, color.g, color.b});
    setOpacity(color.a);
    return true;
}

void LayerColor::draw(Renderer& renderer, const DrawState& state) {
    const Size& s = getContentSize();
    Vec2 corners[4] = {state.world.apply({0, 0}), state.world.apply({s.width, 0}),
                       state.world.apply({s.width, s.height}), state.world.apply({0, s.height})};
    // Adding 0.5 rounds to the nearest step: opacity 0.5 gives 127.5 + 0.5 = 128.
    renderer.fillQuad(corners, {state.color.r, state.color.g, state.color.b,
                                static_cast<std::uint8_t>(state.opacity * 255.0f + 0.5f)});
}

}  // namespace eng
