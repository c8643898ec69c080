/*
 * Tests when the scheduler calls timers and per-frame updates, and what happens when callbacks add
 * or remove work during a frame. Most tests register work through nodes and drive whole frames
 * through the director with a chosen time step, so results depend on frame counts and not on a
 * clock. Two tests use a scheduler of their own, to put a registration between beginFrame and
 * update. The rule they share is that work registered during a frame first runs in the next one,
 * while work removed during a frame no longer runs in it.
 */
#include "engine/scheduler/Scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestSupport.h"

namespace {

using eng::Director;
using eng::Node;
using eng::Scheduler;

// Three of these make 0.05 s, which is why so many timers here come due on frame 3.
constexpr float kFrame = 1.0f / 60.0f;

// A node whose per-frame update writes its name into a shared log.
class Ticker : public Node {
public:
    // The log is set before the ticker is handed out because update writes through it without a
    // null check; the string must outlive the ticker's updates.
    static Ticker* create(std::string* log, char name) {
        auto* t = new Ticker();
        t->log_ = log;
        t->name_ = name;
        return eng::finishCreate(t, t->init());
    }
    void update(float) override {
        *log_ += name_;
        // Comes after the log entry, so the run is recorded whatever the hook removes.
        if (onUpdate) onUpdate();
    }
    std::function<void()> onUpdate;

private:
    std::string* log_ = nullptr;
    char name_ = '?';
};

class SchedulerTest : public test::EngineTest {
protected:
    Scheduler& scheduler() { return Director::get().scheduler(); }
    Node* addNode() {
        Node* n = Node::create();
        scene()->addChild(n);
        return n;
    }
    // Passes the step straight to the main loop, so a test can also play one long frame.
    void frame(float dt = kFrame) { Director::get().mainLoop(dt); }
};

struct TimerCase {
    const char* name;
    float interval;
    // Firings after the first: 2 means three calls, 0 means one.
    unsigned repeat;
    // When not zero, it takes the place of the first interval: delay 0.1 and interval 0.05 fire on
    // frames 6 and 9.
    float delay;
    float dt;
    int frames;
    std::vector<int> fireFrames;  // a frame once per firing
};

constexpr unsigned kForever = Scheduler::kRepeatForever;

// Steps of 0.25 with interval 0.1 pass 0.1 and 0.2 in frame 1, then 0.3, 0.4 and 0.5 in frame 2,
// hence {1, 1, 2, 2, 2}. A zero interval has no due points to catch up on and fires once a frame.
const TimerCase kTimerCases[] = {
    {"once, no delay: next frame", 0, 0, 0, kFrame, 4, {1}},
    {"once after a delay", 0, 0, 0.05f, kFrame, 6, {3}},
    {"once after its interval", 0.05f, 0, 0, kFrame, 6, {3}},
    {"forever, first after one interval", 0.05f, kForever, 0, kFrame, 10, {3, 6, 9}},
    {"repeat 2 fires three times", 0.05f, 2, 0, kFrame, 15, {3, 6, 9}},
    {"delay, then the interval", 0.05f, 1, 0.1f, kFrame, 15, {6, 9}},
    {"zero interval fires every frame", 0, kForever, 0, kFrame, 3, {1, 2, 3}},
    {"long frame passes several due points", 0.1f, kForever, 0, 0.25f, 2, {1, 1, 2, 2, 2}},
    {"long frame stops at the repeat count", 0.1f, 1, 0, 0.25f, 2, {1, 1}},
    {"once with a long frame", 0, 0, 0.3f, 1.0f, 3, {1}},
};

TEST_F(SchedulerTest, TimersFireOnTheirDueFrames) {
    for (const TimerCase& c : kTimerCases) {
        SCOPED_TRACE(c.name);
        Node* n = addNode();
        // The callback reads this by reference. It stays 0 until the first frame, so a timer that
        // fired while being scheduled would show up as 0.
        int frameNo = 0;
        std::vector<int> fired;
        n->schedule([&](float) { fired.push_back(frameNo); }, c.interval, c.repeat, c.delay, "t");
        for (frameNo = 1; frameNo <= c.frames; ++frameNo) frame(c.dt);
        EXPECT_EQ(fired, c.fireFrames);
        // Each row with a finite count runs enough frames to use it up, after which the timer must
        // have removed itself.
        EXPECT_EQ(n->isScheduled("t"), c.repeat == kForever);
        n->removeFromParent();
    }
}

// A one-shot timer is given its own 0.05 s even though the frame lasted 0.1 s, while a timer with
// interval zero is given the whole frame.
TEST_F(SchedulerTest, CallbackGetsTheTimeItAccountsFor) {
    Node* n = addNode();
    std::vector<float> got;
    n->scheduleOnce([&](float t) { got.push_back(t); }, 0.05f, "once");
    n->schedule([&](float t) { got.push_back(t); }, 0, "frame");
    frame(0.1f);
    // Stops the test here if a call is missing, as the next lines index the vector.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_FLOAT_EQ(got[0], 0.05f);
    EXPECT_FLOAT_EQ(got[1], 0.1f);
}

// The nodes enter the scene as a, b, c but are switched on as b, a, c, and the log follows the
// second order.
TEST_F(SchedulerTest, UpdatesRunInTheOrderSwitchedOn) {
    std::string log;
    Ticker* a = Ticker::create(&log, 'a');
    Ticker* b = Ticker::create(&log, 'b');
    Ticker* c = Ticker::create(&log, 'c');
    for (Node* n : {static_cast<Node*>(a), static_cast<Node*>(b), static_cast<Node*>(c)})
        scene()->addChild(n);
    b->scheduleUpdate();
    a->scheduleUpdate();
    c->scheduleUpdate();
    a->scheduleUpdate();  // already on: keeps its place
    frame();
    EXPECT_EQ(log, "bac");
    // Switching off gives up the place in the order, so a returns at the end and "bac" becomes
    // "bca".
    a->unscheduleUpdate();
    a->scheduleUpdate();
    log.clear();
    frame();
    EXPECT_EQ(log, "bca");
    EXPECT_EQ(scheduler().updateCount(), 3u);
}

// Both registrations happen in frame 1. The inner timer has no delay and still waits until frame
// 2.
TEST_F(SchedulerTest, WorkRegisteredDuringAFrameStartsNextFrame) {
    std::string log;
    Ticker* late = Ticker::create(&log, 'l');
    scene()->addChild(late);
    Node* n = addNode();
    int frameNo = 0;
    int innerFrame = 0;
    n->scheduleOnce(
        [&](float) {
            n->scheduleOnce([&](float) { innerFrame = frameNo; }, 0, "inner");
            late->scheduleUpdate();
        },
        0, "outer");
    for (frameNo = 1; frameNo <= 3; ++frameNo) frame();
    EXPECT_EQ(innerFrame, 2);
    EXPECT_EQ(log, "ll");  // frames 2 and 3
}

// An update switched on during a frame, by an update that runs before it in the same frame or by
// work done before the updates, waits for the next frame.
TEST_F(SchedulerTest, UpdateSwitchedOnDuringAFrameWaitsForTheNextFrame) {
    std::string log;
    Ticker* a = Ticker::create(&log, 'a');
    Ticker* b = Ticker::create(&log, 'b');
    Ticker* c = Ticker::create(&log, 'c');
    for (Node* n : {static_cast<Node*>(a), static_cast<Node*>(b), static_cast<Node*>(c)})
        scene()->addChild(n);
    a->scheduleUpdate();
    a->onUpdate = [&] {
        if (!scheduler().isUpdateScheduled(b)) b->scheduleUpdate();
    };
    frame();
    EXPECT_EQ(log, "a");
    log.clear();
    frame();
    EXPECT_EQ(log, "ab");

    // Separate from the director's scheduler, so that c can be registered after beginFrame and
    // before update.
    Scheduler s;
    log.clear();
    s.beginFrame();  // an action call-back of this frame switches c on
    s.scheduleUpdate(c);
    // Belongs to the frame that beginFrame opened, so c is still too new to run.
    s.update(kFrame);
    EXPECT_EQ(log, "");
    s.update(kFrame);
    EXPECT_EQ(log, "c");
}

TEST_F(SchedulerTest, RegisteredAfterBeginFrameWaitsForTheNextUpdate) {
    Scheduler s;
    Node* n = addNode();
    int fired = 0;
    s.beginFrame();  // as the director does before the actions of a frame
    // Interval, repeat and delay are all zero, so the timer would be due at once; only its
    // registration after beginFrame holds it back.
    s.schedule(
        n, [&](float) { ++fired; }, 0, 0, 0, "t");
    s.update(kFrame);
    EXPECT_EQ(fired, 0);
    s.update(kFrame);
    EXPECT_EQ(fired, 1);
}

// One node is paused inside the scene, the other is not in the scene at all; neither may run
// updates or gather timer time.
TEST_F(SchedulerTest, InactiveNodesStandStill) {
    std::string log;
    Ticker* paused = Ticker::create(&log, 'p');
    scene()->addChild(paused);
    Ticker* outside = Ticker::create(&log, 'o');  // never in the scene until later
    int firedPaused = 0, firedOutside = 0;
    for (Ticker* t : {paused, outside}) t->scheduleUpdate();
    paused->scheduleOnce([&](float) { ++firedPaused; }, 0.05f, "t");
    outside->scheduleOnce([&](float) { ++firedOutside; }, 0.05f, "t");
    paused->pause();
    // Ten frames are far more than the three that 0.05 s needs, so time gathered here would make
    // the timers fire right after the nodes become active.
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(log, "");
    EXPECT_EQ(firedPaused + firedOutside, 0);
    paused->resume();
    scene()->addChild(outside);
    frame();
    frame();
    EXPECT_EQ(firedPaused + firedOutside, 0);  // two frames counted, not twelve
    frame();
    EXPECT_EQ(firedPaused, 1);
    EXPECT_EQ(firedOutside, 1);
    // Three active frames, with p before o in each because its update was switched on first.
    EXPECT_EQ(log, "popopo");
}

// Covers a timer that removes itself and a later one in the same pass, and a one-shot timer that
// registers a new one under its own key while it is still being called.
TEST_F(SchedulerTest, RemovingWorkFromCallbacksIsSafe) {
    Node* n = addNode();
    int self = 0, later = 0, restarted = 0;
    n->schedule(
        [&](float) {
            ++self;
            n->unschedule("self");
            n->unschedule("later");
        },
        0, "self");
    n->schedule([&](float) { ++later; }, 0, "later");
    n->scheduleOnce(
        [&](float) {
            // Set up in frame 1, it fires three frames later, in frame 4. The ending of the old
            // timer must not take the new one with the same key along.
            if (++restarted == 1) n->scheduleOnce([&](float) { ++restarted; }, 0.05f, "again");
        },
        0, "again");
    for (int i = 0; i < 6; ++i) frame();
    EXPECT_EQ(self, 1);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(restarted, 2);
    EXPECT_EQ(scheduler().timerCount(), 0u);
}

TEST_F(SchedulerTest, RemovingNodesFromCallbacksIsSafe) {
    std::string log;
    Ticker* first = Ticker::create(&log, 'f');
    Ticker* second = Ticker::create(&log, 's');
    scene()->addChild(first);
    scene()->addChild(second);
    first->scheduleUpdate();
    second->scheduleUpdate();
    second->schedule([&](float) { log += 'T'; }, 0, "t");
    // The flag lives in the closure and lets the removal happen in the first frame only; by the
    // next frame `second` points to a destroyed node.
    first->onUpdate = [&, done = false]() mutable {
        if (!std::exchange(done, true)) second->removeFromParent();
    };
    Node* self = addNode();
    self->schedule([self](float) { self->removeFromParent(); }, 0, "bye");
    long before = eng::Ref::liveCount();
    frame();
    frame();
    // Neither 's' nor 'T' appears: the removal cancels the node's update and its timer in the same
    // frame, before either has run.
    EXPECT_EQ(log, "ff");
    // The one left is the update of `first`.
    EXPECT_EQ(scheduler().updateCount(), 1u);
    EXPECT_EQ(scheduler().timerCount(), 0u);
    EXPECT_EQ(eng::Ref::liveCount(), before - 2);  // both removed nodes are gone
}

TEST_F(SchedulerTest, UnscheduleAllCallbacksKeepsTheUpdate) {
    Node* n = addNode();
    n->scheduleUpdate();
    n->schedule([](float) {}, 1, "a");
    n->scheduleOnce([](float) {}, 1, "b");
    n->scheduleOnce([](float) {}, 2, "b");  // same key: replaces
    EXPECT_EQ(scheduler().timerCount(), 2u);
    // Drops the timers alone, whereas unscheduleAll below takes the update as well. No frame runs
    // in this test, so the counts change only through these calls.
    n->unscheduleAllCallbacks();
    EXPECT_EQ(scheduler().timerCount(), 0u);
    EXPECT_TRUE(scheduler().isUpdateScheduled(n));
    scheduler().unscheduleAll(n);
    EXPECT_FALSE(scheduler().isUpdateScheduled(n));
}

}  // namespace
