// Draws a node tree into a texture, and shows that texture as a sprite (the pause snapshot). The
// texture holds the picture upright: the node's own sprite, or any other made over the texture,
// shows it as drawn.
#pragma once

#include "engine/scene/Sprite.h"

namespace eng {

class RenderTexture : public Node {
public:
    static RenderTexture* create(int width, int height);
    bool initWithSize(int width, int height);

    // Draws `root` (with its current transform) into the texture. With no renderer (pure logic
    // tests) nothing is drawn, but the texture and sprite still exist.
    void render(Node* root, const Color4B& clear = {0, 0, 0, 0});
    // The sprite that shows the texture, upright; a child of this node.
    Sprite* getSprite() const { return sprite_; }
    Texture* getTexture() const { return texture_.get(); }
    const char* kind() const override { return "RenderTexture"; }

private:
    RefPtr<Texture> texture_;
    Sprite* sprite_ = nullptr;  // child
};

}  // namespace eng
