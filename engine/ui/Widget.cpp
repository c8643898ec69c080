#include "engine/ui/Widget.h"

#include "engine/base/Trace.h"
#include "engine/input/Event.h"
#include "engine/ui/Button.h"

namespace eng::ui {

Widget* Widget::create() {
    auto* w = new Widget();
    return finishCreate(w, w->init());
}

bool Widget::init() {
    return Node::init();
}

Widget::~Widget() = default;

void Widget::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    if (enabled) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(true);
        // The call-backs reach the widget through the listener: once the node is gone (the
        // dispatcher may still hold the listener for a touch in progress) they do nothing.
        l->onTouchBegan = [l](Touch* t, Event*) {
            auto* w = static_cast<Widget*>(l->getNode());
            return w && w->touchBegan(t);
        };
        l->onTouchMoved = [l](Touch* t, Event*) {
            if (auto* w = static_cast<Widget*>(l->getNode())) w->touchMoved(t);
        };
        l->onTouchEnded = [l](Touch* t, Event*) {
            if (auto* w = static_cast<Widget*>(l->getNode())) w->touchEnded(t, false);
        };
        l->onTouchCancelled = [l](Touch* t, Event*) {
            if (auto* w = static_cast<Widget*>(l->getNode())) w->touchEnded(t, true);
        };
        listener_ = l;
        addEventListener(l);
    } else {
        setHighlighted(false);
        // Held across the removal: the node's list may hold the last reference.
        RefPtr<EventListenerTouchOneByOne> hold(listener_);
        if (listener_) removeEventListener(listener_);
        listener_ = nullptr;
    }
}

bool Widget::hitTest(const Vec2& world) const {
    const Vec2 p = convertToNodeSpace(world);
    const Size& s = getContentSize();
    return Rect(0, 0, s.width, s.height).contains(p);
}

bool Widget::touchBegan(Touch* touch) {
    if (!touchEnabled_ || !enabled_ || !isVisibleInTree()) return false;
    if (!hitTest(touch->getLocation())) return false;
    setHighlighted(true);
    emit(TouchEventType::Began);
    return true;
}

void Widget::touchMoved(Touch* touch) {
    setHighlighted(hitTest(touch->getLocation()));
    emit(TouchEventType::Moved);
}

void Widget::touchEnded(Touch* touch, bool cancelled) {
    const bool inside = !cancelled && hitTest(touch->getLocation());
    setHighlighted(false);
    emit(inside ? TouchEventType::Ended : TouchEventType::Canceled);
}

void Widget::emit(TouchEventType type) {
    // Tests and scripts see each touch that begins or ends on a button, before its action runs.
    auto& trace = Trace::get();
    if (trace.enabled() && dynamic_cast<const Button*>(this) != nullptr &&
        (type == TouchEventType::Began || type == TouchEventType::Ended))
        trace.emit("button",
                   {{"tag", getTag()}, {"phase", type == TouchEventType::Began ? "began" : "ended"}});
    if (!callback_) return;
    // The handler may remove this widget or replace its own call-back.
    RefPtr<Widget> hold(this);
    TouchCallback cb = callback_;
    cb(this, type);
}

void Widget::setHighlighted(bool h) {
    if (h == highlighted_) return;
    highlighted_ = h;
    onHighlightChanged();
}

void Widget::setHovered(bool hovered) {
    if (hovered == hovered_) return;
    hovered_ = hovered;
    onHoverChanged();
}

void Widget::describe(nlohmann::ordered_json& out) const {
    Node::describe(out);
    if (touchEnabled_) out["touchEnabled"] = true;
    if (!enabled_) out["enabled"] = false;
}

}  // namespace eng::ui
