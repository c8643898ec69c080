/*
 * Drives the director through window sizes, scene changes and a stopped loop, and checks what is
 * drawn, updated and touched. makeScene builds a scene whose scheduled callback and touch listener
 * raise counters in a Probe. The tests move time on with frames(), where 60 frames make one
 * second, and send input with tap(). They then compare the counters, canvas pixels and traced
 * scene events with what the running scene should have received.
 */
#include "engine/actions/Action.h"
#include "engine/director/Director.h"
#include "tests/support/Canvas.h"
#include "tests/support/TestSupport.h"

namespace {

using eng::Director;
using Phase = eng::EventDispatcher::Phase;

class DirectorTest : public test::EngineTest {
protected:
    // A scene filled with one colour, counting its frames and the touches it hears.
    struct Probe {
        // This reference keeps the scene alive after the director has let it go, so a test can
        // still ask whether it runs.
        eng::RefPtr<eng::Scene> scene;
        int updates = 0;
        int touches = 0;
    };
    std::unique_ptr<Probe> makeScene(eng::Color4B color) {
        auto p = std::make_unique<Probe>();
        p->scene = eng::Scene::create();
        p->scene->addChild(eng::LayerColor::create(color));
        // The callbacks hold the bare address of the heap object, which stays the same when the
        // unique_ptr is returned. The Probe must therefore outlive any call to them.
        Probe* raw = p.get();
        p->scene->schedule([raw](float) { ++raw->updates; }, 0, "count");
        auto* listener = eng::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [raw](eng::Touch*, eng::Event*) {
            ++raw->touches;
            return true;
        };
        p->scene->addEventListener(listener);
        return p;
    }
    // Began and Ended share touch id 0 and form one complete touch; the listener counts on Began,
    // so a tap adds one.
    void tap() {
        Director::get().handleTouch(Phase::Began, 0, {100, 100});
        Director::get().handleTouch(Phase::Ended, 0, {100, 100});
    }
};

TEST_F(DirectorTest, ShowAllKeepsTheWholeDesignAreaUndistorted) {
    struct Case {
        float w, h;
        float scale, offsetX, offsetY;
    };
    // The scale is the smaller of width / 540 and height / 960, and the leftover is split evenly.
    // For 1080x1080 that is min(2, 1.125) = 1.125, the drawn width is 607.5, and (1080 - 607.5) /
    // 2 gives the 236.25 offset.
    const Case cases[] = {
        {540, 960, 1, 0, 0},
        {1080, 1920, 2, 0, 0},
        {1080, 1080, 1.125f, 236.25f, 0},
        {720, 1600, 1.3333334f, 0, 160},
        {2400, 1080, 1.125f, 896.25f, 0},
    };
    for (const Case& c : cases) {
        Director::get().setFrameSize({c.w, c.h});
        eng::Viewport v = Director::get().viewport();
        EXPECT_FLOAT_EQ(v.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(v.offsetX, c.offsetX) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(v.offsetY, c.offsetY) << c.w << "x" << c.h;
        // The design area's corners land on the drawn rectangle's corners.
        eng::Vec2 topLeft = Director::get().pixelsToDesign({c.offsetX, c.offsetY});
        EXPECT_NEAR(topLeft.x, 0, 1e-3);
        // Pixel y grows downwards and design y upwards, so the top edge maps to 960 and the bottom
        // edge to 0.
        EXPECT_NEAR(topLeft.y, 960, 1e-3);
        eng::Vec2 bottomRight = Director::get().pixelsToDesign({c.w - c.offsetX, c.h - c.offsetY});
        EXPECT_NEAR(bottomRight.x, 540, 1e-3);
        EXPECT_NEAR(bottomRight.y, 0, 1e-3);
    }
}

TEST_F(DirectorTest, FadeReplacesTheSceneThroughTheColour) {
    test::Canvas canvas;
    auto from = makeScene({255, 255, 255, 255});
    auto to = makeScene({255, 0, 0, 255});
    Director::get().replaceScene(from->scene.get());
    frames(2);
    trace.clear();
    Director::get().replaceSceneWithFade(to->scene.get(), 1.0f, eng::Color3B::black());
    EXPECT_EQ(Director::get().getRunningScene(), to->scene.get());
    ASSERT_EQ(events("scene").size(), 1u);

    frames(15);  // a quarter: the old scene, half covered
    eng::Color4B quarter = canvas.at(270, 480);
    // A quarter of the way in, white is half covered by black: 255 / 2 is about 128. The tolerance
    // of 12 allows for one frame's step of 255 / 30 = 8.5.
    EXPECT_NEAR(quarter.r, 128, 12);
    EXPECT_NEAR(quarter.g, 128, 12);
    tap();
    EXPECT_EQ(from->touches + to->touches, 0) << "no input during the fade";
    EXPECT_TRUE(from->scene->isRunning());

    frames(30);  // three quarters: the new scene, half uncovered
    eng::Color4B three = canvas.at(270, 480);
    EXPECT_NEAR(three.r, 128, 12);
    EXPECT_EQ(three.g, 0);

    // 15 + 30 + 16 = 61 frames, one more than the one-second fade lasts.
    frames(16);
    EXPECT_FALSE(Director::get().isInTransition());
    EXPECT_FALSE(from->scene->isRunning());
    EXPECT_EQ(canvas.at(270, 480), (eng::Color4B{255, 0, 0, 255}));
    int frozen = from->updates;
    frames(3);
    EXPECT_EQ(from->updates, frozen) << "the old scene is over";
    EXPECT_GT(to->updates, 0);
    tap();
    EXPECT_EQ(to->touches, 1);
    EXPECT_EQ(from->scene->referenceCount(), 1) << "only this test still holds the old scene";
}

TEST_F(DirectorTest, PushSuspendsAndPopResumesExactlyWhereItStood) {
    auto game = makeScene({0, 0, 0, 255});
    Director::get().replaceScene(game->scene.get());
    auto* mover = eng::Node::create();
    game->scene->addChild(mover);
    mover->runAction(eng::MoveBy::create(1.0f, {60, 0}));
    bool fired = false;
    mover->scheduleOnce([&](float) { fired = true; }, 0.5f, "half");
    // A quarter second moves the node 15 of its 60 units and takes the timer halfway to 0.5.
    frames(15);
    float x = mover->getPositionX();
    int updates = game->updates;

    auto panel = makeScene({0, 0, 0, 255});
    Director::get().pushScene(panel->scene.get());
    // Two seconds would finish both the move and the timer if the covered scene still ran.
    frames(120);
    tap();
    EXPECT_EQ(mover->getPositionX(), x);
    EXPECT_EQ(game->updates, updates);
    EXPECT_EQ(game->touches, 0);
    EXPECT_FALSE(fired);
    EXPECT_EQ(panel->touches, 1);

    Director::get().popScene();
    EXPECT_EQ(Director::get().getRunningScene(), game->scene.get());
    frames(15);
    EXPECT_TRUE(fired) << "the timer goes on from where it stood";
    EXPECT_NEAR(mover->getPositionX(), 30, 1e-3);
    frames(30);
    EXPECT_NEAR(mover->getPositionX(), 60, 1e-3);
    std::vector<std::string> names, hows;
    for (const auto& e : events("scene")) {
        names.push_back(e["scene"]);
        hows.push_back(e["how"]);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Scene", "Scene", "Scene"}));
    EXPECT_EQ(hows, (std::vector<std::string>{"replace", "push", "pop"}));
}

TEST_F(DirectorTest, StoppedLoopRunsNothing) {
    auto game = makeScene({0, 0, 0, 255});
    Director::get().replaceScene(game->scene.get());
    frames(3);
    int updates = game->updates;
    Director::get().stopAnimation();
    frames(30);
    tap();
    EXPECT_EQ(game->updates, updates);
    EXPECT_EQ(game->touches, 0);
    Director::get().startAnimation();
    frames(1);
    // One frame gives one update: the 30 stopped frames are not caught up.
    EXPECT_EQ(game->updates, updates + 1);
}

}  // namespace
