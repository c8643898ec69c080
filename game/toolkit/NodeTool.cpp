/*
 * Builds digit labels, writes numbers into existing labels and runs short node animations. Labels
 * take their strip and anchor from two tables that share the style number as index, and both
 * number paths format through one decimal helper. The animation helpers set a starting state, then
 * queue a sequence on the node and return at once, so the movement plays out over later frames.
 */
#include "game/toolkit/NodeTool.h"

#include <cstdio>

#include "engine/actions/Action.h"
#include "engine/scene/Node.h"
#include "engine/text/Label.h"
#include "engine/text/LabelAtlas.h"
#include "engine/ui/NodeText.h"
#include "game/app/GameAssets.h"

namespace {

// Each style's digit strip, by style number, and where its labels are anchored.
constexpr auto& kStyles = game_assets::kDigitStrips;
constexpr eng::Vec2 kAnchors[] = {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0.5f, 0.5f}, {0.5f, 0.5f}};
// createLabelAtlas checks the style against kStyles alone and then indexes kAnchors with it, so
// the two tables must stay the same length.
static_assert(std::size(kAnchors) == std::size(kStyles));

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
}

void NodeTool::scaleSizeRemoveMySelf(eng::Node* node) {
    node->setScale(1.0f);
    node->runAction(eng::Sequence::create(
        {eng::Spawn::create({eng::ScaleTo::create(0.2f, 0.5f), eng::FadeOut::create(0.2f)}),
         eng::RemoveSelf::create()}));
}

// The node ends hidden, transparent and at scale 0.5. scaleSize brings back scale and opacity but
// not visibility, so make the node visible before popping it in again.
void NodeTool::scaleSizeHideMySelf(eng::Node* node) {
    node->setScale(1.0f);
    node->runAction(eng::Sequence::create(
        {eng::Spawn::create({eng::ScaleTo::create(0.2f, 0.5f), eng::FadeOut::create(0.2f)}),
         eng::Hide::create()}));
}

void NodeTool::moveFormLeftToRight(eng::Node* node, const eng::Vec2& p0, float t1, const eng::Vec2& p1,
                                   float t2, const eng::Vec2& p2, float t3) {
    // MoveTo starts from wherever the node stands, so p0 has to be set before the sequence runs.
    node->setPosition(p0);
    node->runAction(eng::Sequence::create({eng::MoveTo::create(t1, p1), eng::DelayTime::create(t2),
                                           eng::MoveTo::create(t3, p2), eng::RemoveSelf::create()}));
}
