/*
 * Draws a button from up to four sprites and a title, which are not added as children but visited
 * by hand from draw. Enabled, bright and highlighted state pick one base sprite on each draw, so
 * state changes need no sprite updates. Size changes pass through setContentSize, which refits the
 * sprites and recentres the title.
 */
#include "engine/ui/Button.h"

#include <cstdint>

#include "engine/ui/ImageSource.h"

namespace eng::ui {

namespace {
// The opacity of the lit copy over a hovered button.
constexpr std::uint8_t kHoverLight = 70;
}  // namespace

Button* Button::create(SpriteFrame* normal, SpriteFrame* pressed, SpriteFrame* disabled) {
    if (!normal) return nullptr;
    auto* b = new Button();
    return finishCreate(b, b->initWithFrames(normal, pressed, disabled));
}

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    SpriteFrame* n = findImage(normal);
    if (!n) return nullptr;
    // A name given but not found yields null here, and initWithFrames then falls back to the
    // normal frame.
    return create(n, pressed.empty() ? n : findImage(pressed), disabled.empty() ? n : findImage(disabled));
}

bool Button::initWithFrames(SpriteFrame* normal, SpriteFrame* pressed, SpriteFrame* disabled) {
    if (!Widget::init() || !normal) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    normal_ = makeInnerSprite(normal);
    pressed_ = makeInnerSprite(pressed ? pressed : normal);
    disabled_ = makeInnerSprite(disabled ? disabled : normal);
    if (!normal_ || !pressed_ || !disabled_) return false;
    // Must follow the sprite creation, since the override fits these sprites to the size.
    setContentSize(normal_->getContentSize());
    setTouchEnabled(true);
    return true;
}

void Button::setEnabled(bool enabled) {
    Widget::setEnabled(enabled);
    // Overwrites any earlier setBright: setBright(false) then setEnabled(true) leaves the button
    // bright.
    bright_ = enabled;
}

void Button::setBright(bool bright) {
    bright_ = bright;
}

void Button::setTitleNode(Node* title) {
    title_ = title;
    placeTitle();
}

void Button::setContentSize(const Size& s) {
    // Stored first because placeTitle reads it back; a 200 by 80 button puts its title at (100,
    // 40).
    Widget::setContentSize(s);
    fitInnerSprite(normal_.get(), s);
    fitInnerSprite(pressed_.get(), s);
    fitInnerSprite(disabled_.get(), s);
    fitInnerSprite(hover_.get(), s);
    placeTitle();
}

void Button::placeTitle() {
    if (!title_) return;
    title_->setAnchorPoint(Vec2(0.5f, 0.5f));
    title_->setPosition(getContentSize().width / 2, getContentSize().height / 2);
}

Sprite* Button::current() const {
    if (!bright_ || !isEnabled()) return disabled_.get();
    return isHighlighted() ? pressed_.get() : normal_.get();
}

void Button::onHoverChanged() {
    if (!isHovered() || hover_ || !normal_) return;
    // Made once and kept after the pointer leaves; draw checks isHovered again.
    hover_ = makeInnerSprite(normal_->getSpriteFrame());
    if (!hover_) return;
    hover_->setAdditive(true);
    hover_->setOpacity(kHoverLight);
    // Earlier setContentSize calls could not size this sprite, as it did not exist yet.
    fitInnerSprite(hover_.get(), getContentSize());
}

void Button::draw(Renderer& renderer, const DrawState& state) {
    Sprite* s = current();
    if (s) s->visit(renderer, state);
    // Comparing with the normal sprite keeps the light off the pressed and disabled images.
    if (hover_ && s == normal_.get() && isHovered()) hover_->visit(renderer, state);
    if (title_) title_->visit(renderer, state);
}

}  // namespace eng::ui
