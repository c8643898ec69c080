// Small static helpers shared by every screen: styled digit labels, numbers written into layout
// labels, and the pop-in, shrink-out and slide-across effects.
//
// The dim behind a panel: a panel whose layout has a full-screen background colour (the panel
// root, or a layout a few levels inside a panel layer) does not draw that colour itself, which
// would scale with the panel. The pop-in hands it to a PanelDim, a full-screen layer laid just
// under the panel in the panel's parent, which fades in and out while the panel alone scales. A
// panel popping in while the dim of another one in the same parent is still fading out takes that
// dim over, so one panel closing into another (the failure panel into the results) shows one dim.
#pragma once

#include <cstdint>

#include "engine/base/Geometry.h"
#include "engine/scene/Scene.h"

namespace eng {
class LabelAtlas;
class Node;
}  // namespace eng

class PanelDim : public eng::LayerColor {
public:
    static constexpr float kFade = 0.2f;

    static PanelDim* create(const eng::Node* panel, const eng::Color4B& color);
    // The panel it lies under: compared, never reached through.
    const eng::Node* getPanel() const { return panel_; }
    // The alpha it fades in to.
    std::uint8_t getDimAlpha() const { return alpha_; }
    bool isClosing() const { return closing_; }

    // The dim of `panel` among its parent's children, or null.
    static PanelDim* of(const eng::Node* panel);
    // Fades in (a panel popping in); takes over a dim still fading out in the parent, else makes
    // one from the panel's background colour; a panel without one gets no dim. A dim already up
    // under another panel of the parent fades out while this one fades in (one dim over the
    // screen, the lower panel under it), and back in when this panel closes.
    static void open(eng::Node* panel);
    // Fades out, then hides (`remove` false) or leaves the parent with its panel (`remove` true).
    static void close(const eng::Node* panel, bool remove);
    // Leaves the parent at once: for a panel that is removed without its shrink-out.
    static void drop(const eng::Node* panel);

private:
    PanelDim() = default;
    static void uncover(const eng::Node* panel);
    const eng::Node* panel_ = nullptr;
    std::uint8_t alpha_ = 0;
    bool closing_ = false;
    bool removing_ = false;                 // leaves with its panel at the end of its fade
    const eng::Node* coveredBy_ = nullptr;  // the panel whose dim stands in for this one
};

class NodeTool {
public:
    // A digit label of one of the seven styles (0..6) showing `value`, placed at `position` with the
    // style's anchor; auto-released, not yet added anywhere. Null for any other style.
    static eng::LabelAtlas* createLabelAtlas(int value, const eng::Vec2& position, int style);
    // Writes `value` as decimal text into the label child of `parent` with `tag`; nothing happens
    // when the parent or the child is missing.
    static void RefreshTextBMFontNum(eng::Node* parent, int tag, int value);

    // Pop-in: scale 0.5, then 1.1 and full opacity in 0.2 s, then 1.0 in 0.1 s; its dim (above)
    // fades in meanwhile. A node to be added to a parent is added before its pop-in.
    static void scaleSize(eng::Node* node);
    // Shrink-out to nothing in 0.2 s, then removed from its parent; its dim fades out meanwhile.
    // The node stays opaque as it shrinks: a fading panel would show what is under it through
    // each of its parts.
    static void scaleSizeRemoveMySelf(eng::Node* node);
    // The same shrink-out, then made invisible (it stays in its parent, as does its dim).
    static void scaleSizeHideMySelf(eng::Node* node);
    // Placed at p0, moves to p1 in t1 s, waits t2 s, moves to p2 in t3 s, then removed.
    static void moveFormLeftToRight(eng::Node* node, const eng::Vec2& p0, float t1, const eng::Vec2& p1,
                                    float t2, const eng::Vec2& p2, float t3);
};
