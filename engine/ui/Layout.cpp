/*
 * Draws a panel's background: a colour quad first, then the image over it. The image sprite is
 * refitted both when it is set and when the panel is resized, so the two calls may come in either
 * order.
 */
#include "engine/ui/Layout.h"

#include "engine/render/Renderer.h"
#include "engine/ui/ImageSource.h"

namespace eng::ui {

Layout* Layout::create() {
    auto* w = new Layout();
    return finishCreate(w, w->init());
}

bool Layout::init() {
    if (!Widget::init()) return false;
    setAnchorPoint(Vec2(0, 0));
    return true;
}

void Layout::setBackGroundImage(SpriteFrame* frame) {
    // A null frame yields a null sprite, which clears the image; the fit then does nothing.
    image_ = makeInnerSprite(frame);
    fitInnerSprite(image_.get(), getContentSize());
}

void Layout::setBackGroundColor(const Color4B& color) {
    hasColor_ = true;
    color_ = color;
}

void Layout::clearBackGround() {
    image_.reset();
    hasColor_ = false;
}

void Layout::setContentSize(const Size& s) {
    Widget::setContentSize(s);
    fitInnerSprite(image_.get(), s);
}

void Layout::draw(Renderer& renderer, const DrawState& state) {
    if (hasColor_) {
        const Size& s = getContentSize();
        // Corners run from bottom-left through bottom-right and top-right to top-left, moved into
        // world space so the quad follows the node's transform.
        const Vec2 corners[4] = {state.world.apply({0, 0}), state.world.apply({s.width, 0}),
                                 state.world.apply({s.width, s.height}), state.world.apply({0, s.height})};
        // Colour channels are tinted in 0..255 steps: 200 under a tint of 128 gives 200 * 128 /
        // 255 = 100. Opacity is used as a plain factor, without the division.
        const Color4B c{static_cast<std::uint8_t>(color_.r * state.color.r / 255),
                        static_cast<std::uint8_t>(color_.g * state.color.g / 255),
                        static_cast<std::uint8_t>(color_.b * state.color.b / 255),
                        static_cast<std::uint8_t>(color_.a * state.opacity)};
        renderer.fillQuad(corners, c);
    }
    if (image_) image_->visit(renderer, state);
}

}  // namespace eng::ui
