/*
 * Runs actions on nodes of a live scene and checks where each one leaves its node, and after how
 * many frames. Most tests hand an action to a node and drive the director's main loop with a fixed
 * time step, while a few call startWithTarget and step by hand to see how much time a step uses.
 * The expected numbers rest on that time accounting: what one part of a sequence or repeat leaves
 * over goes to the next. Later tests change the set of running actions from inside a call-back, by
 * stopping, removing or adding, and check what still runs.
 */
#include "engine/actions/Action.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/actions/ActionManager.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace eng;

// At this step 0.1 s takes 6 frames and 0.5 s takes 30, which is where most frame counts below
// come from.
constexpr float kFrame = 1.0f / 60.0f;

class ActionTest : public test::EngineTest {
protected:
    ActionManager& actions() { return Director::get().actionManager(); }
    // The node goes straight into the scene because actions advance only on active nodes.
    Node* addNode(Vec2 at = {}) {
        Node* n = Node::create();
        n->setPosition(at);
        scene()->addChild(n);
        return n;
    }
    void frame(float dt = kFrame) { Director::get().mainLoop(dt); }
    // Runs frames until the node has no actions; returns how many it took (or -1 past `limit`).
    int framesUntilDone(Node* n, float dt, int limit = 1000) {
        // The count is taken after the step, so an action that ends in the first frame gives 1,
        // not 0.
        for (int i = 1; i <= limit; ++i) {
            frame(dt);
            if (n->getNumberOfRunningActions() == 0) return i;
        }
        return -1;
    }
};

// `make` is a function so that each action is created inside the running test and not while the
// static table is being built.
struct TimedCase {
    const char* name;
    std::function<Action*()> make;
    float dt;
    // Counted from 1: the first frame whose total time reaches the duration. "fade to" lasts 0.1 s
    // at 0.03 s a frame, so it stands at 0.09 after three frames and ends in the fourth.
    int doneFrame;
    Vec2 position;  // from (10, 20), scale 1, opacity 255, rotation 0
    float scale;
    int opacity;
    float rotation;
};

const TimedCase kTimedCases[] = {
    {"move by",
     [] {
         return MoveBy::create(0.5f, {30, -60});
     },
     kFrame,
     30,
     {40, -40},
     1,
     255,
     0},
    {"move to",
     [] {
         return MoveTo::create(0.5f, {100, 0});
     },
     kFrame,
     30,
     {100, 0},
     1,
     255,
     0},
    {"zero duration on the first step",
     [] {
         // With no duration there is no fraction of time to work out: the whole offset has to
         // arrive in the first step.
         return MoveBy::create(0, {5, 5});
     },
     kFrame,
     1,
     {15, 25},
     1,
     255,
     0},
    {"a long frame never overshoots",
     [] {
         // A frame of 2 s is four times the duration. Without a limit the node would land at 10 +
         // 4 * 30 = 130 instead of 40.
         return MoveBy::create(0.5f, {30, 0});
     },
     2.0f,
     1,
     {40, 20},
     1,
     255,
     0},
    {"scale to", [] { return ScaleTo::create(0.25f, 3); }, kFrame, 15, {10, 20}, 3, 255, 0},
    {"fade out", [] { return FadeOut::create(1.0f); }, kFrame, 60, {10, 20}, 1, 0, 0},
    {"fade to", [] { return FadeTo::create(0.1f, 128); }, 0.03f, 4, {10, 20}, 1, 128, 0},
    {"rotate by", [] { return RotateBy::create(0.2f, 90); }, kFrame, 12, {10, 20}, 1, 255, 90},
    {"delay changes nothing", [] { return DelayTime::create(0.1f); }, kFrame, 6, {10, 20}, 1, 255, 0},
    {"sequence of both",
     [] {
         // The move fills the first 15 frames and the scale the next 15, so the durations add up
         // to 30 frames.
         return Sequence::create({MoveBy::create(0.25f, {10, 0}), ScaleTo::create(0.25f, 2)});
     },
     kFrame,
     30,
     {20, 20},
     2,
     255,
     0},
    {"spawn ends with its longest",
     [] {
         // The fade is over after 15 frames and must hold opacity 0 while the move goes on to
         // frame 30.
         return Spawn::create({MoveBy::create(0.5f, {10, 0}), FadeOut::create(0.25f)});
     },
     kFrame,
     30,
     {20, 20},
     1,
     0,
     0},
};

TEST_F(ActionTest, TimedActionsEndExactlyOnTheirEndValue) {
    for (const TimedCase& c : kTimedCases) {
        SCOPED_TRACE(c.name);
        Node* n = addNode({10, 20});
        n->runAction(c.make());
        EXPECT_EQ(framesUntilDone(n, c.dt), c.doneFrame);
        // Exact comparison on purpose: the last step has to give the end value itself, not a sum
        // of rounded steps close to it.
        EXPECT_EQ(n->getPosition(), c.position);
        EXPECT_EQ(n->getScaleX(), c.scale);
        EXPECT_EQ(n->getScaleY(), c.scale);
        EXPECT_EQ(n->getOpacity(), c.opacity);
        EXPECT_EQ(n->getRotation(), c.rotation);
        n->removeFromParent();
    }
}

TEST_F(ActionTest, StepReturnsTheTimeUsedAndSequencesPassTheRestOn) {
    Node* n = addNode();
    // No manager runs this action, so the RefPtr keeps it alive while the test steps it by hand.
    RefPtr<Action> delay = DelayTime::create(0.1f);
    delay->startWithTarget(n);
    // Only 0.1 of the 0.15 s is used. The return value lets a sequence hand the other 0.05 s to
    // its next action.
    EXPECT_FLOAT_EQ(delay->step(0.15f), 0.1f);
    EXPECT_TRUE(delay->isDone());

    RefPtr<Action> seq = Sequence::create({MoveBy::create(0.1f, {10, 0}), MoveBy::create(0.1f, {0, 10})});
    seq->startWithTarget(n);
    // The first move takes 0.1 s and the second gets the remaining 0.05 s, half its length, so y
    // is 5 in the same step.
    EXPECT_FLOAT_EQ(seq->step(0.15f), 0.15f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 10);
    EXPECT_FLOAT_EQ(n->getPositionY(), 5);
    // 0.15 of 0.2 s is already spent, so only 0.05 of this 1 s can be used.
    EXPECT_FLOAT_EQ(seq->step(1.0f), 0.05f);
    EXPECT_TRUE(seq->isDone());
    EXPECT_EQ(n->getPosition(), Vec2(10, 10));
    EXPECT_FLOAT_EQ(seq->duration(), 0.2f);
}

TEST_F(ActionTest, MovesAddUpWithOtherPositionChanges) {
    Node* n = addNode();
    n->runAction(MoveBy::create(0.5f, {0, 30}));
    n->runAction(MoveBy::create(0.25f, {0, 10}));
    n->schedule([n](float) { n->setPositionY(n->getPositionY() + 1); }, 0, "climb");
    for (int i = 0; i < 30; ++i) frame();
    // 30 and 10 from the two moves plus 1 from the timer in each of 30 frames. A move that wrote
    // absolute positions would wipe out the others' share.
    EXPECT_FLOAT_EQ(n->getPositionY(), 70);
}

// A leg chained from the call-back at the end of the last one, while the node climbs every frame
// after the actions: each leg's move starts where the last one ended, so no frame of climb is taken
// into (and lost to) the next leg's move.
TEST_F(ActionTest, AMoveChainedFromACallbackAddsUpWithTheClimbOfEveryFrame) {
    Node* n = addNode();
    int legs = 0;
    // The function and the counter are captured by reference, so both must outlive the chain. The
    // fifth call returns without a new action, which ends it after four legs.
    std::function<void()> leg = [&] {
        if (++legs > 4) return;
        n->runAction(
            Sequence::create({MoveTo::create(0.1f, {legs % 2 ? 100.0f : 0.0f, n->getPositionY() + 10}),
                              CallFunc::create([&] { leg(); })}));
    };
    leg();
    n->schedule([n](float) { n->setPositionY(n->getPositionY() + 1); }, 0, "climb");
    for (int k = 1; k <= 4; ++k) {
        for (int i = 0; i < 6; ++i) frame();
        SCOPED_TRACE(k);
        EXPECT_FLOAT_EQ(n->getPositionX(), k % 2 ? 100 : 0);
        // The first leg ends at y 15, before that frame's climb, so the next target is 25. A delta
        // taken one frame later, from 16, would be 9 instead of 10 and the second check would read
        // 31.
        EXPECT_FLOAT_EQ(n->getPositionY(), 16 * k);  // 10 from the move, 6 from the climb
    }
    // A sequence run again (as a repeat does) starts its first action again, from where it is.
    n->unschedule("climb");
    RefPtr<Action> seq = Sequence::create({MoveTo::create(0.1f, {0, 0}), MoveBy::create(0.1f, {5, 0})});
    seq->startWithTarget(n);
    n->setPosition(50, 50);
    // The node was at (0, 64) at the first start. The second start must take a new delta of (-50,
    // -50), half of which gives (25, 25); the old delta would lead to (50, 18).
    seq->startWithTarget(n);
    EXPECT_FLOAT_EQ(seq->step(0.05f), 0.05f);
    EXPECT_EQ(n->getPosition(), Vec2(25, 25));
}

TEST_F(ActionTest, MoveToTakesItsDeltaWhenItStarts) {
    Node* n = addNode();
    n->runAction(Sequence::create({DelayTime::create(0.1f), MoveTo::create(0.1f, {100, 0})}));
    frame();
    n->setPosition(50, 0);  // during the delay: the move starts from here
    // Nine frames so far: six of delay and three of the six of the move, so x is halfway from 50
    // to 100.
    for (int i = 0; i < 8; ++i) frame();
    EXPECT_FLOAT_EQ(n->getPositionX(), 75);
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(n->getPosition(), Vec2(100, 0));
}

TEST_F(ActionTest, InstantsRunInOrderOnTheirFirstStep) {
    Node* n = addNode();
    std::string log;
    n->runAction(
        Sequence::create({CallFunc::create([&] { log += 'a'; }), Hide::create(),
                          CallFunc::create([&] { log += n->isVisible() ? 'v' : 'h'; }), Show::create(),
                          MoveBy::create(0, {1, 0}), CallFunc::create([&] { log += 'b'; })}));
    EXPECT_EQ(log, "");  // nothing before the first frame
    frame();
    // Instants and the move of no duration use up no time, so one frame runs the whole sequence.
    // The 'h' shows that Hide had taken effect before the second call-back and Show had not.
    EXPECT_EQ(log, "ahb");
    EXPECT_TRUE(n->isVisible());
    EXPECT_EQ(n->getPositionX(), 1);
    EXPECT_EQ(actions().totalActions(), 0u);
}

TEST_F(ActionTest, RemoveSelfCleansUpAndEndsTheSequence) {
    Node* n = addNode();
    std::string log;
    n->runAction(Sequence::create({DelayTime::create(0.05f), CallFunc::create([&] { log += 'a'; }),
                                   RemoveSelf::create(), CallFunc::create([&] { log += 'b'; })}));
    n->runAction(MoveBy::create(10, {100, 0}));
    n->scheduleOnce([&](float) { log += 't'; }, 1, "later");
    long before = Ref::liveCount();
    // 90 frames are 1.5 s, past the 1 s timer, so a timer that outlived its node would have logged
    // 't'. The 'b' after the removal must not run either.
    for (int i = 0; i < 90; ++i) frame();
    EXPECT_EQ(log, "a");
    EXPECT_EQ(scene()->getChildrenCount(), 0u);
    EXPECT_EQ(actions().totalActions(), 0u);
    EXPECT_EQ(Director::get().scheduler().timerCount(), 0u);
    EXPECT_LT(Ref::liveCount(), before);  // the node and its actions are gone
}

TEST_F(ActionTest, RepeatForeverRestartsAndKeepsLeftOverTime) {
    Node* n = addNode();
    n->runAction(RepeatForever::create(MoveBy::create(0.1f, {1, 0})));
    // 0.35 s holds three full passes of 0.1 s and half of a fourth, and all of them must happen
    // within this one frame.
    frame(0.35f);
    EXPECT_NEAR(n->getPositionX(), 3.5f, 1e-4f);
    for (int i = 0; i < 6; ++i) frame(0.1f);
    EXPECT_NEAR(n->getPositionX(), 9.5f, 1e-4f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
}

TEST_F(ActionTest, StoppingARepeatFromItsOwnCallbackEndsItThere) {
    Node* n = addNode();
    std::string log;
    n->runAction(RepeatForever::create(Sequence::create(
        {CallFunc::create([&] { log += 'a'; }), CallFunc::create([&] { n->stopAllActions(); }),
         CallFunc::create([&] { log += 'b'; }), MoveBy::create(0.1f, {10, 0})})));
    // Nothing in this repeat takes time, so the removal of its own node is what has to end it.
    Node* gone = addNode();
    gone->runAction(RepeatForever::create(
        Sequence::create({RemoveSelf::create(), CallFunc::create([&] { log += 'r'; })})));
    frame();
    // The second frame shows that a stopped repeat does not start again.
    frame();
    EXPECT_EQ(log, "a");
    EXPECT_EQ(n->getPositionX(), 0);
    EXPECT_EQ(actions().totalActions(), 0u);
}

TEST_F(ActionTest, ActionsRunOnlyWhileTheNodeIsActive) {
    Node* n = Node::create();
    n->runAction(MoveBy::create(0.1f, {10, 0}));  // not yet in the scene
    frame();
    n->setPosition(5, 0);  // the move starts from where the node is when it first runs
    scene()->addChild(n);
    // Three of the six frames: half of the 10 points on top of the start at 5.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_FLOAT_EQ(n->getPositionX(), 10);
    n->pause();
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_FLOAT_EQ(n->getPositionX(), 10);
    n->resume();
    // The ten paused frames used none of the action's time, so the three frames left finish the
    // move at 15.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(n->getPositionX(), 15);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, StoppingFromACallbackIsSafe) {
    Node* n = addNode();
    Node* other = addNode();
    int moved = 0;
    Action* tagged = n->runAction(MoveBy::create(1, {10, 0}));
    tagged->setTag(7);
    EXPECT_EQ(n->getActionByTag(7), tagged);
    // This runs while the manager is stepping actions, and it takes away its own action, the
    // tagged one, and the node whose action would come later in the frame.
    n->runAction(CallFunc::create([&] {
        n->stopAllActions();
        other->removeFromParent();
        n->runAction(CallFunc::create([&] { ++moved; }));  // takes its first step next frame
        EXPECT_EQ(moved, 0);
    }));
    other->runAction(CallFunc::create([&] { moved += 100; }));
    frame();
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(n->getActionByTag(7), nullptr);
    frame();
    // 1 and not 101: the removed node's call-back did not run, and the action added from the
    // call-back ran once.
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(actions().totalActions(), 0u);

    n->runAction(DelayTime::create(1))->setTag(3);
    n->runAction(DelayTime::create(1))->setTag(3);
    n->stopActionByTag(3);
    // One call stops one action, even when two share the tag.
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
}

}  // namespace
