#include "game/objects/ObjHero.h"
#include "game/objects/ObjIds.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/armature/Armature.h"
#include "engine/armature/Bone.h"
#include "engine/director/Director.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContactListener.h"
#include "game/objects/ObjBarrier.h"
#include "game/objects/ObjFruit.h"
#include "tests/game/objects/ObjectsFixture.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

class HeroTest : public objtest::ObjectsTest {
protected:
    // A hero at (50, 400) in the scene. With `climbing` its per-frame step runs every frame after
    // the actions, as the run controller calls it.
    ObjHero* addHero(bool climbing = false) {
        ObjHero* h = ObjHero::create();
        EXPECT_NE(h, nullptr);
        h->setPosition(50, 400);
        scene()->addChild(h, 2, NodeTag::kHero);
        if (climbing) h->scheduleUpdate();
        return h;
    }
    static void touch(ObjHero* h) { EXPECT_TRUE(h->onTouchBegan(nullptr, nullptr)); }
    static int movement(ObjHero* h) { return h->getArmature()->getAnimation()->getCurrentMovementIndex(); }
    static eng::PhysicsBody* body(ObjHero* h) { return eng::PhysicsBody::of(h); }
    static bool overlayShown(ObjHero* h, const char* bone) {
        return h->getArmature()->getBone(bone)->getDisplayRenderNode()->isVisible();
    }
};

TEST_F(HeroTest, StartsOnTheLeftWallWithItsBodyAndALandingSound) {
    ObjHero* h = addHero();
    EXPECT_EQ(h->getState(), HeroState::kLeft);
    EXPECT_EQ(h->getPositionX(), 50);
    EXPECT_EQ(h->getSpeed(), 8);
    EXPECT_EQ(h->getCurSpeed(), 8);
    EXPECT_EQ(h->getLimitCount(), 0);
    EXPECT_EQ(h->getCircleDir(), 0);
    EXPECT_FALSE(h->getIsWuDi());
    EXPECT_EQ(h->getWuDiTime(), 0);
    EXPECT_EQ(h->getScale(), 0.5f);
    EXPECT_EQ(movement(h), 0);
    EXPECT_EQ(h->getArmature()->getScaleX(), 1);
    EXPECT_EQ(h->getEyeY(), 100);

    eng::PhysicsBody* b = body(h);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getShape(), eng::PhysicsBody::Shape::Circle);
    EXPECT_EQ(b->getRadius(), 25);
    EXPECT_EQ(b->getMaterial().density, 0);
    EXPECT_EQ(b->getMaterial().restitution, 0.5f);
    EXPECT_EQ(b->getMaterial().friction, 0.5f);
    EXPECT_TRUE(b->isDynamic());
    EXPECT_FALSE(b->isGravityEnabled());
    EXPECT_FALSE(b->isRotationEnabled());
    EXPECT_EQ(b->getGroup(), -1);
    EXPECT_EQ(b->getCategoryBitmask(), 1u);
    EXPECT_EQ(b->getCollisionBitmask(), 1u);
    EXPECT_EQ(b->getContactTestBitmask(), 1u);
    EXPECT_TRUE(b->isInWorld());

    // The "hero" trace event of the setState at creation (before the caller placed it).
    auto hero = events("hero");
    ASSERT_EQ(hero.size(), 1u);
    EXPECT_EQ(hero[0]["state"], 0);
    EXPECT_EQ(hero[0]["x"], 50);
    // The variant: the POSIX generator seeded with the (virtual) time in seconds, mod 3.
    ::srand48(1000);
    const long r = ::lrand48() % 3;
    EXPECT_EQ(sounds(), std::vector<std::string>{"music/land_" + std::to_string(3 + r) + ".mp3"});
}

TEST_F(HeroTest, ClimbsBySpeedEachFrameAndScalesTheJumpWithTheBaseSpeed) {
    ObjHero* h = addHero(true);
    frames(10);
    EXPECT_EQ(h->getPositionY(), 480);  // 8 a frame, not scaled by dt
    EXPECT_EQ(h->getEyeY(), 180);

    // Frozen during a jump: the per-frame speed stays 0 until landing, the next jump rises 150.
    touch(h);
    h->setCurSpeed(4);
    EXPECT_EQ(h->getSpeed(), 0);
    frames(29);
    EXPECT_EQ(h->getState(), HeroState::kToRight);
    EXPECT_FLOAT_EQ(h->getPositionY(), 480 + 300 * 29 / 30.0f);  // all of it from the jump
    frames(1);
    EXPECT_EQ(h->getState(), HeroState::kRight);
    EXPECT_EQ(h->getPositionX(), 490);
    EXPECT_EQ(h->getSpeed(), 4);
    EXPECT_EQ(h->getLimitCount(), 0);
    EXPECT_EQ(h->getArmature()->getScaleX(), -1);

    const float y = h->getPositionY();
    touch(h);
    EXPECT_EQ(h->getState(), HeroState::kToLeft);
    EXPECT_EQ(movement(h), 1);
    frames(30);
    EXPECT_EQ(h->getState(), HeroState::kLeft);
    EXPECT_EQ(h->getPositionX(), 50);
    EXPECT_EQ(h->getPositionY(), y + 150 + 4);  // the landing frame climbs once more
}

TEST_F(HeroTest, SecondTouchTurnsTheJumpBackAndAThirdIsIgnored) {
    ObjHero* h = addHero();
    touch(h);
    EXPECT_EQ(h->getState(), HeroState::kToRight);
    EXPECT_EQ(h->getLimitCount(), 1);
    EXPECT_EQ(h->getArmature()->getScaleX(), -1);
    frames(12);  // 0.2 s of the 0.5 s jump to (490, 700)
    EXPECT_FLOAT_EQ(h->getPositionX(), 50 + 440 * 0.4f);
    EXPECT_FLOAT_EQ(h->getPositionY(), 400 + 300 * 0.4f);

    touch(h);
    EXPECT_EQ(h->getState(), HeroState::kToLeft);
    EXPECT_EQ(h->getLimitCount(), 2);
    touch(h);
    EXPECT_EQ(h->getState(), HeroState::kToLeft);
    EXPECT_EQ(h->getLimitCount(), 2);

    frames(30);  // back to the left wall, rising another 300 from where it turned
    EXPECT_EQ(h->getState(), HeroState::kLeft);
    EXPECT_EQ(h->getPositionX(), 50);
    EXPECT_FLOAT_EQ(h->getPositionY(), 820);
    EXPECT_EQ(h->getLimitCount(), 0);

    // Landing sound, jump, jump, landing; jumps within one second sound the same.
    auto s = sounds();
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[1].rfind("music/jump_", 0), 0u);
    EXPECT_EQ(s[1], s[2]);
    EXPECT_EQ(s[3].rfind("music/land_", 0), 0u);
    std::vector<int> states;
    for (const auto& e : events("hero")) states.push_back(e["state"]);
    EXPECT_EQ(states, (std::vector<int>{HeroState::kLeft, HeroState::kToRight, HeroState::kToLeft,
                                        HeroState::kLeft}));
}

TEST_F(HeroTest, TouchesInTheDieAndCircleRoundStatesDoNothing) {
    for (int s : {HeroState::kDie, HeroState::kCircleRound, 7}) {
        ObjHero* h = addHero();
        h->setState(s);
        const int limit = h->getLimitCount();
        touch(h);
        EXPECT_EQ(h->getState(), s);
        EXPECT_EQ(h->getLimitCount(), limit);
        h->removeFromParent();
    }
}

TEST_F(HeroTest, DeathFallsFourHundredPointsAndLeavesThePhysicsWorld) {
    ObjHero* h = addHero(true);
    touch(h);
    frames(6);
    const float y = h->getPositionY();
    h->setState(HeroState::kDie);
    EXPECT_EQ(h->getLimitCount(), 0);
    EXPECT_EQ(movement(h), 2);
    EXPECT_EQ(h->getArmature()->getScaleX(), 1);
    EXPECT_EQ(body(h), nullptr);  // out of the physics world for good
    frames(90);
    EXPECT_FLOAT_EQ(h->getPositionY(), y - 400);
    EXPECT_EQ(h->getSpeed(), 0);
    EXPECT_EQ(h->getState(), HeroState::kDie);
    EXPECT_EQ(sounds().back(), "music/die.mp3");
}

// The first leg of the zigzag by the state it is entered from and circleDir.
TEST_F(HeroTest, CircleRoundStartsItsZigzagByTheOldStateAndDirection) {
    struct Case {
        int from;
        int circleDir;
        float firstWallX;
    } cases[] = {{HeroState::kLeft, 0, 490},
                 {HeroState::kLeft, 1, 50},
                 {HeroState::kToRight, 1, 490},
                 {HeroState::kToLeft, 0, 490},
                 {HeroState::kToLeft, 1, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " circleDir " << c.circleDir);
        ObjHero* h = addHero();
        if (c.from != HeroState::kLeft) h->setState(c.from);
        h->setCircleDir(c.circleDir);
        h->setState(HeroState::kCircleRound);
        EXPECT_EQ(h->getSpeed(), 0);
        EXPECT_EQ(movement(h), 3);
        EXPECT_EQ(body(h)->getRadius(), 70);
        EXPECT_EQ(h->getCircleDir(), c.firstWallX == 50 ? 1 : 0);
        frames(60);
        EXPECT_FLOAT_EQ(h->getPositionX(), c.firstWallX);
        h->removeFromParent();
    }
}

TEST_F(HeroTest, CircleRoundLegsAlternateAndAddUpWithTheClimb) {
    // Each leg takes 60 frames and rises curSpeed * 300 / 8 on top of the climb of its 60 frames,
    // the legs chained from the last one's call-back as well as the first; the first leg's rise is
    // taken at the base speed of the moment the state is entered.
    struct Case {
        const char* name;
        float before, after;  // base speed when state 5 is entered, and set right after
    };
    const Case cases[] = {
        {"sprint, as the game starts it", 8, 16},
        {"at speed 16 throughout", 16, 16},
        {"at the frozen speed", 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjHero* h = addHero(true);
        h->setCurSpeed(c.before);
        h->setState(HeroState::kCircleRound);
        h->setCurSpeed(c.after);
        EXPECT_EQ(h->getSpeed(), c.after);
        float y = 400;
        for (int leg = 1; leg <= 6; ++leg) {
            SCOPED_TRACE(leg);
            frames(59);
            EXPECT_NE(h->getPositionX(), leg % 2 ? 490 : 50);  // not there one frame early
            frames(1);
            y += (leg == 1 ? c.before : c.after) * 300 / 8 + 60 * c.after;
            EXPECT_EQ(h->getPositionX(), leg % 2 ? 490 : 50);
            EXPECT_EQ(h->getPositionY(), y);
            EXPECT_EQ(h->getCircleDir(), leg % 2 ? 1 : 0);  // the next leg is under way
        }
        h->removeFromParent();
    }
}

TEST_F(HeroTest, CircleRoundEndJumpsToTheNearerHalfShrinksTheBodyAndProtects) {
    struct Case {
        float x;
        int state;
    } cases[] = {{400, HeroState::kToRight}, {100, HeroState::kToLeft}};
    for (const Case& c : cases) {
        ObjHero* h = addHero();
        h->setState(HeroState::kCircleRound);
        h->setPositionX(c.x);
        h->setCircleRoundEnded();
        EXPECT_EQ(h->getState(), c.state);
        EXPECT_EQ(body(h)->getRadius(), 25);
        EXPECT_TRUE(h->getIsWuDi());
        EXPECT_EQ(h->getWuDiTime(), 3);
        frames(30);
        EXPECT_EQ(h->getState(), c.state == HeroState::kToRight ? HeroState::kRight : HeroState::kLeft);
        h->removeFromParent();
    }
}

TEST_F(HeroTest, InvincibilityRunsThreeSecondsBlinkingInPhases) {
    ObjHero* h = addHero(true);
    h->setWuDi();
    int frame = 0, hidden = 0, switches = 0;
    bool wasVisible = true;
    while (h->getIsWuDi() && frame < 400) {
        frames(1);
        ++frame;
        hidden += h->isVisible() ? 0 : 1;
        switches += h->isVisible() != wasVisible ? 1 : 0;
        wasVisible = h->isVisible();
    }
    EXPECT_NEAR(frame, 180, 1);
    EXPECT_EQ(h->getWuDiTime(), 0);
    // Phases by tenths pair k = t / 0.2: shown on odd k (15 at the very start, 13, ..., 1), hidden
    // on even k (14, ..., 0): eight hidden phases of 12 frames, fifteen switches.
    EXPECT_NEAR(hidden, 96, 2);
    EXPECT_EQ(switches, 15);
    frames(1);
    EXPECT_TRUE(h->isVisible());
    EXPECT_FALSE(h->getIsWuDi());

    // A new period restarts at 3 s.
    h->setWuDi();
    frames(30);
    h->setWuDi();
    EXPECT_EQ(h->getWuDiTime(), 3);
    frames(179);
    EXPECT_TRUE(h->getIsWuDi());

    // Hidden by something else while not invincible: the next step shows it.
    h->setIsWuDi(false);
    h->setWuDiTime(0);
    h->setVisible(false);
    h->wuDi(kDt);
    EXPECT_TRUE(h->isVisible());
}

TEST_F(HeroTest, BlinkPhaseShowsOnOddTenthsPairs) {
    ObjHero* h = addHero();
    struct Case {
        float t;
        bool visible;
    } cases[] = {{3.0f, true}, {2.9f, false}, {2.7f, true}, {0.25f, true}, {0.1f, false}};
    for (const Case& c : cases) {
        h->setBlinks(c.t);
        frames(1);  // the show or hide action runs with the next frame
        EXPECT_EQ(h->isVisible(), c.visible) << c.t;
    }
}

TEST_F(HeroTest, SkillOverlaysFollowTheirFlagsAcrossStateChanges) {
    ObjHero* h = addHero();
    for (const char* b : {"Layer5", "Layer6", "Layer7"}) EXPECT_FALSE(overlayShown(h, b)) << b;
    h->setIsSkill1Show(true);
    EXPECT_TRUE(overlayShown(h, "Layer6"));
    EXPECT_TRUE(overlayShown(h, "Layer7"));
    EXPECT_FALSE(overlayShown(h, "Layer5"));
    touch(h);
    frames(5);
    EXPECT_TRUE(overlayShown(h, "Layer6"));
    EXPECT_TRUE(overlayShown(h, "Layer7"));
    h->setIsSkill0Show(true);
    h->setIsSkill1Show(false);
    EXPECT_TRUE(h->getIsSkill0Show());
    EXPECT_TRUE(overlayShown(h, "Layer5"));
    EXPECT_FALSE(overlayShown(h, "Layer6"));
}

TEST_F(HeroTest, OverlayBonesTheFirstMovementDoesNotAnimateAreNeverTouched) {
    registerExports({.heroFirstMovementHasOverlays = false});
    ObjHero* h = addHero();
    EXPECT_TRUE(overlayShown(h, "Layer5"));  // left as the armature shows it
    h->getArmature()->getBone("Layer5")->getDisplayRenderNode()->setVisible(false);
    h->setIsSkill0Show(true);
    h->setState(HeroState::kRight);
    EXPECT_FALSE(overlayShown(h, "Layer5"));
}

// The bodies through the physics world: the hero's circle meets idle pickups and obstacles; a
// destroyed one reports nothing more; the circle-round radius reaches farther at once.
TEST_F(HeroTest, ContactsReachTheWorldOnlyFromIdleObjects) {
    ObjHero* h = addHero();
    std::vector<int> heard;  // tags of the hero's partners, in order
    scene()->addComponent(eng::PhysicsContactListener::create([&](eng::PhysicsContact& c) {
        EXPECT_TRUE(c.nodeA == h || c.nodeB == h);
        heard.push_back((c.nodeA == h ? c.nodeB : c.nodeA)->getTag());
        return true;
    }));
    auto place = [&](eng::Node* n, float x, float y, int tag) {
        n->setPosition(x, y);
        scene()->addChild(n, 1, tag);
    };
    ObjFruit* near = ObjFruit::create(1);
    ObjFruit* destroyed = ObjFruit::create(1);
    ObjBarrier* barrier = ObjBarrier::create(0);
    ObjFruit* wide = ObjFruit::create(1);
    place(near, 60, 400, NodeTag::kFruit);
    place(destroyed, 50, 1000, NodeTag::kFruit);
    place(barrier, 50, 1600, NodeTag::kBarrier);
    place(wide, 130, 2200, NodeTag::kFruit);  // 80 away: out of reach of 25 + 25, within 70 + 25
    frames(1);
    EXPECT_EQ(heard, std::vector<int>{NodeTag::kFruit});
    near->setState(CourseObjState::kDestroyed);

    destroyed->setState(CourseObjState::kDestroyed);
    h->setPositionY(1000);
    frames(2);
    EXPECT_EQ(heard.size(), 1u);

    h->setPositionY(1600);
    frames(1);
    EXPECT_EQ(heard, (std::vector<int>{NodeTag::kFruit, NodeTag::kBarrier}));

    h->setPosition(50, 2200);
    frames(1);
    EXPECT_EQ(heard.size(), 2u);
    h->setState(HeroState::kCircleRound);
    h->stopAllActions();  // stay put
    frames(1);
    EXPECT_EQ(heard, (std::vector<int>{NodeTag::kFruit, NodeTag::kBarrier, NodeTag::kFruit}));
}

// A pause panel suspends the game scene (its bodies leave the world) and resumes it (they join
// again): a destroyed pickup or obstacle and a dead hero must stay out of it.
TEST_F(HeroTest, DestroyedObjectsAndADeadHeroStayOutOfTheWorldAcrossASuspension) {
    ObjHero* h = addHero();
    int heard = 0;  // contacts of the hero
    scene()->addComponent(eng::PhysicsContactListener::create([&](eng::PhysicsContact& c) {
        heard += c.nodeA == h || c.nodeB == h ? 1 : 0;
        return true;
    }));
    ObjFruit* fruit = ObjFruit::create(1);
    ObjBarrier* barrier = ObjBarrier::create(0);
    fruit->setPosition(50, 400);
    barrier->setPosition(50, 400);
    scene()->addChild(fruit, 1, NodeTag::kFruit);
    scene()->addChild(barrier, 1, NodeTag::kBarrier);
    fruit->setState(CourseObjState::kDestroyed);
    barrier->setState(CourseObjState::kDestroyed);
    frames(1);
    EXPECT_EQ(heard, 0);

    eng::RefPtr<eng::Scene> game(scene());
    eng::Director::get().pushScene(eng::Scene::create());
    frames(1);
    eng::Director::get().popScene();
    frames(2);
    EXPECT_EQ(heard, 0) << "a destroyed object joined the world again";

    // A dead hero meets a fresh pickup after a suspension: nothing is reported either.
    h->setState(HeroState::kDie);
    h->stopAllActions();
    eng::Director::get().pushScene(eng::Scene::create());
    frames(1);
    eng::Director::get().popScene();
    ObjFruit* fresh = ObjFruit::create(1);
    fresh->setPosition(50, 400);
    scene()->addChild(fresh, 1, NodeTag::kFruit);
    frames(2);
    EXPECT_EQ(heard, 0) << "the dead hero joined the world again";
}

}  // namespace
