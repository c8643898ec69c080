// The panels that suspend the run: the pause panel and the back-key panel. Each pushes a snapshot
// scene (the game scene as last drawn, dimmed, with the panel on top) over the game scene; its
// continue button pops it, its menu button pops it and leaves to the menu. One snapshot at a time.
#pragma once

#include <functional>
#include <vector>

#include "engine/base/RefVector.h"

namespace eng {
class Node;
class Scene;
}  // namespace eng

class SuspendingPanel {
public:
    struct Links {
        eng::Node* hud = nullptr;       // the panel is centred from it; its parent is pictured
        std::function<bool()> mayOpen;  // false once the scene is on its way out
        std::function<void()> toMenu;   // the menu button, after the pop
    };
    explicit SuspendingPanel(Links links) : links_(std::move(links)) {}

    // A scene showing the game scene as last drawn, dimmed (black at alpha 100), without a panel.
    eng::Scene* snapshot() const;
    // Pushes a snapshot with the panel of `layout` at `z`, unless one is pushed already, leaving
    // may not open one, or a fade runs. `name` is the panel's trace name.
    void open(const char* layout, int z, int continueTag, int menuTag, const char* name);
    // True from the push of a snapshot scene until its pop.
    bool isOpen() const { return snapshot_.get() != nullptr; }

private:
    void resume(const char* name);

    Links links_;
    eng::RefPtr<eng::Scene> snapshot_;
};
