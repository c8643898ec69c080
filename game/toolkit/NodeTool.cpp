#include "game/toolkit/NodeTool.h"

#include <cstdio>

#include <deque>
#include <utility>

#include "engine/actions/Action.h"
#include "engine/director/Director.h"
#include "engine/scene/Node.h"
#include "engine/text/Label.h"
#include "engine/text/LabelAtlas.h"
#include "engine/ui/Layout.h"
#include "engine/ui/NodeText.h"
#include "game/app/GameAssets.h"

namespace {

// Each style's digit strip, by style number, and where its labels are anchored.
constexpr auto& kStyles = game_assets::kDigitStrips;
constexpr eng::Vec2 kAnchors[] = {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0.5f, 0.5f}, {0.5f, 0.5f}};
// createLabelAtlas checks the style against kStyles alone and then indexes kAnchors with it, so
// the two tables must stay the same length.
static_assert(std::size(kAnchors) == std::size(kStyles));

// How deep under a panel its full-screen layout is looked for (a panel layer holds a scene file's
// root, which holds a node carrying the layout).
constexpr int kBackgroundDepth = 4;

// Takes the full-screen background colour of the panel's layout over: the layout stops drawing
// it, and the colour is handed back. False when the panel has none.
bool takeBackground(eng::Node* panel, eng::Color4B& color) {
    const eng::Size screen = eng::Director::get().getVisibleSize();
    std::deque<std::pair<eng::Node*, int>> queue{{panel, 0}};
    while (!queue.empty()) {
        auto [node, depth] = queue.front();
        queue.pop_front();
        auto* layout = dynamic_cast<eng::ui::Layout*>(node);
        if (layout && layout->hasBackGroundColor() && layout->getBackGroundColor().a > 0 &&
            layout->getContentSize().width >= screen.width &&
            layout->getContentSize().height >= screen.height) {
            color = layout->getBackGroundColor();
            layout->clearBackGround();
            return true;
        }
        if (depth < kBackgroundDepth)
            for (eng::Node* child : node->getChildren()) queue.emplace_back(child, depth + 1);
    }
    return false;
}

std::string decimal(int value) {
    char text[20];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

}  // namespace

eng::LabelAtlas* NodeTool::createLabelAtlas(int value, const eng::Vec2& position, int style) {
    if (style < 0 || style >= static_cast<int>(std::size(kStyles))) return nullptr;
    const game_assets::DigitStrip& s = kStyles[style];
    // The strip's first cell is '0', so the digit 7 is drawn from the cell seven places after it.
    auto* label = eng::LabelAtlas::create(decimal(value), s.file, static_cast<int>(s.cellWidth),
                                          static_cast<int>(s.cellHeight), '0');
    if (!label) return nullptr;
    label->setPosition(position);
    label->setAnchorPoint(kAnchors[style]);
    return label;
}

void NodeTool::RefreshTextBMFontNum(eng::Node* parent, int tag, int value) {
    if (!parent) return;
    eng::Node* child = parent->getChildByTag(tag);
    if (!child) return;
    // Layout labels are text widgets; a plain label added by code takes the text directly.
    if (eng::ui::setNodeText(child, decimal(value))) return;
    if (auto* label = dynamic_cast<eng::Label*>(child)) label->setString(decimal(value));
}

void NodeTool::scaleSize(eng::Node* node) {
    node->setScale(0.5f);
    node->runAction(eng::Sequence::create(
        {eng::Spawn::create({eng::ScaleTo::create(0.2f, 1.1f), eng::FadeIn::create(0.2f)}),
         eng::ScaleTo::create(0.1f, 1.0f)}));
    PanelDim::open(node);
}

void NodeTool::scaleSizeRemoveMySelf(eng::Node* node) {
    node->setScale(1.0f);
    node->runAction(eng::Sequence::create({eng::ScaleTo::create(0.2f, 0.0f), eng::RemoveSelf::create()}));
    PanelDim::close(node, true);
}

void NodeTool::scaleSizeHideMySelf(eng::Node* node) {
    node->setScale(1.0f);
    node->runAction(eng::Sequence::create({eng::ScaleTo::create(0.2f, 0.0f), eng::Hide::create()}));
    PanelDim::close(node, false);
}

// ---- the dim behind a panel

PanelDim* PanelDim::create(const eng::Node* panel, const eng::Color4B& color) {
    auto* dim = new PanelDim();
    dim->panel_ = panel;
    dim->alpha_ = color.a;
    const eng::Size screen = eng::Director::get().getVisibleSize();
    return eng::finishCreate(dim, dim->initWithColor(color, screen.width, screen.height));
}

PanelDim* PanelDim::of(const eng::Node* panel) {
    eng::Node* parent = panel ? panel->getParent() : nullptr;
    if (!parent) return nullptr;
    for (eng::Node* child : parent->getChildren())
        if (auto* dim = dynamic_cast<PanelDim*>(child); dim && dim->panel_ == panel) return dim;
    return nullptr;
}

void PanelDim::open(eng::Node* panel) {
    eng::Node* parent = panel->getParent();
    if (!parent) return;
    eng::Color4B color;
    const bool own = takeBackground(panel, color);
    PanelDim* dim = of(panel);
    if (!dim) {
        // A dim still fading out under a panel that is closing is taken over as it is; a panel
        // that only hides keeps a dim of its own colour for its next pop-in.
        for (eng::Node* child : parent->getChildren())
            if (auto* d = dynamic_cast<PanelDim*>(child);
                d && d->closing_ && d->getNumberOfRunningActions() > 0) {
                dim = d;
                break;
            }
        if (dim && !dim->removing_) {
            const eng::Color3B c = dim->getColor();
            if (PanelDim* kept = create(dim->panel_, {c.r, c.g, c.b, dim->alpha_})) {
                kept->setVisible(false);
                parent->addChild(kept, dim->getLocalZOrder());
            }
        }
        if (dim) {
            dim->panel_ = panel;
            dim->removing_ = false;
            if (own) {
                dim->setColor({color.r, color.g, color.b});
                dim->alpha_ = color.a;
            }
        }
    }
    if (!dim) {
        if (!own) return;
        dim = create(panel, color);
        if (!dim) return;
        dim->setOpacity(0);
        parent->addChild(dim, panel->getLocalZOrder());
    }
    // Right under the panel: never in a higher z-order, and the panel after it in its own.
    if (dim->getLocalZOrder() > panel->getLocalZOrder()) parent->reorderChild(dim, panel->getLocalZOrder());
    parent->reorderChild(panel, panel->getLocalZOrder());
    // Wherever the parent stands, the dim covers the screen.
    dim->setPosition(parent->convertToNodeSpace({0, 0}));
    dim->closing_ = false;
    dim->coveredBy_ = nullptr;
    dim->stopAllActions();
    dim->setVisible(true);
    dim->runAction(eng::FadeTo::create(kFade, dim->alpha_));
    // Dims never stack: one that is up under another panel gives way to this one.
    for (eng::Node* child : parent->getChildren())
        if (auto* d = dynamic_cast<PanelDim*>(child);
            d && d != dim && d->isVisible() && !d->closing_ && !d->coveredBy_) {
            d->coveredBy_ = panel;
            d->stopAllActions();
            d->runAction(eng::FadeTo::create(kFade, 0));
        }
}

void PanelDim::close(const eng::Node* panel, bool remove) {
    uncover(panel);
    PanelDim* dim = of(panel);
    if (!dim) return;
    dim->closing_ = true;
    dim->removing_ = remove;
    dim->stopAllActions();
    eng::Action* end = remove ? static_cast<eng::Action*>(eng::RemoveSelf::create()) : eng::Hide::create();
    dim->runAction(eng::Sequence::create({eng::FadeTo::create(kFade, 0), end}));
}

void PanelDim::uncover(const eng::Node* panel) {
    // The dim this panel stood in for comes back.
    eng::Node* parent = panel ? panel->getParent() : nullptr;
    if (!parent) return;
    for (eng::Node* child : parent->getChildren())
        if (auto* d = dynamic_cast<PanelDim*>(child); d && d->coveredBy_ == panel) {
            d->coveredBy_ = nullptr;
            if (d->closing_) continue;
            d->stopAllActions();
            d->runAction(eng::FadeTo::create(kFade, d->alpha_));
        }
}

void PanelDim::drop(const eng::Node* panel) {
    uncover(panel);
    if (PanelDim* dim = of(panel)) dim->removeFromParent();
}

void NodeTool::moveFormLeftToRight(eng::Node* node, const eng::Vec2& p0, float t1, const eng::Vec2& p1,
                                   float t2, const eng::Vec2& p2, float t3) {
    // MoveTo starts from wherever the node stands, so p0 has to be set before the sequence runs.
    node->setPosition(p0);
    node->runAction(eng::Sequence::create({eng::MoveTo::create(t1, p1), eng::DelayTime::create(t2),
                                           eng::MoveTo::create(t3, p2), eng::RemoveSelf::create()}));
}
