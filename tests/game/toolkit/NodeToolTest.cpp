#include <algorithm>

#include "engine/director/Director.h"
#include "engine/files/FileSystem.h"
#include "engine/text/LabelAtlas.h"
#include "engine/ui/LabelWidget.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutReader.h"
#include "game/toolkit/NodeTool.h"
#include "tests/support/TestSupport.h"

namespace {

class NodeToolTest : public test::EngineTest {
protected:
    // A panel as the layouts make one: a full-screen root with a dim background colour.
    static eng::ui::Layout* panel(std::uint8_t alpha = 150) {
        auto* p = eng::ui::Layout::create();
        p->setContentSize(eng::Director::get().getVisibleSize());
        p->setBackGroundColor({5, 3, 12, alpha});
        return p;
    }
    std::vector<PanelDim*> shownDims() const {
        std::vector<PanelDim*> out;
        for (eng::Node* c : scene()->getChildren())
            if (auto* d = dynamic_cast<PanelDim*>(c); d && d->isVisible()) out.push_back(d);
        return out;
    }
    // The index of a child in drawing order.
    std::size_t drawn(const eng::Node* n) const {
        const auto& kids = scene()->getChildren();
        return static_cast<std::size_t>(std::find(kids.begin(), kids.end(), n) - kids.begin());
    }
};

TEST_F(NodeToolTest, StyledDigitLabels) {
    struct Style {
        const char* image;
        int cellWidth, cellHeight;
        eng::Vec2 anchor;
    };
    const Style styles[] = {
        {"effe/combonum.png", 57, 58, {0, 1}}, {"effe/levelnum.png", 57, 58, {0, 1}},
        {"number/shuzi.png", 8, 13, {0, 1}},   {"number/levshuzi.png", 29, 39, {0, 1}},
        {"num/number4.png", 45, 62, {0, 1}},   {"qd/SZ_1.png", 20, 24, {0.5f, 0.5f}},
        {"qd/SZ_2.png", 20, 24, {0.5f, 0.5f}},
    };
    // Each style's image is a strip of ten cells.
    for (int style = 0; style < 7; ++style) {
        const Style& s = styles[style];
        test::writePng(assets / s.image, 10 * s.cellWidth, s.cellHeight, 0xffffffff);
        // Style 1 gets 0 to pin that zero shows as one digit and not as empty text.
        eng::LabelAtlas* label = NodeTool::createLabelAtlas(style == 1 ? 0 : 1203, {10, 20}, style);
        ASSERT_NE(label, nullptr) << style;
        EXPECT_EQ(label->getString(), style == 1 ? "0" : "1203") << style;
        EXPECT_EQ(label->getPosition(), eng::Vec2(10, 20)) << style;
        EXPECT_EQ(label->getAnchorPoint(), s.anchor) << style;
        // The width is the digit count times the cell width: style 0 showing 1203 is 4 * 57 = 228
        // wide, style 1 showing 0 is 57.
        const float width = static_cast<float>((style == 1 ? 1 : 4) * s.cellWidth);
        EXPECT_EQ(label->getContentSize(), eng::Size(width, static_cast<float>(s.cellHeight))) << style;
    }
    // The numbers just outside both ends of the table give null, and the check on problems below
    // requires that this is not reported.
    for (int style : {-1, 7}) EXPECT_EQ(NodeTool::createLabelAtlas(5, {0, 0}, style), nullptr) << style;
    EXPECT_EQ(problems, std::vector<std::string>{});
}

TEST_F(NodeToolTest, NumbersGoIntoTaggedLabels) {
    // The HUD's own layout: its distance label (tag 458) is a bitmap-font widget.
    eng::FileSystem::get().setRoots({test::sourceDir() / "assets"});
    // The layout is never added to the scene, so this RefPtr keeps it alive, and with it the child
    // that distance points to.
    eng::RefPtr<eng::ui::Widget> hud = eng::ui::loadLayout("publish/Ui_8.json");
    ASSERT_NE(hud.get(), nullptr);
    auto* distance = dynamic_cast<eng::ui::LabelWidget*>(hud->getChildByTag(458));
    ASSERT_NE(distance, nullptr);
    NodeTool::RefreshTextBMFontNum(hud.get(), 458, 1500);
    EXPECT_EQ(distance->getString(), "1500");
    NodeTool::RefreshTextBMFontNum(hud.get(), 458, -3);
    EXPECT_EQ(distance->getString(), "-3");
    NodeTool::RefreshTextBMFontNum(hud.get(), 999, 7);  // no such child: nothing happens
    // A null root is ignored like an unknown tag, so the label must still show the -3 set before.
    NodeTool::RefreshTextBMFontNum(nullptr, 458, 7);
    EXPECT_EQ(distance->getString(), "-3");
    // A plain label child takes the number too.
    test::writePng(assets / "digits.png", 100, 10, 0xffffffff);
    // The layout is already loaded, so the roots can move to the temporary folder that holds the
    // digit strip.
    eng::FileSystem::get().setRoots({assets.path()});
    // The 100 pixel strip gives ten cells of 10 starting at '0', so 42 is drawn from the fifth and
    // third cells.
    auto* label = eng::LabelAtlas::create("", "digits.png", 10, 10, '0');
    ASSERT_NE(label, nullptr);
    hud->addChild(label, 0, 77);
    NodeTool::RefreshTextBMFontNum(hud.get(), 77, 42);
    EXPECT_EQ(label->getString(), "42");
}

TEST_F(NodeToolTest, PopInFromAnyScale) {
    auto* node = eng::Node::create();
    node->setScale(3);
    node->setOpacity(0);
    scene()->addChild(node);
    NodeTool::scaleSize(node);
    // Read before any frame has run: the effect itself sets the starting scale, whatever the node
    // had.
    EXPECT_FLOAT_EQ(node->getScale(), 0.5f);
    frames(12);  // 0.2 s
    // The scale overshoots to 1.1 at frame 12 and settles at 1 by frame 18.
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
    // Shrunk to nothing, opaque all the way: a fading panel would show what is under it.
    EXPECT_NEAR(node->getScale(), 0.0f, 1e-4);
    EXPECT_EQ(node->getOpacity(), 255);
    node->setVisible(true);
    NodeTool::scaleSize(node);
    frames(20);
    EXPECT_NEAR(node->getScale(), 1.0f, 1e-4);
    EXPECT_EQ(node->getOpacity(), 255);
}

// The pop-in hands the panel's background to a full-screen dim under it that fades in and out while
// the panel alone scales; a panel popping in while another's dim fades out takes that dim over (one
// dim at every frame), and the other, only hidden, finds a dim of its own at its next pop-in.
TEST_F(NodeToolTest, APanelsDimCoversTheScreenWhileThePanelScales) {
    eng::ui::Layout* a = panel();
    scene()->addChild(a, 5);
    NodeTool::scaleSize(a);
    EXPECT_FALSE(a->hasBackGroundColor());
    for (int f = 0; f < 18; ++f) {
        frames(1);
        ASSERT_EQ(shownDims().size(), 1u) << f;
        PanelDim* dim = shownDims()[0];
        EXPECT_EQ(dim->getPanel(), a);
        EXPECT_EQ(dim->getBoundingBox(), eng::Rect(0, 0, 540, 960)) << f;
        EXPECT_LT(drawn(dim), drawn(a));
    }
    EXPECT_EQ(shownDims()[0]->getOpacity(), 150);
    EXPECT_NEAR(a->getScale(), 1.0f, 1e-4);

    // A hides; B pops in while A's dim still fades: one dim, now B's, under B.
    NodeTool::scaleSizeHideMySelf(a);
    frames(3);
    eng::ui::Layout* b = panel(120);
    scene()->addChild(b, 5);
    NodeTool::scaleSize(b);
    for (int f = 0; f < 18; ++f) {
        frames(1);
        ASSERT_EQ(shownDims().size(), 1u) << f;
        EXPECT_EQ(shownDims()[0]->getPanel(), b);
        EXPECT_GT(shownDims()[0]->getOpacity(), 100) << f;
    }
    EXPECT_EQ(shownDims()[0]->getOpacity(), 120);
    EXPECT_FALSE(a->isVisible());

    // B leaves for good, its dim with it; A comes back with a dim of its own colour.
    NodeTool::scaleSizeRemoveMySelf(b);
    frames(14);
    EXPECT_TRUE(shownDims().empty());
    a->setVisible(true);
    NodeTool::scaleSize(a);
    frames(18);
    ASSERT_EQ(shownDims().size(), 1u);
    EXPECT_EQ(shownDims()[0]->getPanel(), a);
    EXPECT_EQ(shownDims()[0]->getOpacity(), 150);
    EXPECT_LT(drawn(shownDims()[0]), drawn(a));
}

// A panel popping in over one that stays up: the lower dim gives way to the upper one (never two
// dims darkening the screen twice) and comes back when the upper panel hides.
TEST_F(NodeToolTest, DimsOfStackedPanelsDoNotAddUp) {
    eng::ui::Layout* lower = panel();
    scene()->addChild(lower, 5);
    NodeTool::scaleSize(lower);
    frames(18);
    PanelDim* lowerDim = PanelDim::of(lower);
    ASSERT_NE(lowerDim, nullptr);

    eng::ui::Layout* upper = panel();
    scene()->addChild(upper, 10);
    NodeTool::scaleSize(upper);
    frames(18);
    PanelDim* upperDim = PanelDim::of(upper);
    ASSERT_NE(upperDim, nullptr);
    EXPECT_EQ(upperDim->getOpacity(), 150);
    EXPECT_EQ(lowerDim->getOpacity(), 0);
    EXPECT_LT(drawn(lower), drawn(upperDim));  // the lower panel lies under the one dim

    NodeTool::scaleSizeHideMySelf(upper);
    frames(18);
    EXPECT_FALSE(upperDim->isVisible());
    EXPECT_TRUE(lowerDim->isVisible());
    EXPECT_EQ(lowerDim->getOpacity(), 150);
}

TEST_F(NodeToolTest, RemoveEffects) {
    // Once the effect takes the node out of the scene, this RefPtr is what keeps it alive for the
    // getParent check.
    eng::RefPtr<eng::Node> shrink = eng::Node::create();
    scene()->addChild(shrink.get());
    NodeTool::scaleSizeRemoveMySelf(shrink.get());
    frames(14);
    EXPECT_EQ(shrink->getParent(), nullptr);

    eng::RefPtr<eng::Node> banner = eng::Node::create();
    scene()->addChild(banner.get());
    // In frames this is 12 to the middle, 60 of pause and 12 to the end, so the pause ends at
    // frame 72 and the move at 84. The checks fall at frames 12, 71 and 86: on arrival, one frame
    // before leaving, and two after the end.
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
