// An image node: a whole texture, a rectangle of one, or an atlas frame. Its content size is the
// (untrimmed) frame size and its anchor point is the centre by default.
#pragma once

#include <string>

#include "engine/render/SpriteFrame.h"
#include "engine/scene/Node.h"

namespace eng {

class Sprite : public Node {
public:
    // A sprite with no image (content size 0 × 0); game objects that draw through children use it.
    static Sprite* create();
    // From an image file; null (with a diagnostic) when the file is missing or broken.
    static Sprite* create(const std::string& imagePath);
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // From a frame of a registered atlas; null (with a diagnostic) when no atlas has that frame.
    static Sprite* createWithSpriteFrameName(const std::string& frameName);

    bool init() override;
    bool initWithFile(const std::string& imagePath);
    bool initWithTexture(Texture* texture);
    bool initWithSpriteFrame(SpriteFrame* frame);

    void setSpriteFrame(SpriteFrame* frame);
    void setTexture(Texture* texture);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    Texture* getTexture() const { return frame_ ? frame_->texture() : nullptr; }
    // Additive blending (glows, effects).
    void setAdditive(bool additive) { additive_ = additive; }
    // A backdrop: where the renderer draws the strips beside or above the design area
    // (Renderer::drawsStrips), the sprite reaches into them, repeated side by side (`across`) and
    // one above the other (`upDown`; off for a plane that stacks its own tiles), every other copy
    // mirrored so that the edges meet, as far as the screen goes. Elsewhere it draws as any sprite.
    void setFillsStrips(bool across, bool upDown) {
        fillsAcross_ = across;
        fillsUpDown_ = upDown;
    }

    void draw(Renderer& renderer, const DrawState& state) override;
    const char* kind() const override { return "Sprite"; }
    void describe(nlohmann::ordered_json& out) const override;

public:
    Sprite();

protected:
    // Draws the frame's texture rectangle `part` (0..1 of the untrimmed frame, x right, y up).
    void drawPart(Renderer& renderer, const DrawState& state, const Rect& part);

private:
    // The whole image, or its visible spans where the renderer draws those.
    void drawImage(Renderer& renderer, const DrawState& state);
    friend class ProgressTimer;  // draws its sprite partly through drawPart
    RefPtr<SpriteFrame> frame_;
    bool additive_ = false;
    bool fillsAcross_ = false, fillsUpDown_ = false;
};

}  // namespace eng
