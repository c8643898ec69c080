// UI widgets: nodes made from layout files that the player can touch.
//
// A touch-enabled widget claims a touch that begins inside its content rectangle (in its own node
// space) and swallows it, so nothing below hears it. It reports Began, then Moved for each move,
// then Ended when the touch is released on the widget or Canceled when it is released elsewhere (or
// the touch is cancelled). A widget takes no touch while it or any ancestor is invisible, or while
// it is disabled. Listeners use scene-graph priority: the widget drawn on top hears first.
//
// A widget may carry key roles: what a host with keys or a pad may press it for (the main button of
// its panel, the pause button). A host with a pointer marks the widget under it as hovered.
#pragma once

#include <functional>

#include "engine/scene/Node.h"

namespace eng {
class EventListenerTouchOneByOne;
class Touch;
}  // namespace eng

namespace eng::ui {

enum class TouchEventType { Began, Moved, Ended, Canceled };

class Widget : public Node {
public:
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;

    static Widget* create();
    bool init() override;

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    // Replaces the call-back (one per widget, as the game attaches one handler per button).
    void addTouchEventListener(TouchCallback callback) { callback_ = std::move(callback); }
    // A disabled widget takes no touches.
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // True while a touch that began on the widget is held inside it.
    bool isHighlighted() const { return highlighted_; }

    // Key roles (KeyRole bits); none by default.
    enum KeyRole : unsigned { kMainButton = 1u << 0, kPauseButton = 1u << 1 };
    void setKeyRoles(unsigned roles) { keyRoles_ = roles; }
    unsigned keyRoles() const { return keyRoles_; }
    // The pointer rests on the widget (set by a host with a pointer, for the hover look).
    void setHovered(bool hovered);
    bool isHovered() const { return hovered_; }

    // True when `world` (design points) falls inside the content rectangle.
    bool hitTest(const Vec2& world) const;

    const char* kind() const override { return "Widget"; }
    void describe(nlohmann::ordered_json& out) const override;

protected:
    Widget() = default;
    ~Widget() override;
    virtual void onHighlightChanged() {}
    virtual void onHoverChanged() {}

private:
    bool touchBegan(Touch* touch);
    void touchMoved(Touch* touch);
    void touchEnded(Touch* touch, bool cancelled);
    void emit(TouchEventType type);
    void setHighlighted(bool h);

    bool touchEnabled_ = false;
    bool enabled_ = true;
    bool highlighted_ = false;
    bool hovered_ = false;
    unsigned keyRoles_ = 0;
    TouchCallback callback_;
    EventListenerTouchOneByOne* listener_ = nullptr;  // owned by the node's listener list
};

}  // namespace eng::ui
