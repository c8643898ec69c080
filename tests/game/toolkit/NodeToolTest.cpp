#include "engine/text/LabelAtlas.h"
#include "game/toolkit/NodeTool.h"
#include "tests/support/TestSupport.h"

namespace {

class NodeToolTest : public test::EngineTest {};

TEST_F(NodeToolTest, StyledDigitLabels) {
    // Cell sizes of the two styles the run shows; strips of ten cells.
    test::writePng(assets / "effe/levelnum.png", 570, 58, 0xffffffff);
    test::writePng(assets / "effe/combonum.png", 570, 58, 0xffffffff);
    eng::LabelAtlas* level = NodeTool::createLabelAtlas(0, {10, 20}, 1);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->getString(), "0");
    EXPECT_EQ(level->getPosition(), eng::Vec2(10, 20));
    EXPECT_EQ(level->getAnchorPoint(), eng::Vec2(0, 1));
    EXPECT_EQ(level->getContentSize(), eng::Size(57, 58));
    eng::LabelAtlas* combo = NodeTool::createLabelAtlas(1203, {0, 0}, 0);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->getString(), "1203");
    EXPECT_EQ(combo->getContentSize(), eng::Size(4 * 57, 58));
    for (int style : {-1, 7}) EXPECT_EQ(NodeTool::createLabelAtlas(5, {0, 0}, style), nullptr) << style;
}

TEST_F(NodeToolTest, NumbersGoIntoTaggedLabels) {
    test::writePng(assets / "digits.png", 100, 10, 0xffffffff);
    auto* parent = eng::Node::create();
    auto* label = eng::LabelAtlas::create("", "digits.png", 10, 10, '0');
    ASSERT_NE(label, nullptr);
    parent->addChild(label, 0, 458);
    NodeTool::RefreshTextBMFontNum(parent, 458, 1500);
    EXPECT_EQ(label->getString(), "1500");
    NodeTool::RefreshTextBMFontNum(parent, 458, -3);
    EXPECT_EQ(label->getString(), "-3");
    NodeTool::RefreshTextBMFontNum(parent, 999, 7);  // no such child: nothing happens
    NodeTool::RefreshTextBMFontNum(nullptr, 458, 7);
    EXPECT_EQ(label->getString(), "-3");
}

TEST_F(NodeToolTest, PopInFromAnyScale) {
    auto* node = eng::Node::create();
    node->setScale(3);
    node->setOpacity(0);
    scene()->addChild(node);
    NodeTool::scaleSize(node);
    EXPECT_FLOAT_EQ(node->getScale(), 0.5f);
    frames(12);  // 0.2 s
    EXPECT_NEAR(node->getScale(), 1.1f, 1e-4);
    EXPECT_EQ(node->getOpacity(), 255);
    frames(6);  // 0.3 s in all
    EXPECT_NEAR(node->getScale(), 1.0f, 1e-4);
}

TEST_F(NodeToolTest, HideThenShowAgain) {
    auto* node = eng::Node::create();
    scene()->addChild(node);
    NodeTool::scaleSizeHideMySelf(node);
    frames(14);
    EXPECT_EQ(node->getParent(), scene());
    EXPECT_FALSE(node->isVisible());
    EXPECT_NEAR(node->getScale(), 0.5f, 1e-4);
    EXPECT_EQ(node->getOpacity(), 0);
    node->setVisible(true);
    NodeTool::scaleSize(node);
    frames(20);
    EXPECT_NEAR(node->getScale(), 1.0f, 1e-4);
    EXPECT_EQ(node->getOpacity(), 255);
}

TEST_F(NodeToolTest, RemoveEffects) {
    eng::RefPtr<eng::Node> shrink = eng::Node::create();
    scene()->addChild(shrink.get());
    NodeTool::scaleSizeRemoveMySelf(shrink.get());
    frames(14);
    EXPECT_EQ(shrink->getParent(), nullptr);

    eng::RefPtr<eng::Node> banner = eng::Node::create();
    scene()->addChild(banner.get());
    NodeTool::moveFormLeftToRight(banner.get(), {-100, 500}, 0.2f, {270, 500}, 1.0f, {700, 500}, 0.2f);
    frames(12);
    EXPECT_EQ(banner->getPosition(), eng::Vec2(270, 500));
    frames(59);  // the pause: still at the middle point
    EXPECT_EQ(banner->getPosition(), eng::Vec2(270, 500));
    EXPECT_EQ(banner->getParent(), scene());
    frames(15);
    EXPECT_EQ(banner->getParent(), nullptr);
}

}  // namespace
