// What the panels of the menu and of the run share: finding the tagged nodes of a layout or scene
// file (a missing node is reported once, naming the file and the tag, and the screen goes on
// without it), attaching the one button handler per panel (the click sounds when a touch begins,
// the action runs when it ends on the button), showing and hiding a panel, loading a panel centred
// on the screen, keeping touches from what lies under a modal panel, and the "panel" trace line
// each time a panel opens or closes.
#pragma once

#include <functional>
#include <string>

namespace eng {
class Node;
namespace ui {
class Widget;
}
}  // namespace eng

class PanelTool {
public:
    // The direct child of `parent` with `tag`; null (reported against `file`) when there is none.
    static eng::Node* child(eng::Node* parent, int tag, const std::string& file);
    // The root widget of the UI layout a scene-file node carries; null (reported) when it has none.
    static eng::ui::Widget* layoutRoot(eng::Node* node, const std::string& file);
    // Attaches the button handler to the widget child of `parent` with `tag`: a touch began plays
    // the click, a touch ended on it calls `onEnded(tag)`; moves and cancels do nothing. Returns the
    // widget, or null (reported) when there is no such widget.
    static eng::ui::Widget* attachButton(eng::Node* parent, int tag, const std::string& file,
                                         std::function<void(int tag)> onEnded);
    // {"event":"panel","name":name,"show":show}
    static void tracePanel(const char* name, bool show);
    // The "panel" line, then true: visible and the pop-in; false: the shrink-out, hidden at its end.
    static void showHide(eng::Node* panel, const char* name, bool show);
    // The layout's root widget, anchored at its middle and placed at the centre of the visible
    // area seen from `over` (a node at the origin: the centre of the screen); null when it could
    // not be read (reported by the reader).
    static eng::ui::Widget* loadCentred(const char* layout, const eng::Node* over);
    // While `layer` shows, a touch its buttons leave reaches nothing under it, also while it pops in
    // (and covers less than the screen); with `open`, only while that says so.
    static void blockTouchesUnder(eng::Node* layer, std::function<bool()> open = nullptr);
    // `node` and every widget under it take no touch (a plate drawn over a run, or controls that
    // hit-test their widgets themselves).
    static void untouchable(eng::Node* node);
};
