/*
 * Finds nodes and UI roots of a loaded scene by tag and wires its buttons. A failed lookup is
 * logged under the caller's file name and gives null, so the caller goes on without that part.
 * attachButton looks its node up through child, so a missing tag is logged there.
 */
#include "game/menu/PanelTool.h"

#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/ui/ComLayout.h"
#include "engine/ui/Widget.h"
#include "game/app/KeyRoles.h"
#include "game/toolkit/Audio.h"

eng::Node* PanelTool::child(eng::Node* parent, int tag, const std::string& file) {
    eng::Node* node = parent ? parent->getChildByTag(tag) : nullptr;
    if (!node) eng::log::problem(file, "no node with tag " + std::to_string(tag));
    return node;
}

eng::ui::Widget* PanelTool::layoutRoot(eng::Node* node, const std::string& file) {
    // Silent, because a null that came from child has already been logged.
    if (!node) return nullptr;
    for (eng::Component* c : node->getComponents())
        if (auto* layout = dynamic_cast<eng::ComLayout*>(c)) return layout->getWidget();
    eng::log::problem(file, "node with tag " + std::to_string(node->getTag()) + " carries no UI layout");
    return nullptr;
}

eng::ui::Widget* PanelTool::attachButton(eng::Node* parent, int tag, const std::string& file,
                                         std::function<void(int)> onEnded) {
    // A node that exists but is no widget also ends as null, with no log entry.
    auto* widget = dynamic_cast<eng::ui::Widget*>(child(parent, tag, file));
    if (!widget) return nullptr;
    key_roles::mark(widget, file, tag);
    widget->addTouchEventListener(
        [tag, onEnded = std::move(onEnded)](eng::Ref*, eng::ui::TouchEventType type) {
            // The click sounds on touch down but the action waits for Ended, so a touch without an
            // Ended only clicks.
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
