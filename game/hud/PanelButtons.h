// The button convention of the in-run screens: the click sound when a touch begins on a button,
// the action when it ends on it; moved and cancelled touches do nothing.
#pragma once

#include <functional>

namespace eng::ui {
class Widget;
}

// Attaches `onEnd` to the direct child of `root` with `tag`, if it is a widget. False when there is
// none (the layout lacks that button).
bool onButton(eng::ui::Widget* root, int tag, std::function<void()> onEnd);

// A panel root that takes every touch that begins on it, so nothing under it acts.
void makeModal(eng::ui::Widget* root);
