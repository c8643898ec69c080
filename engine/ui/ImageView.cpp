/*
 * Shows one picture through an inner sprite that follows the widget's size. Loading a frame
 * replaces the sprite and resizes the widget to it; a later setContentSize stretches the sprite
 * instead.
 */
#include "engine/ui/ImageView.h"

#include "engine/ui/ImageSource.h"

namespace eng::ui {

ImageView* ImageView::create(const std::string& image) {
    return createWithFrame(findImage(image));
}

ImageView* ImageView::createWithFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    auto* v = new ImageView();
    return finishCreate(v, v->initWithFrame(frame));
}

bool ImageView::initWithFrame(SpriteFrame* frame) {
    if (!Widget::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    loadTexture(frame);
    return sprite_ != nullptr;
}

void ImageView::loadTexture(SpriteFrame* frame) {
    sprite_ = makeInnerSprite(frame);
    // Calls the base version because a new sprite already has this size and needs no fitting. With
    // a null frame the sprite is gone but the widget keeps its former size.
    if (sprite_) Widget::setContentSize(sprite_->getContentSize());
}

void ImageView::setContentSize(const Size& s) {
    Widget::setContentSize(s);
    fitInnerSprite(sprite_.get(), s);
}

void ImageView::draw(Renderer& renderer, const DrawState& state) {
    if (sprite_) sprite_->visit(renderer, state);
}

}  // namespace eng::ui
