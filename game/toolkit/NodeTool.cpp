#include "game/toolkit/NodeTool.h"

#include <cstdio>

#include "engine/actions/Action.h"
#include "engine/scene/Node.h"
#include "engine/text/Label.h"
#include "engine/text/LabelAtlas.h"
#include "engine/ui/NodeText.h"

namespace {

struct LabelStyle {
    const char* image;
    int cellWidth, cellHeight;
    eng::Vec2 anchor;
};

constexpr LabelStyle kStyles[] = {
    {"effe/combonum.png", 57, 58, {0, 1}}, {"effe/levelnum.png", 57, 58, {0, 1}},
    {"number/shuzi.png", 8, 13, {0, 1}},   {"number/levshuzi.png", 29, 39, {0, 1}},
    {"num/number4.png", 45, 62, {0, 1}},   {"qd/SZ_1.png", 20, 24, {0.5f, 0.5f}},
    {"qd/SZ_2.png", 20, 24, {0.5f, 0.5f}},
};

std::string decimal(int value) {
    char text[20];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

}  // namespace

eng::LabelAtlas* NodeTool::createLabelAtlas(int value, const eng::Vec2& position, int style) {
    if (style < 0 || style >= static_cast<int>(std::size(kStyles))) return nullptr;
    const LabelStyle& s = kStyles[style];
    auto* label = eng::LabelAtlas::create(decimal(value), s.image, s.cellWidth, s.cellHeight, '0');
    if (!label) return nullptr;
    label->setPosition(position);
    label->setAnchorPoint(s.anchor);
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

void NodeTool::scaleSizeHideMySelf(eng::Node* node) {
    node->setScale(1.0f);
    node->runAction(eng::Sequence::create(
        {eng::Spawn::create({eng::ScaleTo::create(0.2f, 0.5f), eng::FadeOut::create(0.2f)}),
         eng::Hide::create()}));
}

void NodeTool::moveFormLeftToRight(eng::Node* node, const eng::Vec2& p0, float t1, const eng::Vec2& p1,
                                   float t2, const eng::Vec2& p2, float t3) {
    node->setPosition(p0);
    node->runAction(eng::Sequence::create({eng::MoveTo::create(t1, p1), eng::DelayTime::create(t2),
                                           eng::MoveTo::create(t3, p2), eng::RemoveSelf::create()}));
}
