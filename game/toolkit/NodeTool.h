// Small static helpers shared by every screen: styled digit labels, numbers written into layout
// labels, and the pop-in, shrink-out and slide-across effects.
#pragma once

#include "engine/base/Geometry.h"

namespace eng {
class LabelAtlas;
class Node;
}  // namespace eng

class NodeTool {
public:
    // A digit label of one of the seven styles (0..6) showing `value`, placed at `position` with the
    // style's anchor; auto-released, not yet added anywhere. Null for any other style.
    static eng::LabelAtlas* createLabelAtlas(int value, const eng::Vec2& position, int style);
    // Writes `value` as decimal text into the label child of `parent` with `tag`; nothing happens
    // when the parent or the child is missing.
    static void RefreshTextBMFontNum(eng::Node* parent, int tag, int value);

    // Pop-in: scale 0.5, then 1.1 and full opacity in 0.2 s, then 1.0 in 0.1 s.
    static void scaleSize(eng::Node* node);
    // Shrink-out to 0.5 and transparent in 0.2 s, then removed from its parent.
    static void scaleSizeRemoveMySelf(eng::Node* node);
    // Shrink-out to 0.5 and transparent in 0.2 s, then made invisible (it stays in its parent).
    static void scaleSizeHideMySelf(eng::Node* node);
    // Placed at p0, moves to p1 in t1 s, waits t2 s, moves to p2 in t3 s, then removed.
    static void moveFormLeftToRight(eng::Node* node, const eng::Vec2& p0, float t1, const eng::Vec2& p1,
                                    float t2, const eng::Vec2& p2, float t3);
};
