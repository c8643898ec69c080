/*
 * Both lookups walk the one-by-one touch listeners in the order the dispatcher collects them and
 * stop at the first usable widget their predicate accepts. The two point functions build on
 * topmostAt, so a point counts as covered by the same test that picks a widget.
 */
#include "engine/ui/WidgetQuery.h"

#include <array>

#include "engine/input/EventDispatcher.h"
#include "engine/scene/Scene.h"

namespace eng::ui {

namespace {

// The widgets that would take a touch now, topmost first.
template <typename Visit>
Widget* firstTouchable(Scene* scene, Visit&& visit) {
    for (EventListener* l : EventDispatcher::collect(scene, EventListener::Kind::TouchOneByOne)) {
        if (!l->isEnabled() || !l->getNode() || !l->getNode()->isActive()) continue;
        // A listener on a node that is not a widget is passed over, so it never hides a widget
        // behind it.
        auto* w = dynamic_cast<Widget*>(l->getNode());
        if (!w || !w->isTouchEnabled() || !w->isEnabled() || !w->isVisibleInTree()) continue;
        if (visit(w)) return w;
    }
    return nullptr;
}

}  // namespace

Widget* topmostAt(Scene* scene, Vec2 world) {
    return firstTouchable(scene, [&](Widget* w) { return w->hitTest(world); });
}

Widget* topmostWithRole(Scene* scene, unsigned roles) {
    return firstTouchable(scene, [&](Widget* w) { return (w->keyRoles() & roles) != 0; });
}

std::optional<Vec2> pressPoint(Scene* scene, Widget* widget) {
    if (!widget) return std::nullopt;
    const Size s = widget->getContentSize();
    const Vec2 centre = widget->convertToWorldSpace({s.width / 2, s.height / 2});
    // Also fails when the widget itself cannot take touches now, or its own hit test rejects the
    // centre.
    if (topmostAt(scene, centre) != widget) return std::nullopt;
    return centre;
}

std::optional<Vec2> freePoint(Scene* scene, Size area) {
    // The middle, then the middles of the upper and lower halves, then nearer the sides.
    static constexpr std::array<Vec2, 7> kTries = {
        {{0.5f, 0.5f}, {0.5f, 0.7f}, {0.5f, 0.3f}, {0.3f, 0.5f}, {0.7f, 0.5f}, {0.5f, 0.85f}, {0.5f, 0.15f}}};
    for (Vec2 t : kTries) {
        // Fractions of the area: in 540 x 960, {0.5, 0.7} gives (270, 672).
        const Vec2 p{t.x * area.width, t.y * area.height};
        if (!topmostAt(scene, p)) return p;
    }
    return std::nullopt;
}

}  // namespace eng::ui
