/*
 * Draws a small loaded layout onto a canvas and reads single pixels back, so each check is on the
 * colour that ends up on screen. The fixture builds one widget tree per test: a blue panel, two
 * loading bars and a button. Tests change a widget through its setters or through touches sent by
 * the base fixture, then call drawAndRead, which renders the tree afresh. Each button image has
 * its own colour, so one pixel tells which image is showing.
 */
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/LoadingBar.h"
#include "tests/engine/ui/UiTestSupport.h"
#include "tests/support/Canvas.h"

namespace {

using test::kBlack;
using test::kBlue;
using test::kGreen;
using test::kRed;

// img/a.png is red 40 × 20, img/b.png green 10 × 10 (stretched to the button's size).
class WidgetDraw : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Opaque blue in RGBA order, the third button colour. It is written before the layout that
        // names it is loaded.
        test::writePng(assets / "img/c.png", 10, 10, 0x0000ffff);
        layoutFile(R"({"version":1,"designWidth":540,"designHeight":960,"root":{"type":"Panel","children":[
            {"type":"Panel","x":0,"y":0,"width":50,"height":50,"backgroundColor":[0,0,255,255]},
            {"type":"LoadingBar","tag":1,"image":"img/a.png","x":100,"y":100,"percent":25},
            {"type":"LoadingBar","tag":2,"image":"img/a.png","x":100,"y":200,"percent":25,"direction":"right"},
            {"type":"Button","tag":3,"normal":"img/a.png","pressed":"img/b.png","disabled":"img/c.png",
             "x":300,"y":100}]}})");
        root = eng::ui::loadLayout("publish/t.json");
        ASSERT_NE(root, nullptr);
        scene()->addChild(root);
        frames(1);
        canvas = std::make_unique<test::Canvas>();
    }
    void TearDown() override {
        canvas.reset();
        UiTest::TearDown();
    }
    // Clearing to black first means a black reading shows that the tree drew nothing at that
    // point, and nothing is left over from the previous call.
    eng::Color4B drawAndRead(float x, float y) {
        canvas->renderer().clear(kBlack);
        canvas->draw(root);
        return canvas->at(x, y);
    }

    eng::ui::Widget* root = nullptr;
    std::unique_ptr<test::Canvas> canvas;
};

TEST_F(WidgetDraw, PanelColourAndBarsShowOnlyTheirPercent) {
    EXPECT_TRUE(test::near(drawAndRead(10, 10), kBlue));
    // Bar 1 spans x 80..120; 25 % from the left is 80..90.
    EXPECT_TRUE(test::near(drawAndRead(85, 100), kRed));
    EXPECT_TRUE(test::near(drawAndRead(95, 100), kBlack));
    // Bar 2 keeps its right quarter: 110..120.
    EXPECT_TRUE(test::near(drawAndRead(115, 200), kRed));
    EXPECT_TRUE(test::near(drawAndRead(105, 200), kBlack));

    // The ends are probed one unit inside the bar's 80..120 span: 81 must be empty at 0 % and 119
    // filled at 100 %.
    static_cast<eng::ui::LoadingBar*>(root->getChildByTag(1))->setPercent(0);
    EXPECT_TRUE(test::near(drawAndRead(81, 100), kBlack));
    static_cast<eng::ui::LoadingBar*>(root->getChildByTag(1))->setPercent(100);
    EXPECT_TRUE(test::near(drawAndRead(119, 100), kRed));
}

TEST_F(WidgetDraw, ButtonShowsPressedWhileHeldAndDisabledWhenOff) {
    auto* button = static_cast<eng::ui::Button*>(root->getChildByTag(3));
    EXPECT_TRUE(test::near(drawAndRead(300, 100), kRed));
    press(300, 100);
    // The button spans 280..320, while an unstretched 10-wide image would cover only 295..305, so
    // x 315 is green only if the image is stretched.
    EXPECT_TRUE(test::near(drawAndRead(315, 105), kGreen));  // stretched over the whole button
    // Sliding off the button brings the normal image back although the touch is still down.
    move(400, 400);
    EXPECT_TRUE(test::near(drawAndRead(300, 100), kRed));
    release(400, 400);
    button->setEnabled(false);
    EXPECT_TRUE(test::near(drawAndRead(300, 100), kBlue));
    button->setEnabled(true);
    // An enabled button that is not bright shows the disabled image too.
    button->setBright(false);
    EXPECT_TRUE(test::near(drawAndRead(300, 100), kBlue));
}

TEST_F(WidgetDraw, HoveredButtonIsLitUpButNotWhileHeldOrDisabled) {
    // A grey button (a saturated one cannot get lighter by adding light).
    test::writePng(assets / "img/grey.png", 40, 20, 0x606060ff);
    auto* button = eng::ui::Button::create("img/grey.png", "img/b.png", "img/c.png");
    ASSERT_NE(button, nullptr);
    button->setPosition(400, 300);
    root->addChild(button);
    const eng::Color4B plain = drawAndRead(400, 300);
    EXPECT_TRUE(test::near(plain, {0x60, 0x60, 0x60, 255}));
    button->setHovered(true);
    const eng::Color4B lit = drawAndRead(400, 300);
    EXPECT_GT(lit.r, plain.r + 15);
    // Equal channels show that the light is added evenly, without tinting the grey.
    EXPECT_TRUE(lit.r == lit.g && lit.g == lit.b);
    press(400, 300);  // held: the pressed image alone
    EXPECT_TRUE(test::near(drawAndRead(405, 305), kGreen));
    release(400, 300);
    // Hovering outlasts the press: the lit colour returns on release without another setHovered
    // call.
    EXPECT_TRUE(test::near(drawAndRead(400, 300), lit));
    button->setEnabled(false);
    EXPECT_TRUE(test::near(drawAndRead(400, 300), kBlue));
    button->setEnabled(true);
    button->setHovered(false);
    EXPECT_TRUE(test::near(drawAndRead(400, 300), plain));
}

}  // namespace
