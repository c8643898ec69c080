// Questions a host with keys, a pad or a pointer asks about the widgets of a scene: which widget a
// key may press (the topmost one carrying a key role), where a touch would land on no widget, and
// which widget lies under the pointer. Only widgets that would take a touch now count: touch-enabled,
// enabled, visible with all their ancestors, in an active part of the scene. Nothing here changes the
// scene; the host delivers the touches itself, so they go through the same dispatch as a finger's.
#pragma once

#include <optional>

#include "engine/base/Geometry.h"
#include "engine/ui/Widget.h"

namespace eng {
class Scene;
}

namespace eng::ui {

// The widget a touch beginning at `world` would reach first, or null.
Widget* topmostAt(Scene* scene, Vec2 world);
// The topmost widget carrying any of `roles` (Widget::KeyRole bits), or null.
Widget* topmostWithRole(Scene* scene, unsigned roles);
// Where a touch presses `widget`: its centre in design points, unless another widget above it
// covers that point (then a touch there would not reach it, and nullopt).
std::optional<Vec2> pressPoint(Scene* scene, Widget* widget);
// A point of the design area `area` that no widget covers (tried from the middle outwards), or
// nullopt when widgets cover them all.
std::optional<Vec2> freePoint(Scene* scene, Size area);

}  // namespace eng::ui
