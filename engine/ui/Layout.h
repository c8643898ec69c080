// A panel: a rectangle that groups widgets, with an optional background image (stretched to its
// size) or background colour. Its anchor point is the bottom-left corner by default.
#pragma once

#include <string>

#include "engine/scene/Sprite.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

class Layout : public Widget {
public:
    static Layout* create();
    bool init() override;

    // Null frame clears the image.
    void setBackGroundImage(SpriteFrame* frame);
    void setBackGroundColor(const Color4B& color);
    void clearBackGround();
    bool hasBackGroundColor() const { return hasColor_; }
    const Color4B& getBackGroundColor() const { return color_; }

    void setContentSize(const Size& s) override;
    void draw(Renderer& renderer, const DrawState& state) override;
    const char* kind() const override { return "Layout"; }

protected:
    Layout() = default;

private:
    RefPtr<Sprite> image_;
    bool hasColor_ = false;
    Color4B color_;
};

}  // namespace eng::ui
