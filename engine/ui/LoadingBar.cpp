/*
 * Draws a progress bar as one inner sprite of which only a slice is shown. The percentage sets the
 * slice's width and the direction its start, both as fractions of the frame. The widget holds,
 * sizes and visits the sprite itself; setPercent and draw rely on initWithFrame having made it.
 */
#include "engine/ui/LoadingBar.h"

#include <cmath>

#include "engine/ui/ImageSource.h"

namespace eng::ui {
namespace {

// A sprite that draws only a horizontal slice of its frame.
class BarSprite : public Sprite {
public:
    BarSprite() = default;
    float from = 0, width = 1;  // 0..1 of the frame
    void draw(Renderer& renderer, const DrawState& state) override {
        if (width <= 0) return;
        drawPart(renderer, state, Rect(from, 0, width, 1));
    }
};

}  // namespace

LoadingBar* LoadingBar::create(SpriteFrame* frame, float percent) {
    if (!frame) return nullptr;
    auto* b = new LoadingBar();
    return finishCreate(b, b->initWithFrame(frame, percent));
}

LoadingBar* LoadingBar::create(const std::string& image, float percent) {
    return create(findImage(image), percent);
}

LoadingBar* LoadingBar::createWithSprite(Sprite* sprite, float percent) {
    return sprite ? create(sprite->getSpriteFrame(), percent) : nullptr;
}

bool LoadingBar::initWithFrame(SpriteFrame* frame, float percent) {
    if (!Widget::init() || !frame) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    auto* s = new BarSprite();
    if (!s->initWithSpriteFrame(frame)) {
        // Not yet autoreleased at this point, so it must be deleted by hand.
        delete s;
        return false;
    }
    s->autorelease();
    s->setAnchorPoint(Vec2(0, 0));
    sprite_ = s;
    // Must follow the assignment of sprite_, which the override fits to the new size.
    setContentSize(s->getContentSize());
    setPercent(percent);
    return true;
}

void LoadingBar::setPercent(float percent) {
    if (!(percent > 0)) percent = 0;  // also NaN
    if (percent > 100) percent = 100;
    percent_ = percent;
    auto* s = static_cast<BarSprite*>(sprite_.get());
    s->width = percent / 100;
    // At 25 per cent the width is 0.25; drawn from the right, the slice starts at 0.75.
    s->from = direction_ == Direction::Left ? 0 : 1 - s->width;
}

void LoadingBar::setContentSize(const Size& s) {
    Widget::setContentSize(s);
    fitInnerSprite(sprite_.get(), s);
}

void LoadingBar::draw(Renderer& renderer, const DrawState& state) {
    auto* s = static_cast<BarSprite*>(sprite_.get());
    // Worked out again here because setDirection only stores the direction.
    s->from = direction_ == Direction::Left ? 0 : 1 - s->width;
    s->visit(renderer, state);
}

void LoadingBar::describe(nlohmann::ordered_json& out) const {
    Widget::describe(out);
    out["percent"] = percent_;
}

}  // namespace eng::ui
