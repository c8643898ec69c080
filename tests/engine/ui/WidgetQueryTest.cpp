// What a host with keys and a pointer learns about the widgets: the topmost one under a point, the
// topmost one with a key role and where a touch presses it (not where another widget covers it), a
// point on no widget; hidden, disabled and touch-disabled widgets do not count.
#include "engine/ui/WidgetQuery.h"

#include <gtest/gtest.h>

#include "engine/director/Director.h"
#include "engine/ui/LayoutReader.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using W = eng::ui::Widget;

// Buttons 40 × 20 centred at their x, y: 1 at (100, 100); 2 at (110, 100) drawn over it; 3 at
// (300, 100); a full-screen panel 4 (not touch-enabled unless a test says so).
class WidgetQuery : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        layoutFile(R"({"version":1,"designWidth":540,"designHeight":960,"root":{"type":"Panel","children":[
            {"type":"Button","tag":1,"normal":"img/a.png","x":100,"y":100},
            {"type":"Button","tag":2,"normal":"img/a.png","x":110,"y":100},
            {"type":"Button","tag":3,"normal":"img/a.png","x":300,"y":100},
            {"type":"Panel","tag":4,"width":540,"height":960}]}})");
        root = eng::ui::loadLayout("publish/t.json");
        ASSERT_NE(root, nullptr);
        scene()->addChild(root);
        frames(1);
    }
    W* tagged(int tag) const { return static_cast<W*>(root->getChildByTag(tag)); }

    W* root = nullptr;
};

TEST_F(WidgetQuery, TheTopmostWidgetUnderAPointTakesTheTouch) {
    EXPECT_EQ(eng::ui::topmostAt(scene(), {85, 100}), tagged(1));
    EXPECT_EQ(eng::ui::topmostAt(scene(), {105, 100}), tagged(2));  // both: the later one is on top
    EXPECT_EQ(eng::ui::topmostAt(scene(), {300, 100}), tagged(3));
    EXPECT_EQ(eng::ui::topmostAt(scene(), {270, 480}), nullptr);  // the panel takes no touch
    tagged(2)->setVisible(false);
    EXPECT_EQ(eng::ui::topmostAt(scene(), {105, 100}), tagged(1));
    tagged(1)->setEnabled(false);
    EXPECT_EQ(eng::ui::topmostAt(scene(), {105, 100}), nullptr);
    tagged(4)->setTouchEnabled(true);
    EXPECT_EQ(eng::ui::topmostAt(scene(), {300, 100}), tagged(4));
}

TEST_F(WidgetQuery, AKeyPressesTheTopmostButtonWithItsRoleWhereNothingCoversIt) {
    EXPECT_EQ(eng::ui::topmostWithRole(scene(), W::kMainButton), nullptr);
    tagged(3)->setKeyRoles(W::kMainButton);
    tagged(1)->setKeyRoles(W::kMainButton | W::kPauseButton);
    EXPECT_EQ(eng::ui::topmostWithRole(scene(), W::kMainButton), tagged(3));
    EXPECT_EQ(eng::ui::topmostWithRole(scene(), W::kPauseButton), tagged(1));
    auto at = eng::ui::pressPoint(scene(), tagged(3));
    ASSERT_TRUE(at);
    EXPECT_FLOAT_EQ(at->x, 300);
    EXPECT_FLOAT_EQ(at->y, 100);
    // Button 1's middle lies under button 2: a touch there would press 2.
    EXPECT_FALSE(eng::ui::pressPoint(scene(), tagged(1)));
    tagged(2)->setVisible(false);
    EXPECT_TRUE(eng::ui::pressPoint(scene(), tagged(1)));
    // Hidden, a button with a role is not found; the next one is.
    tagged(3)->setVisible(false);
    EXPECT_EQ(eng::ui::topmostWithRole(scene(), W::kMainButton), tagged(1));
    EXPECT_FALSE(eng::ui::pressPoint(scene(), nullptr));
}

TEST_F(WidgetQuery, AFreePointIsOnNoWidgetOrThereIsNone) {
    auto free = eng::ui::freePoint(scene(), {540, 960});
    ASSERT_TRUE(free);
    EXPECT_EQ(eng::ui::topmostAt(scene(), *free), nullptr);
    tagged(4)->setTouchEnabled(true);
    EXPECT_FALSE(eng::ui::freePoint(scene(), {540, 960}));
}

}  // namespace
