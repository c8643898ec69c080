/*
 * Sends touches through the director to a button inside a panel and compares the event types its
 * listener receives. A plain listener under the layout counts the touches that get past the
 * widgets, so each test sees both what the button reported and whether it swallowed the touch. The
 * button reacts to a press only when it and its parents are visible and it is enabled and
 * touch-enabled, and the hit area follows its transform. Tests that run several gestures on one
 * fixture clear the events, and the counter where they use it, between them.
 */
#include <gtest/gtest.h>

#include "engine/director/Director.h"
#include "engine/input/Event.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using eng::ui::TouchEventType;
using Events = std::vector<TouchEventType>;

// A layout with a button at (100, 100), 40 × 20 (x 80..120, y 90..110), inside a panel, over a
// plain listener that hears whatever the widgets let through.
class WidgetTouch : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Added to the scene before the layout, so the layout lies above it and its widgets are
        // asked first.
        auto* below = eng::Node::create();
        auto* l = eng::EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this](eng::Touch*, eng::Event*) {
            ++belowHeard;
            // Refusing the touch means this listener hears no moves or releases, so the counter
            // rises by at most one per press.
            return false;
        };
        below->addEventListener(l);
        scene()->addChild(below);

        layoutFile(R"({"version":1,"designWidth":540,"designHeight":960,"root":{"type":"Panel","children":[
            {"type":"Panel","tag":5,"children":[{"type":"Button","tag":7,"normal":"img/a.png",
                                                "pressed":"img/b.png","x":100,"y":100}]},
            {"type":"ImageView","tag":8,"image":"img/a.png","x":300,"y":100}]}})");
        root = eng::ui::loadLayout("publish/t.json");
        ASSERT_NE(root, nullptr);
        scene()->addChild(root);
        // The cast is unchecked and relies on tag 7 being a Button in the layout text above.
        button = static_cast<eng::ui::Button*>(root->getChildByTag(5)->getChildByTag(7));
        button->addTouchEventListener([this](eng::Ref* sender, TouchEventType type) {
            EXPECT_EQ(sender, button);
            events.push_back(type);
        });
        frames(1);
    }

    eng::ui::Widget* root = nullptr;
    eng::ui::Button* button = nullptr;
    Events events;
    int belowHeard = 0;
};

// One touch from press to release. When cancel is set, up is the point where the touch is
// cancelled instead of released. The expected list is in order, and belowHeard is 1 when the press
// should fall through and 0 when the button takes it.
struct Gesture {
    const char* label;
    eng::Vec2 down;
    std::vector<eng::Vec2> moves;
    eng::Vec2 up;
    bool cancel;
    Events expected;
    int belowHeard;
};

TEST_F(WidgetTouch, ButtonReportsBeganMovedEndedOrCanceledAndSwallows) {
    using T = TouchEventType;
    // Where the finger lifts decides the last event: (105, 95) lies within x 80..120 and y 90..110
    // and gives Ended, (200, 200) does not and gives Canceled. The rectangle includes its edges,
    // so the corners (80, 90) and (120, 110) count as inside while x 79 is out. A touch that
    // starts outside reports nothing, even if it is released on the button.
    const std::vector<Gesture> cases = {
        {"tap", {100, 100}, {}, {101, 101}, false, {T::Began, T::Ended}, 0},
        {"edge of the rectangle", {80, 90}, {}, {120, 110}, false, {T::Began, T::Ended}, 0},
        {"slide off and release elsewhere",
         {100, 100},
         {{200, 200}},
         {200, 200},
         false,
         {T::Began, T::Moved, T::Canceled},
         0},
        {"slide off and back",
         {100, 100},
         {{200, 200}, {105, 95}},
         {105, 95},
         false,
         {T::Began, T::Moved, T::Moved, T::Ended},
         0},
        {"touch cancelled", {100, 100}, {}, {100, 100}, true, {T::Began, T::Canceled}, 0},
        {"outside", {79, 100}, {}, {100, 100}, false, {}, 1},
        {"image view is not touch-enabled", {300, 100}, {}, {300, 100}, false, {}, 1},
    };
    for (const Gesture& g : cases) {
        SCOPED_TRACE(g.label);
        events.clear();
        belowHeard = 0;
        press(g.down.x, g.down.y);
        // Asked only if the press reached the button, since the last two cases never touch it.
        if (!events.empty()) {
            EXPECT_TRUE(button->isHighlighted());
        }
        for (eng::Vec2 m : g.moves) move(m.x, m.y);
        // Sent directly because release() knows only the Ended phase; the id 1 matches the default
        // used by press and move.
        eng::Director::get().handleTouch(
            g.cancel ? eng::EventDispatcher::Phase::Cancelled : eng::EventDispatcher::Phase::Ended, 1, g.up);
        EXPECT_EQ(events, g.expected);
        EXPECT_EQ(belowHeard, g.belowHeard);
        // However the gesture ended, by release or by cancelling, the highlight must not stay
        // behind.
        EXPECT_FALSE(button->isHighlighted());
    }
}

TEST_F(WidgetTouch, InvisibleOrDisabledWidgetsTakeNoTouch) {
    struct Case {
        const char* label;
        std::function<void(bool)> set;  // true: block touches
    };
    // Each entry blocks the touch with true and undoes it with false, so the next case starts with
    // a working button. Hiding the panel or the root leaves the button's own flag visible, which
    // shows that the ancestors are looked at too.
    const std::vector<Case> cases = {
        {"button hidden", [this](bool b) { button->setVisible(!b); }},
        {"parent hidden", [this](bool b) { root->getChildByTag(5)->setVisible(!b); }},
        {"root hidden", [this](bool b) { root->setVisible(!b); }},
        {"disabled", [this](bool b) { button->setEnabled(!b); }},
        {"touch off", [this](bool b) { button->setTouchEnabled(!b); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        events.clear();
        belowHeard = 0;
        c.set(true);
        press(100, 100);
        release(100, 100);
        EXPECT_TRUE(events.empty());
        EXPECT_EQ(belowHeard, 1);  // not swallowed either
        // The same tap must now work, which proves that this one switch was what blocked it.
        // Nothing is cleared in between, as the events were just found empty.
        c.set(false);
        press(100, 100);
        release(100, 100);
        EXPECT_EQ(events, (Events{TouchEventType::Began, TouchEventType::Ended}));
    }
}

TEST_F(WidgetTouch, HitTestFollowsTheWidgetTransformAndBrightOnlyChangesTheLook) {
    root->getChildByTag(5)->setPosition(200, 0);  // the button now covers x 280..320
    button->setScale(2);                          // and with scale 2, x 260..340, y 80..120
    // The button's old place, which its new rectangle no longer covers.
    press(100, 100);
    release(100, 100);
    EXPECT_TRUE(events.empty());
    // Only the scaled button reaches this point: at scale 1 it would end at x 320 and y 110.
    press(335, 115);
    release(335, 115);
    EXPECT_EQ(events, (Events{TouchEventType::Began, TouchEventType::Ended}));

    events.clear();
    button->setBright(false);
    EXPECT_FALSE(button->isBright());
    press(300, 100);
    release(300, 100);
    // Began and Ended as usual: a button that looks disabled still takes touches.
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(WidgetTouch, HandlerMayRemoveTheButton) {
    // Setting a listener replaces the one from SetUp; if both were called, Began would be recorded
    // twice.
    button->addTouchEventListener([this](eng::Ref*, TouchEventType type) {
        events.push_back(type);
        // Taking the whole layout out of the scene in the middle of the press may free the button
        // and its root, so only the recorded events are used after this. The later release must
        // report nothing.
        if (type == TouchEventType::Began) root->removeFromParent();
    });
    press(100, 100);
    release(100, 100);
    frames(1);
    EXPECT_EQ(events, (Events{TouchEventType::Began}));
}

}  // namespace
