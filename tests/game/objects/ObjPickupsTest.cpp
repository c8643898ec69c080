/*
 * Checks pickups and obstacles one object at a time: which armature, contact box and movement a
 * class id selects, and what setState does to the physics body, the sound and the visibility. Each
 * test creates objects, adds them to the fixture's scene and reads their state back, advancing
 * time with frames where a movement has to finish. Expected movement indices and lengths come from
 * the exports the fixture composes, so the two must be changed together.
 */
#include <gtest/gtest.h>

#include "engine/armature/Armature.h"
#include "engine/physics/PhysicsBody.h"
#include "game/objects/ObjBarrier.h"
#include "game/objects/ObjFruit.h"
#include "game/objects/ObjIds.h"
#include "tests/game/objects/ObjectsFixture.h"

namespace {

using PickupsTest = objtest::ObjectsTest;

int movement(eng::Armature* a) {
    return a->getAnimation()->getCurrentMovementIndex();
}

TEST_F(PickupsTest, FruitClassesPickTheirArmatureAndBox) {
    struct Case {
        int classId;
        const char* armature;
        // Side of the expected square box. The fixture's only fruit picture is 4 by 4, so 20 and
        // 50 cannot come from the picture.
        float box;
    } cases[] = {{0, "dj0", 20}, {1, "dj1", 50}, {3, "dj3", 50},
                 {6, "dj6", 50}, {9, "dj4", 50}, {-1, "dj4", 50}};
    // Ids 9 and -1 have no export of their own: they fall back to "dj4", yet getClassId still
    // returns the id that was passed in.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classId);
        ObjFruit* f = ObjFruit::create(c.classId);
        ASSERT_NE(f, nullptr);
        scene()->addChild(f, 0, NodeTag::kFruit);
        EXPECT_EQ(f->getClassId(), c.classId);
        EXPECT_EQ(f->getState(), 0);
        EXPECT_EQ(f->getContentSize(), eng::Size(0, 0));
        ASSERT_NE(f->getArmature(), nullptr);
        EXPECT_EQ(f->getArmature()->getArmatureData()->name(), c.armature);
        EXPECT_EQ(f->getArmature()->getPosition(), eng::Vec2(0, 0));
        EXPECT_EQ(movement(f->getArmature()), 0);
        eng::PhysicsBody* b = eng::PhysicsBody::of(f);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getShape(), eng::PhysicsBody::Shape::Box);
        EXPECT_EQ(b->getBoxSize(), eng::Size(c.box, c.box));
        EXPECT_TRUE(b->isDynamic());
        EXPECT_EQ(b->getCategoryBitmask(), 1u);
        // Mask 0 shares no bit with any category, while contact mask 1 matches category 1: touches
        // are to be noticed without pushing.
        EXPECT_EQ(b->getCollisionBitmask(), 0u);
        EXPECT_EQ(b->getContactTestBitmask(), 1u);
        EXPECT_TRUE(b->isInWorld());
    }
    EXPECT_TRUE(problems.empty());
}

TEST_F(PickupsTest, BarrierClassesPickTheirImageAndMovements) {
    struct Case {
        int classId;
        eng::Size size;  // of the stand-in image
        // All classes share one armature, with idle at 2c and smashed at 2c + 1: class 3 idles at
        // 6 and is smashed at 7.
        int idle;
    } cases[] = {{0, {40, 20}, 0}, {1, {40, 20}, 2}, {3, {60, 30}, 6}, {4, {80, 40}, 8}, {5, {80, 40}, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classId);
        ObjBarrier* o = ObjBarrier::create(c.classId);
        ASSERT_NE(o, nullptr);
        scene()->addChild(o, 0, NodeTag::kBarrier);
        EXPECT_EQ(o->getClassId(), c.classId);
        EXPECT_EQ(o->getContentSize(), c.size);
        // The armature sits in the middle of the image, so a 40 by 20 obstacle has it at (20, 10).
        EXPECT_EQ(o->getArmature()->getPosition(), eng::Vec2(c.size.width / 2, c.size.height / 2));
        EXPECT_EQ(movement(o->getArmature()), c.idle);
        eng::PhysicsBody* b = eng::PhysicsBody::of(o);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getBoxSize(), c.size);
        EXPECT_FALSE(b->isDynamic());
        EXPECT_EQ(b->getCollisionBitmask(), 0u);
        EXPECT_EQ(b->getContactTestBitmask(), 1u);
        o->setState(CourseObjState::kDestroyed);
        EXPECT_EQ(movement(o->getArmature()), c.idle + 1);
    }
    EXPECT_EQ(ObjBarrier::imageName(3), "zhudang/zd23.png");
    // Class 8 lies past the last obstacle class and gets the same image as classes 4 and 5.
    EXPECT_EQ(ObjBarrier::imageName(8), "zhudang/zd45.png");
    EXPECT_TRUE(problems.empty());
}

// Destroying: the sound, out of the physics world at once, the destruction movement, hidden when
// it completes (never when it loops), still in the scene graph.
TEST_F(PickupsTest, DestroyedObjectsLeaveTheWorldAndHideWhenTheirMovementCompletes) {
    struct Case {
        const char* what;
        eng::Sprite* node;
        const char* sound;
        bool hides;
    };
    // Fruit 6 and barrier 5 are the classes whose destruction movement loops in the fixture, so it
    // never completes and they must stay visible.
    ObjFruit* fruit = ObjFruit::create(2);
    ObjFruit* loopingFruit = ObjFruit::create(6);
    ObjBarrier* barrier = ObjBarrier::create(2);
    ObjBarrier* loopingBarrier = ObjBarrier::create(5);
    Case cases[] = {{"fruit", fruit, "music/fruit.mp3", true},
                    {"looping fruit", loopingFruit, "music/fruit.mp3", false},
                    {"barrier", barrier, "music/hit_shikuai.mp3", true},
                    {"looping barrier", loopingBarrier, "music/hit_shikuai.mp3", false}};
    for (const Case& c : cases) scene()->addChild(c.node);
    frames(20);  // idle movements loop, nothing hides
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.node->isVisible());
        // Cleared for each object, so that sounds() holds just the one this object plays.
        trace.clear();
        // Exactly one of the two casts succeeds for a node; the other yields null and is skipped.
        if (auto* f = dynamic_cast<ObjFruit*>(c.node)) f->setState(CourseObjState::kDestroyed);
        if (auto* o = dynamic_cast<ObjBarrier*>(c.node)) o->setState(CourseObjState::kDestroyed);
        // Checked before any frame runs, so a destroyed object cannot be hit again in the same
        // step.
        EXPECT_EQ(eng::PhysicsBody::of(c.node), nullptr);
        EXPECT_EQ(sounds(), std::vector<std::string>{c.sound});
    }
    EXPECT_EQ(fruit->getState(), 1);
    EXPECT_EQ(movement(fruit->getArmature()), 1);
    frames(6);  // halfway through the 12-frame destruction
    for (const Case& c : cases) EXPECT_TRUE(c.node->isVisible()) << c.what;
    // With the 6 before, 36 frames have passed: three rounds of a 12-frame loop, and well past the
    // end of a movement that plays once.
    frames(30);
    for (const Case& c : cases) {
        EXPECT_EQ(c.node->isVisible(), !c.hides) << c.what;
        EXPECT_EQ(c.node->getParent(), scene()) << c.what;
        EXPECT_EQ(eng::PhysicsBody::of(c.node), nullptr) << c.what;
    }
}

TEST_F(PickupsTest, OtherStatesAreStoredWithoutAction) {
    ObjFruit* f = ObjFruit::create(1);
    scene()->addChild(f);
    // 3 is not the destroyed state, so the number is kept while movement and body stay as they
    // were.
    f->setState(3);
    EXPECT_EQ(f->getState(), 3);
    EXPECT_EQ(movement(f->getArmature()), 0);
    EXPECT_TRUE(eng::PhysicsBody::of(f)->isInWorld());
    f->setClassId(4);
    EXPECT_EQ(f->getClassId(), 4);
}

}  // namespace
