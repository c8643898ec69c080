// The root of a node tree that the director runs. A scene may carry post-update hooks, run once per
// frame after the updates, timers and actions of that frame while the scene is the running one
// (the physics world steps there).
#pragma once

#include <functional>
#include <vector>

#include "engine/scene/Node.h"

namespace eng {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    const char* kind() const override { return "Scene"; }

    // Returns an id for removePostUpdate.
    int addPostUpdate(std::function<void(float)> hook);
    void removePostUpdate(int id);
    void runPostUpdate(float dt);

public:
    Scene();

protected:
private:
    struct Hook {
        int id;
        std::function<void(float)> fn;
    };
    std::vector<Hook> hooks_;
    int nextHookId_ = 1;
};

// A full-screen container: its content size is the director's visible size. Its position places its
// bottom-left corner; it scales and turns about its middle.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    const char* kind() const override { return "Layer"; }
};

// A layer filled with one colour.
class LayerColor : public Layer {
public:
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color, float width, float height);
    void draw(Renderer& renderer, const DrawState& state) override;
    const char* kind() const override { return "LayerColor"; }
};

}  // namespace eng
