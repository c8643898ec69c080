/*
 * Helpers that wire up panels built from layout files: they find nodes by tag, attach button
 * handlers, show, hide and centre panels, and control which touches get through. Lookups log a
 * problem and return null instead of stopping, so callers test the result. Showing and hiding hand
 * the animation to NodeTool, and button clicks sound through Audio.
 */
#include "game/toolkit/PanelTool.h"

#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/director/Director.h"
#include "engine/input/Event.h"
#include "engine/ui/ComLayout.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widget.h"
#include "game/app/KeyRoles.h"
#include "game/toolkit/Audio.h"
#include "game/toolkit/NodeTool.h"

eng::Node* PanelTool::child(eng::Node* parent, int tag, const std::string& file) {
    eng::Node* node = parent ? parent->getChildByTag(tag) : nullptr;
    // A null parent is reported the same way as a missing tag, so lookups can be chained without
    // checks between them.
    if (!node) eng::log::problem(file, "no node with tag " + std::to_string(tag));
    return node;
}

eng::ui::Widget* PanelTool::layoutRoot(eng::Node* node, const std::string& file) {
    if (!node) return nullptr;
    for (eng::Component* c : node->getComponents())
        if (auto* layout = dynamic_cast<eng::ComLayout*>(c)) return layout->getWidget();
    eng::log::problem(file, "node with tag " + std::to_string(node->getTag()) + " carries no UI layout");
    return nullptr;
}

eng::ui::Widget* PanelTool::attachButton(eng::Node* parent, int tag, const std::string& file,
                                         std::function<void(int)> onEnded) {
    // A node that exists but is not a widget also gives null here, without a log entry.
    auto* widget = dynamic_cast<eng::ui::Widget*>(child(parent, tag, file));
    if (!widget) return nullptr;
    key_roles::mark(widget, file, tag);
    widget->addTouchEventListener(
        [tag, onEnded = std::move(onEnded)](eng::Ref*, eng::ui::TouchEventType type) {
            // The click sounds on press, while the action waits for Ended, so a press that
            // finishes with another event type is heard but does nothing.
            if (type == eng::ui::TouchEventType::Began)
                Audio::getInstance()->playBtnM();
            else if (type == eng::ui::TouchEventType::Ended && onEnded)
                onEnded(tag);
        });
    return widget;
}

void PanelTool::tracePanel(const char* name, bool show) {
    auto& trace = eng::Trace::get();
    if (trace.enabled()) trace.emit("panel", {{"name", name}, {"show", show}});
}

void PanelTool::showHide(eng::Node* panel, const char* name, bool show) {
    tracePanel(name, show);
    if (show) {
        // The shrink-out ends by making the panel invisible, so it must be made visible again
        // before the pop-in.
        panel->setVisible(true);
        NodeTool::scaleSize(panel);
    } else {
        NodeTool::scaleSizeHideMySelf(panel);
    }
}

eng::ui::Widget* PanelTool::loadCentred(const char* layout, const eng::Node* over) {
    eng::ui::Widget* panel = eng::ui::loadLayout(layout);
    if (!panel) return nullptr;
    const eng::Size visible = eng::Director::get().getVisibleSize();
    panel->setAnchorPoint({0.5f, 0.5f});
    // The sum is in the coordinates of `over`'s parent, so the panel is centred on the screen only
    // if it is added to that same parent.
    panel->setPosition(over->getPosition() + eng::Vec2(visible.width / 2, visible.height / 2));
    return panel;
}

void PanelTool::untouchable(eng::Node* node) {
    if (auto* widget = dynamic_cast<eng::ui::Widget*>(node)) widget->setTouchEnabled(false);
    for (eng::Node* child : node->getChildren()) untouchable(child);
}

void PanelTool::blockTouchesUnder(eng::Node* layer, std::function<bool()> open) {
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Returning true claims the touch, and swallowing keeps it from listeners after this one;
    // false lets it pass. An empty `open` blocks whenever the layer is visible.
    listener->onTouchBegan = [layer, open = std::move(open)](eng::Touch*, eng::Event*) {
        return layer->isVisibleInTree() && (!open || open());
    };
    layer->addEventListener(listener);
}
