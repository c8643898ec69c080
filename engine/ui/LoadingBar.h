// A progress bar: one image of which only the first `percent` per cent is drawn, measured from
// the left edge (or from the right edge, for Direction::Right). The rest is simply not drawn.
#pragma once

#include "engine/scene/Sprite.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

class LoadingBar : public Widget {
public:
    enum class Direction { Left, Right };

    // Null when `frame` is null; percent starts at 100.
    static LoadingBar* create(SpriteFrame* frame, float percent = 100);
    static LoadingBar* create(const std::string& image, float percent = 100);
    // Over the frame a sprite shows (the sprite itself is not kept).
    static LoadingBar* createWithSprite(Sprite* sprite, float percent = 100);
    bool initWithFrame(SpriteFrame* frame, float percent);

    // Clamped to 0..100; NaN counts as 0.
    void setPercent(float percent);
    float getPercent() const { return percent_; }
    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }

    void setContentSize(const Size& s) override;
    void draw(Renderer& renderer, const DrawState& state) override;
    const char* kind() const override { return "LoadingBar"; }
    void describe(nlohmann::ordered_json& out) const override;

protected:
    LoadingBar() = default;

private:
    RefPtr<Sprite> sprite_;
    float percent_ = 100;
    Direction direction_ = Direction::Left;
};

}  // namespace eng::ui
