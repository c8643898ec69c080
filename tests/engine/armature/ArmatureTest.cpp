/*
 * Registers a small hand-written export, builds armatures from it and plays their movements frame
 * by frame. Each frame moves the current movement on, places the bones between their keys and
 * reports start, loop and completion to a call-back, which the fixture records in a list. Bone
 * poses are checked against values worked out by hand, and the event lists against what should
 * have been reported by then. The armature data and the sprite frames sit in global caches, so the
 * fixture fills them before a test and empties them after it.
 */
#include "engine/armature/Armature.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Sprite.h"
#include "tests/support/TestSupport.h"

namespace {

using eng::Armature;
using eng::ArmatureDataManager;
using eng::MovementEventType;

// Movements: 0 "walk" loops over 10 frames (body x 0 → 40 at frame 4 with display 1 → 100, arm
// turns 0 → 90); 1 "once" plays 10 frames and ends at (50, 20); 2 "still" holds x 200 and blends
// in over 10 frames; 3 "held" keeps x 0 until its last key.
constexpr const char* kExport = R"({
  "frameRate": 60,
  "armatures": [{
    "name": "t",
    "bones": [
      {"name": "body", "displays": ["t/a.png", "t/b.png"], "z": 1},
      {"name": "arm", "parent": "body", "displays": ["t/c.png"], "x": 10},
      {"name": "Layer5", "displays": ["t/c.png"], "display": -1, "z": 3}
    ],
    "movements": [
      {"name": "walk", "duration": 10, "loop": true, "bones": {
        "body": [{"frame": 0, "x": 0}, {"frame": 4, "x": 40, "display": 1}, {"frame": 10, "x": 100, "display": 1}],
        "arm": [{"frame": 0, "rotation": 0}, {"frame": 10, "rotation": 90}]
      }},
      {"name": "once", "duration": 10, "loop": false, "bones": {
        "body": [{"frame": 0, "x": 0, "y": 0}, {"frame": 10, "x": 50, "y": 20, "opacity": 55}]
      }},
      {"name": "still", "duration": 5, "loop": true, "blend": 10, "bones": {"body": [{"frame": 0, "x": 200}]}},
      {"name": "held", "duration": 10, "loop": false, "bones": {
        "body": [{"frame": 0, "x": 0, "tween": false}, {"frame": 10, "x": 100}]
      }}
    ]
  }]
})";

// Puts a blank square frame into the global cache under this name. The pixels do not matter,
// because the tests compare frames by pointer and draw nothing.
void addFrame(const std::string& name, int size) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    eng::RefPtr<eng::Texture> texture(eng::Texture::createWithSurface(s, name));
    eng::SpriteFrameCache::get().add(
        name, eng::SpriteFrame::create(texture.get(), eng::Rect(0, 0, float(size), float(size))));
}

class ArmatureTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ArmatureDataManager::get().clear();
        eng::SpriteFrameCache::get().clear();
        // The frames must be cached before the export is registered, since registration refuses a
        // display whose frame it cannot find.
        addFrame("t/a.png", 8);
        addFrame("t/b.png", 4);
        addFrame("t/c.png", 2);
        assets.write("t/t.ExportJson", kExport);
        ASSERT_TRUE(ArmatureDataManager::get().addArmatureExport("t/t.ExportJson"));
    }
    void TearDown() override {
        EngineTest::TearDown();
        ArmatureDataManager::get().clear();
        eng::SpriteFrameCache::get().clear();
    }

    // A new armature "t" in the scene, recording its movement events as "start:walk" and so on.
    Armature* add() {
        Armature* a = Armature::create("t");
        EXPECT_NE(a, nullptr);
        scene()->addChild(a);
        // The call-back writes to the fixture's list, so events of all armatures made here land in
        // one sequence. A test that sets its own call-back replaces this one.
        a->getAnimation()->setMovementEventCallFunc(
            [this](Armature*, MovementEventType type, const std::string& m) {
                const char* kind = type == MovementEventType::Start      ? "start"
                                   : type == MovementEventType::Complete ? "complete"
                                                                         : "loop";
                seen.push_back(std::string(kind) + ":" + m);
            });
        return a;
    }
    int count(const std::string& event) const {
        return static_cast<int>(std::count(seen.begin(), seen.end(), event));
    }

    std::vector<std::string> seen;
};

TEST_F(ArmatureTest, CreatesBonesAsSpritesAndExposesTheData) {
    EXPECT_EQ(Armature::create("nope"), nullptr);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("\"nope\""), std::string::npos);

    // This armature is not added to the scene: its bones, display nodes and data must be there
    // right after creation, before a frame has run.
    Armature* a = Armature::create("t");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->kind(), "Armature");
    EXPECT_EQ(a->getArmatureData()->name(), "t");
    EXPECT_EQ(a->getBone("tail"), nullptr);
    eng::Bone* body = a->getBone("body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->getName(), "body");
    auto* sprite = dynamic_cast<eng::Sprite*>(body->getDisplayRenderNode());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getSpriteFrame(), eng::SpriteFrameCache::get().find("t/a.png"));
    EXPECT_EQ(a->getBone("arm")->getPositionX(), 10);  // setup pose

    // Drawing order by bone z: arm (0), body (1), Layer5 (3).
    ASSERT_EQ(a->getChildren().size(), 3u);
    // The export lists body before arm. The arm has no "z" and counts as 0, so it comes first
    // among the children and is drawn beneath the body.
    EXPECT_EQ(a->getChildren()[0]->getName(), "arm");
    EXPECT_EQ(a->getChildren()[2]->getName(), "Layer5");
    // An overlay shown by no display still has its display node, for the game to show or hide.
    eng::Bone* overlay = a->getBone("Layer5");
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_NE(overlay->getDisplayRenderNode(), nullptr);

    body->changeDisplayWithIndex(1, false);
    // Changing the display swaps the frame on the same sprite, so a pointer to the display node
    // taken earlier stays good.
    EXPECT_EQ(sprite->getSpriteFrame(), eng::SpriteFrameCache::get().find("t/b.png"));
    body->changeDisplayWithIndex(7, false);  // out of range: ignored
    EXPECT_EQ(body->getDisplayIndex(), 1);
    // -1 is not out of range like 7: it means no display and hides the bone, while the display
    // node is kept.
    body->changeDisplayWithIndex(-1, false);
    EXPECT_FALSE(body->isVisible());
    EXPECT_EQ(body->getDisplayRenderNode(), sprite);

    // The data as the hero's overlay logic reads it.
    const eng::AnimationData* data = a->getAnimation()->getAnimationData();
    EXPECT_EQ(a->getAnimation()->getMovementCount(), 4);
    const std::string& first = data->movementNames().at(0);
    EXPECT_EQ(first, "walk");
    const eng::MovementData* walk = data->getMovement(first);
    // A bone that the movement has no keys for gives null, so callers have to check before reading
    // frames.
    EXPECT_EQ(walk->getMovementBoneData("Layer5"), nullptr);
    EXPECT_EQ(walk->getMovementBoneData("body")->frames().size(), 3u);

    nlohmann::ordered_json d;
    a->describe(d);
    EXPECT_EQ(d["armature"], "t");
    // Before anything is played the movement is described as an empty name.
    EXPECT_EQ(d["movement"], "");
}

TEST_F(ArmatureTest, InterpolatesBetweenKeysAndSwitchesDisplaysAtKeys) {
    Armature* a = add();
    a->getAnimation()->playWithIndex(0);
    eng::Bone* body = a->getBone("body");
    eng::Bone* arm = a->getBone("arm");
    const eng::SpriteFrame* second = eng::SpriteFrameCache::get().find("t/b.png");
    auto frameOf = [&] { return static_cast<eng::Sprite*>(body->getDisplayRenderNode())->getSpriteFrame(); };
    frames(2);
    // Two of the four frames towards x 40 give 20. The arm turns 90 degrees over ten frames, so it
    // stands at 18.
    EXPECT_FLOAT_EQ(body->getPositionX(), 20);
    EXPECT_FLOAT_EQ(arm->getRotation(), 18);
    EXPECT_EQ(arm->getPositionX(), 10);  // no key for x: the setup value
    frames(1);
    // The display does not blend: at frame 3 the first one still shows, and the second appears at
    // the key on frame 4.
    EXPECT_NE(frameOf(), second);
    frames(1);
    EXPECT_FLOAT_EQ(body->getPositionX(), 40);
    EXPECT_EQ(frameOf(), second);
    frames(3);
    // Frame 7 is three of the six frames from 40 to 100: 40 + 60 * 3 / 6 = 70.
    EXPECT_FLOAT_EQ(body->getPositionX(), 70);
    nlohmann::ordered_json d;
    a->describe(d);
    EXPECT_EQ(d["movement"], "walk");

    // The jump poses the bones for frame 5, 40 + 60 / 6 = 50, and the next three frames must not
    // move them.
    a->getAnimation()->gotoAndPause(5);
    frames(3);
    EXPECT_FLOAT_EQ(body->getPositionX(), 50);
    a->getAnimation()->resume();

    // An untweened key holds until the next one.
    a->getAnimation()->playWithIndex(3);
    frames(9);
    EXPECT_FLOAT_EQ(body->getPositionX(), 0);
    frames(1);
    EXPECT_FLOAT_EQ(body->getPositionX(), 100);
}

TEST_F(ArmatureTest, LoopingMovementReportsEachWrap) {
    Armature* a = add();
    a->getAnimation()->playWithIndex(0);
    // Ten frames to a pass: 35 frames make three wraps and stop at frame 5 of the next, where x is
    // 50.
    frames(35);
    EXPECT_EQ(count("start:walk"), 1);
    EXPECT_EQ(count("loop:walk"), 3);
    EXPECT_EQ(count("complete:walk"), 0);
    EXPECT_TRUE(a->getAnimation()->isPlaying());
    EXPECT_FLOAT_EQ(a->getBone("body")->getPositionX(), 50);  // frame 5 of the fourth loop

    // Twice the speed: the next wrap comes after 2.5 frames.
    a->getAnimation()->setSpeedScale(2);
    // Five frames of the movement are left and each frame now covers two, so the third one crosses
    // the end.
    frames(3);
    EXPECT_EQ(count("loop:walk"), 4);
}

TEST_F(ArmatureTest, NonLoopingMovementCompletesOnceAndHoldsItsLastPose) {
    Armature* a = add();
    a->getAnimation()->playWithIndex(1);
    frames(9);
    EXPECT_EQ(count("complete:once"), 0);
    // 30 frames in all, three times the length of the movement: completion is reported once and
    // the last pose holds.
    frames(21);
    EXPECT_EQ(seen, (std::vector<std::string>{"start:once", "complete:once"}));
    EXPECT_TRUE(a->getAnimation()->isComplete());
    EXPECT_FALSE(a->getAnimation()->isPlaying());
    eng::Bone* body = a->getBone("body");
    EXPECT_FLOAT_EQ(body->getPositionX(), 50);
    EXPECT_FLOAT_EQ(body->getPositionY(), 20);
    // The first key gives no opacity and starts from full, while the last key sets 55.
    EXPECT_EQ(body->getOpacity(), 55);

    // Playing it again starts over.
    a->getAnimation()->play("once");
    EXPECT_FALSE(a->getAnimation()->isComplete());
    frames(10);
    // The list still holds the first completion, so 2 means one more, not two.
    EXPECT_EQ(count("complete:once"), 2);
}

TEST_F(ArmatureTest, BlendFadesFromThePoseOnScreen) {
    Armature* a = add();
    eng::Bone* body = a->getBone("body");
    a->getAnimation()->playWithIndex(1);
    frames(10);
    ASSERT_FLOAT_EQ(body->getPositionX(), 50);
    a->getAnimation()->playWithIndex(2);  // blend 10
    // No frame has run since the call, so playing a blended movement must not make the pose jump.
    EXPECT_FLOAT_EQ(body->getPositionX(), 50);
    frames(5);
    // Halfway through the blend every value is halfway: x from 50 to 200, y from 20 to 0, opacity
    // from 55 to 255. Opacity is a whole number, so it may be off by one.
    EXPECT_FLOAT_EQ(body->getPositionX(), 125);
    EXPECT_FLOAT_EQ(body->getPositionY(), 10);
    EXPECT_NEAR(body->getOpacity(), 155, 1);
    frames(5);
    // "still" is only 5 frames long and wraps during the blend of 10, which must carry on across
    // the wrap.
    EXPECT_FLOAT_EQ(body->getPositionX(), 200);
    EXPECT_FLOAT_EQ(body->getPositionY(), 0);
    EXPECT_EQ(a->getAnimation()->getCurrentMovementIndex(), 2);
}

TEST_F(ArmatureTest, StandsStillWhilePausedOrOffTheScene) {
    Armature* a = add();
    eng::Bone* body = a->getBone("body");
    a->getAnimation()->playWithIndex(0);
    frames(2);
    // Pausing the node and pausing its animation are separate switches, and each has to stop the
    // movement by itself. The three frames that do run bring x to 30.
    a->pause();
    frames(5);
    EXPECT_FLOAT_EQ(body->getPositionX(), 20);
    a->resume();
    a->getAnimation()->pause();
    frames(5);
    EXPECT_FLOAT_EQ(body->getPositionX(), 20);
    a->getAnimation()->resume();
    frames(1);
    EXPECT_FLOAT_EQ(body->getPositionX(), 30);

    // Removing the armature drops the parent's reference, so this one keeps it and the `body`
    // pointer alive while it is out of the scene.
    eng::RefPtr<Armature> keep(a);
    a->removeFromParent();
    frames(3);
    EXPECT_FLOAT_EQ(body->getPositionX(), 30);
    scene()->addChild(a);
    frames(1);
    // The movement goes on with its fourth frame. The three frames spent outside the scene are not
    // caught up.
    EXPECT_FLOAT_EQ(body->getPositionX(), 40);
}

TEST_F(ArmatureTest, CallBackMayRemoveTheArmatureOrPlayAnotherMovement) {
    const long before = eng::Ref::liveCount();
    {
        Armature* a = add();
        // Replaces the recorder set by add(), so the list holds nothing but the "removed" written
        // here.
        a->getAnimation()->setMovementEventCallFunc(
            [this](Armature* self, MovementEventType type, const std::string&) {
                if (type != MovementEventType::Complete) return;
                seen.push_back("removed");
                // The call comes from within the armature's own update, so the object has to last
                // until that update has returned.
                self->removeFromParent();  // drops the last reference
            });
        a->getAnimation()->playWithIndex(1);
    }
    frames(20);
    EXPECT_EQ(seen, (std::vector<std::string>{"removed"}));
    EXPECT_EQ(scene()->getChildrenCount(), 0u);
    // Back to the count from before: the armature, its bones and its display nodes have all been
    // released.
    EXPECT_EQ(eng::Ref::liveCount(), before);

    // Play another movement from a loop completion: the old one reports nothing more.
    Armature* b = add();
    b->getAnimation()->playWithIndex(0);
    auto record = [this](Armature* self, MovementEventType type, const std::string& m) {
        seen.push_back(m);
        if (type == MovementEventType::LoopComplete) self->getAnimation()->playWithIndex(1);
    };
    b->getAnimation()->setMovementEventCallFunc(record);
    // Empties the list of the first half. The start of "walk" is not lost, because it is reported
    // when the next frame runs and not by playWithIndex.
    seen.clear();
    // Ten frames of "walk", then ten of "once", and twenty more in which nothing further may be
    // reported.
    frames(40);
    EXPECT_EQ(seen,
              (std::vector<std::string>{"walk", "walk", "once", "once"}));  // start, loop, start, complete
    // The data stays with the node when the cache forgets it.
    ArmatureDataManager::get().clear();
    // Playing must still work after the manager has dropped its copy, as the armature holds on to
    // its own data.
    b->getAnimation()->playWithIndex(0);
    frames(10);
    EXPECT_EQ(b->getArmatureData()->name(), "t");
}

TEST_F(ArmatureTest, RegistrationIsIdempotentAndChecked) {
    auto& m = ArmatureDataManager::get();
    // The same path a second time succeeds without reading as a clash, unlike the copy below,
    // which has another path but the same armature name.
    EXPECT_TRUE(m.addArmatureExport("t/t.ExportJson"));
    EXPECT_TRUE(problems.empty());
    // Another export that takes the same armature name.
    assets.write("t/copy.ExportJson", kExport);
    EXPECT_FALSE(m.addArmatureExport("t/copy.ExportJson"));
    // A display missing from the atlas.
    std::string other = kExport;
    // The lengths 11 and 7 are those of the texts being replaced. Only the first "t/c.png", the
    // arm's, is changed, and one missing display is enough to refuse the export.
    other.replace(other.find("\"name\": \"t\""), 11, "\"name\": \"u\"");
    other.replace(other.find("t/c.png"), 7, "t/x.png");
    assets.write("t/u.ExportJson", other);
    EXPECT_FALSE(m.addArmatureExport("t/u.ExportJson", "t/u.plist"));
    // A refused export leaves nothing behind, not even the armature's name.
    EXPECT_EQ(m.getArmatureData("u"), nullptr);
    EXPECT_FALSE(m.addArmatureExport("t/none.ExportJson"));
    // One line for each refusal, in the order of the calls, so the index tells which call wrote
    // it.
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_NE(problems[0].find("already registered by t/t.ExportJson"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("\"t/x.png\" is not in t/u.plist"), std::string::npos) << problems[1];
    EXPECT_NE(problems[2].find("t/none.ExportJson"), std::string::npos) << problems[2];
}

}  // namespace
