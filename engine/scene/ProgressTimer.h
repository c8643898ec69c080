// A sprite drawn partly: a horizontal or vertical bar that fills to a percentage (the fill of the
// run's time bars).
#pragma once

#include "engine/scene/Sprite.h"

namespace eng {

// A sprite drawn partly, as a horizontal or vertical bar that fills to a percentage.
class ProgressTimer : public Node {
public:
    // Only bars are drawn partly; a radial timer shows its whole sprite while above 0 %.
    enum class Type { Radial, Bar };
    static ProgressTimer* create(Sprite* sprite);
    bool initWithSprite(Sprite* sprite);

    void setType(Type t) { type_ = t; }
    Type getType() const { return type_; }
    // 0..100.
    void setPercentage(float p);
    float getPercentage() const { return percentage_; }
    // Where the bar grows from (0..1 in each axis); (0, y) grows from the left.
    void setMidpoint(const Vec2& m) { midpoint_ = m; }
    Vec2 getMidpoint() const { return midpoint_; }
    // Which axes the bar changes along: (1, 0) horizontal only.
    void setBarChangeRate(const Vec2& r) { changeRate_ = r; }
    Vec2 getBarChangeRate() const { return changeRate_; }
    Sprite* getSprite() const { return sprite_.get(); }

    // The visible part of the sprite, 0..1 of its size.
    Rect visibleFraction() const;

    void draw(Renderer& renderer, const DrawState& state) override;
    const char* kind() const override { return "ProgressTimer"; }
    void describe(nlohmann::ordered_json& out) const override;

private:
    RefPtr<Sprite> sprite_;
    Type type_ = Type::Bar;
    float percentage_ = 0;
    Vec2 midpoint_{0, 0};
    Vec2 changeRate_{1, 0};
};

}  // namespace eng
