/*
 * Drives whole runs through GameRun and checks them through its getters, the scene graph and the
 * event trace. The fixture opens a save store, reads the record, builds a game scene and leaves
 * the run unstarted. Tests of the rules then call collision, BarrierCollision or addMoney
 * directly, while tests of timing call start and advance frames, 60 to the second. Coins, props
 * and hero state live in the run, so table tests that need a clean one call freshRun for each
 * case.
 */
#include <algorithm>
#include <cmath>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/director/Director.h"
#include "engine/files/FileSystem.h"
#include "engine/input/Event.h"
#include "engine/physics/PhysicsContactListener.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/store/KeyValueStore.h"
#include "engine/text/LabelBMFont.h"
#include "game/app/AppDelegate.h"
#include "game/app/GameData.h"
#include "game/app/GameScene.h"
#include "game/course/LayerMapManage.h"
#include "game/hud/LayerData.h"
#include "game/menu/LayerShop.h"
#include "game/objects/ObjBarrier.h"
#include "game/objects/ObjFruit.h"
#include "game/objects/ObjHero.h"
#include "game/objects/ObjIds.h"
#include "game/run/GameRun.h"
#include "tests/support/TestSupport.h"

namespace {

// A game scene over the game's own assets, with a fresh save store.
class GameRunTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        AppDelegate::installSceneFlow();
        eng::FileSystem::get().setRoots({test::sourceDir() / "assets"});
        buildRun();
    }
    // A new player's run: a fresh save store, the record read from it, a new game scene. Each case
    // of a table starts from one, so nothing of the case before carries over.
    void freshRun() {
        // The old scene and the open database go first, because the next lines delete the folder
        // the database lies in.
        eng::Director::reset();
        eng::KeyValueStore::get().close();
        save = std::make_unique<test::TempDir>();
        // An empty scene is set running so that buildRun has one to replace, as it does in SetUp.
        eng::Director::get().runWithScene(eng::Scene::create());
        buildRun();
    }
    // The order matters: the store is opened, the record is read from it, and only then is the
    // scene built, since its distance marks come from that record. A failed ASSERT here returns
    // from this helper only.
    void buildRun() {
        ASSERT_TRUE(eng::KeyValueStore::get().open((*save / "save.db").string()));
        GameData::getInstance()->reload();
        scene_ = GameScene::createScene();
        ASSERT_NE(scene_, nullptr);
        eng::Director::get().replaceScene(scene_);
        run = scene_->getGameLayer();
        ASSERT_NE(run, nullptr);
        hero = run->getHero();
        ASSERT_NE(hero, nullptr);
        // Cleared last, so that events traced while the scene was being built do not count in a
        // test's totals.
        trace.clear();
    }
    // The store is closed here, while its folder still exists; the folder goes later, with the
    // fixture's members.
    void TearDown() override {
        eng::Director::reset();
        eng::KeyValueStore::get().close();
        EngineTest::TearDown();
    }
    // Starts the run at once, in place of the display layer's timer.
    void start() {
        // Unscheduled first, so that the timer cannot start the run a second time in the middle of
        // a test.
        scene_->getDataLayer()->unschedule("showHelp");
        run->startGame();
    }
    // Outcome of the latest contact. The empty check comes first because back() needs at least one
    // element.
    std::string lastOutcome() const {
        auto contacts = events("contact");
        return contacts.empty() ? "" : contacts.back()["outcome"].get<std::string>();
    }

    // Made with the fixture, because SetUp already opens the store inside it.
    std::unique_ptr<test::TempDir> save = std::make_unique<test::TempDir>();
    // These three point into the current scene and do not own it. Replacing the scene makes them
    // stale, so they must be set again together.
    GameScene* scene_ = nullptr;
    GameRun* run = nullptr;
    ObjHero* hero = nullptr;
};

// The full-screen effects of the run layer (armatures at z 2; the hero is not one of them).
std::vector<eng::Armature*> effectNodes(GameRun* run) {
    std::vector<eng::Armature*> out;
    for (eng::Node* child : run->getChildren())
        if (auto* tx = dynamic_cast<eng::Armature*>(child)) out.push_back(tx);
    return out;
}

// The banners sitting on the scene over the HUD.
std::vector<eng::Node*> banners(GameScene* scene) {
    // Collected in child order: tests take the banner shown first as element 0 and the next as
    // element 1.
    std::vector<eng::Node*> out;
    for (eng::Node* child : scene->getChildren())
        if (child->getLocalZOrder() == 4 && child->getTag() == NodeTag::kBanner) out.push_back(child);
    return out;
}

TEST_F(GameRunTest, SceneLayout) {
    auto* world = eng::PhysicsWorld::of(scene_);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->getGravity(), eng::Vec2(0, 0));
    EXPECT_EQ(run->getLocalZOrder(), 0);
    ASSERT_NE(scene_->getDataLayer(), nullptr);
    EXPECT_EQ(scene_->getDataLayer()->getLocalZOrder(), 1);
    // The hero is a child of the run at z 2, above the map at 0, and the data layer at 1 lies over
    // the whole run.
    EXPECT_EQ(run->getChildByTag(NodeTag::kHero), hero);
    EXPECT_EQ(hero->getLocalZOrder(), 2);
    EXPECT_EQ(hero->getPosition(), eng::Vec2(50, 400));
    ASSERT_NE(run->getMapManage(), nullptr);
    EXPECT_EQ(run->getMapManage()->getLocalZOrder(), 0);
    for (const char* file : {"hero/renzhe.ExportJson", "fruit/dj0/dj0.ExportJson", "fruit/dj6/dj6.ExportJson",
                             "zhudang/zhudang.ExportJson", "effe/tx/tx.ExportJson"})
        EXPECT_TRUE(eng::ArmatureDataManager::get().isRegistered(file)) << file;
    // The streamed front() is evaluated only when the check fails, so it never runs on an empty
    // list.
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(GameRunTest, PickupOutcomes) {
    struct Case {
        const char* what;
        int heroState;
        std::vector<int> props;  // active before the contact
        // Whether setWuDi is called before the contact, giving invincibility with no prop active.
        bool wuDi;
        int classId;
        const char* outcome;
        int coins;
        bool dies;
    };
    // Ordinary fruit pays 2 and a prop fruit 10. Class 1 turns double coins on before it pays, so
    // its own 10 becomes 20. With shield and fire both active the harmful fruit yields no coins,
    // which shows that the shield is asked first. On a wall the contact is ignored altogether.
    const Case cases[] = {
        {"on a wall, nothing", HeroState::kLeft, {}, false, 5, "ignored", 0, false},
        {"ordinary fruit", HeroState::kToRight, {}, false, 5, "coins", 2, false},
        {"unknown class counts as ordinary", HeroState::kToLeft, {}, false, 9, "coins", 2, false},
        {"double coins doubles its own 10", HeroState::kToRight, {}, false, 1, "prop", 20, false},
        {"frozen", HeroState::kToRight, {}, false, 2, "prop", 10, false},
        {"sprint", HeroState::kToRight, {}, false, 3, "prop", 10, false},
        {"harmful kills", HeroState::kToRight, {}, false, 0, "death", 0, true},
        {"harmful during sprint: nothing", HeroState::kCircleRound, {3}, false, 0, "harmless", 0, false},
        {"shield absorbs before fire", HeroState::kToRight, {5, 4}, false, 0, "shield", 0, false},
        {"fire turns harm into coins", HeroState::kToRight, {4}, false, 0, "fire", 10, false},
        {"invincible", HeroState::kToRight, {}, true, 0, "invincible", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Needed for each case: coins, props and a dead hero would otherwise carry over into the
        // next row.
        freshRun();
        hero->setState(c.heroState);
        for (int p : c.props) run->setPropTime(p);
        if (c.wuDi) hero->setWuDi();
        auto* fruit = ObjFruit::create(c.classId);
        ASSERT_NE(fruit, nullptr) << c.what;
        run->addChild(fruit, 1, NodeTag::kFruit);
        // Called directly, without the physics listener; ContactDispatch covers the way from a
        // physics contact to this call.
        run->collision(fruit);
        EXPECT_EQ(lastOutcome(), c.outcome) << c.what;
        EXPECT_EQ(run->getCurMoneyNum(), c.coins) << c.what;
        EXPECT_EQ(hero->getState() == HeroState::kDie, c.dies) << c.what;
        // Wrapping one side in std::string compares the characters; two plain literals would
        // compare their addresses. The prop must be over after the hit, since the shield is spent
        // by it.
        if (std::string(c.outcome) == "shield") {
            EXPECT_FALSE(run->judgePropSkillTime(5)) << c.what;
        }
    }
}

TEST_F(GameRunTest, ObstacleOutcomes) {
    struct Case {
        const char* what;
        int heroState;
        std::vector<int> props;
        bool wuDi;
        const char* outcome;
        bool dies;
    };
    // Two rows differ from the pickup rules: being on a wall does not protect from an obstacle,
    // and neither does fire. Sprint, shield and invincibility do, each traced under its own
    // outcome.
    const Case cases[] = {
        {"on a wall it still kills", HeroState::kLeft, {}, false, "death", true},
        {"sprint smashes", HeroState::kCircleRound, {3}, false, "smashed", false},
        {"shield absorbs one", HeroState::kToRight, {5}, false, "shield", false},
        {"fire gives no protection", HeroState::kToRight, {4}, false, "death", true},
        {"invincible smashes", HeroState::kRight, {}, true, "invincible", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshRun();
        hero->setState(c.heroState);
        for (int p : c.props) run->setPropTime(p);
        if (c.wuDi) hero->setWuDi();
        auto* barrier = ObjBarrier::create(0);
        ASSERT_NE(barrier, nullptr);
        run->addChild(barrier, 1, NodeTag::kBarrier);
        run->BarrierCollision(barrier);
        EXPECT_EQ(lastOutcome(), c.outcome) << c.what;
        EXPECT_EQ(hero->getState() == HeroState::kDie, c.dies) << c.what;
    }
}

TEST_F(GameRunTest, ShieldAbsorbsExactlyOneHit) {
    hero->setState(HeroState::kToRight);
    run->castSkill1();
    run->castSkill1();  // recast restarts the timer, still one hit
    // The recast sets the time back to 10 instead of adding to it, which would give 20.
    EXPECT_FLOAT_EQ(run->getPropTime(5), 10);
    // The first obstacle uses up the shield, so the second one kills although the 10 seconds have
    // not run out.
    for (int i = 0; i < 2; ++i) {
        auto* barrier = ObjBarrier::create(0);
        run->addChild(barrier, 1, NodeTag::kBarrier);
        run->BarrierCollision(barrier);
    }
    auto contacts = events("contact");
    ASSERT_EQ(contacts.size(), 2u);
    EXPECT_EQ(contacts[0]["outcome"], "shield");
    EXPECT_EQ(contacts[1]["outcome"], "death");
}

TEST_F(GameRunTest, ComboBonusCountsAsAHit) {
    // Nine hits of 2 make 18 coins and stop one short of the bonus.
    for (int i = 0; i < 9; ++i) run->addMoney(2);
    EXPECT_EQ(run->getComboCount(), 9);
    EXPECT_EQ(run->getCurMoneyNum(), 18);
    run->addMoney(2);  // the tenth hit: bonus 10, which is itself the eleventh
    EXPECT_EQ(run->getComboCount(), 11);
    // 18 + 2 for the tenth hit + 10 for the bonus = 30.
    EXPECT_EQ(run->getCurMoneyNum(), 30);
    // The bonus adds a hit of its own, taking the count from 10 to 11, but sets off no further
    // bonus.
    ASSERT_EQ(events("effect").size(), 1u);
    EXPECT_EQ(events("effect")[0]["name"], "combo");
    // Under double coins the bonus is 20.
    run->setPropTime(1);
    // Nine hits are enough this time, because the count starts from 11: the ninth makes it 20, and
    // the bonus hit 21. Each hit of 2 pays 4, so the total is 30 + 36 + 20 = 86.
    for (int i = 0; i < 9; ++i) run->addMoney(2);
    EXPECT_EQ(run->getComboCount(), 21);
    EXPECT_EQ(run->getCurMoneyNum(), 30 + 9 * 4 + 20);
}

TEST_F(GameRunTest, ComboBreaksAfterOneSecond) {
    start();
    frames(1);
    run->addMoney(2);
    // The combo lasts 60 frames. It is checked at 59, where it still stands, and at 61, where it
    // has dropped to 0, so the test does not hang on the exact frame.
    frames(59);
    EXPECT_EQ(run->getComboCount(), 1);
    frames(2);
    EXPECT_EQ(run->getComboCount(), 0);
    // A hit after the break begins a new combo at 1 and does not resume the old count.
    run->addMoney(2);
    EXPECT_EQ(run->getComboCount(), 1);
}

TEST_F(GameRunTest, PropTimersRunOutAndExclude) {
    start();
    hero->setState(HeroState::kToRight);
    run->setPropTime(3);
    // Put into the sprint state by hand, so that the end of the sprint shows as a change of state.
    hero->setState(HeroState::kCircleRound);
    run->setPropTime(2);  // frozen during sprint ends sprint at once
    EXPECT_FALSE(run->judgePropSkillTime(3));
    EXPECT_NE(hero->getState(), HeroState::kCircleRound);
    // A sprint that is cut short leaves the hero invincible, so it does not drop unprotected among
    // obstacles.
    EXPECT_TRUE(hero->getIsWuDi());
    // Five seconds of the frozen prop, plus two frames of margin.
    frames(5 * 60 + 2);
    EXPECT_FALSE(run->judgePropSkillTime(2));
    EXPECT_FLOAT_EQ(hero->getCurSpeed(), 8);
    // The trace also holds other prop events, so the expiry is searched for and not expected at a
    // fixed place.
    bool expired = false;
    for (const auto& e : events("prop"))
        if (e["id"] == 2 && e["action"] == "expire") expired = true;
    EXPECT_TRUE(expired);
}

TEST_F(GameRunTest, DistanceAndScrolling) {
    EXPECT_EQ(run->getPathHeight(), 0);
    frames(2);
    EXPECT_EQ(run->getPathHeight(), 0) << "nothing moves before the start";
    start();
    frames(1);
    // 960 units of height count as 10, and the cast drops the fraction: an eye height of 480 gives
    // 5, and 479 gives 4.
    EXPECT_EQ(run->getPathHeight(), static_cast<int>(hero->getEyeY() * 10 / 960));
    // The run layer moves down by as much as the hero's eye rises, which keeps the hero in view.
    EXPECT_FLOAT_EQ(run->getPositionY(), -hero->getEyeY());
    int last = run->getPathHeight();
    // These 120 frames, the 2 before the start and the 1 after it make up the 123 "run" events
    // counted below.
    for (int i = 0; i < 120; ++i) {
        frames(1);
        EXPECT_GE(run->getPathHeight(), last);
        last = run->getPathHeight();
    }
    EXPECT_GT(last, 1);
    // Every frame of a game scene is traced.
    EXPECT_EQ(events("run").size(), 123u);
}

TEST_F(GameRunTest, NewRecordOncePerRun) {
    // rank0 is the best row. With a best of 1 the hero passes it early in the 400 frames.
    eng::KeyValueStore::get().setInteger("rank0", 1);
    // The record was already read when the scene was built, so the new value counts only after
    // this second read.
    GameData::getInstance()->readLengthRank();
    start();
    frames(400);
    // Hiding the effect is traced under the same name, so only events with show set to true are
    // counted.
    int shown = 0;
    for (const auto& e : events("effect"))
        if (e["name"] == "newrecord" && e["show"] == true) ++shown;
    EXPECT_EQ(shown, 1);
    int sounds = 0;
    for (const auto& e : events("sound"))
        if (e["file"] == "music/xinjilu.mp3") ++sounds;
    // The sound may be absent, but it must not play twice.
    EXPECT_LE(sounds, 1);
}

TEST_F(GameRunTest, MarksStandWhereTheDistanceCountsPastTheRankedOnes) {
    // To the float: the lowest hero height whose distance is past d.
    for (int d : {0, 1, 2, 9, 61, 199, 200, 1234, 3399, 3400, 20000}) {
        // markHeight gives a height of the hero, while distanceAt takes the height of its eye;
        // subtracting kEyeOffset turns one into the other.
        const float y = GameRun::markHeight(d);
        EXPECT_EQ(GameRun::distanceAt(y - ObjHero::kEyeOffset), d + 1) << d;
        // One float step lower must still count as d. For d = 9, the distance is 10 at the mark
        // and 9 just below it.
        EXPECT_EQ(GameRun::distanceAt(std::nextafter(y, 0.0f) - ObjHero::kEyeOffset), d) << d;
    }
    // A record of four runs, two of them tied: a mark on each wall for each height, the best's its
    // own image; none for the second of the tied runs, none for the four empty rows.
    const int ranked[] = {12, 9, 5};
    // Row and value run apart because the tied value is written twice: rank0 = 12, rank1 = 9,
    // rank2 = 9, rank3 = 5.
    for (int i = 0, row = 0; i < 3; ++i) {
        eng::KeyValueStore::get().setInteger("rank" + std::to_string(row++), ranked[i]);
        if (i == 1) eng::KeyValueStore::get().setInteger("rank" + std::to_string(row++), ranked[i]);
    }
    // The marks are built with the scene, so the ranks must be read again first and then a new
    // scene made.
    GameData::getInstance()->readLengthRank();
    scene_ = GameScene::createScene();
    eng::Director::get().replaceScene(scene_);
    run = scene_->getGameLayer();
    hero = run->getHero();
    const auto& marks = run->getMarks();
    // Three different heights on two walls.
    ASSERT_EQ(marks.size(), 6u);
    for (std::size_t i = 0; i < marks.size(); ++i) {
        // Marks come in pairs, left wall first: i / 2 maps 0 and 1 to 12, 2 and 3 to 9, 4 and 5 to
        // 5.
        EXPECT_EQ(marks[i]->getPositionY(), GameRun::markHeight(ranked[i / 2])) << i;
        EXPECT_EQ(marks[i]->getPositionX() < 270, i % 2 == 0) << i;
        EXPECT_EQ(marks[i]->getParent(), run->getMapManage()) << i;
    }
    EXPECT_GT(marks[0]->getContentSize().width, marks[2]->getContentSize().width);
    // The other heights say their rank by the right wall's mark: #2 (the tie's first) and #4.
    std::vector<std::string> tags;
    for (const eng::Node* n : run->getMapManage()->getChildren())
        if (auto* label = dynamic_cast<const eng::LabelBMFont*>(n)) {
            // The best height has no label, and the tie takes up ranks 2 and 3, so the labels jump
            // from "#2" to "#4".
            tags.push_back(label->getString());
            EXPECT_EQ(label->getPositionY(), GameRun::markHeight(label->getString() == "#2" ? 9 : 5));
            EXPECT_GT(label->getPositionX(), 270);
        }
    EXPECT_EQ(tags, (std::vector<std::string>{"#2", "#4"}));
    EXPECT_EQ(run->getGhost(), nullptr) << "no race, no ghost";
    // The new-record effect comes in the frame the hero reaches the best's mark.
    start();
    trace.clear();
    auto recordShown = [this] {
        for (const auto& e : events("effect"))
            if (e["name"] == "newrecord" && e["show"] == true) return true;
        return false;
    };
    // Holds the hero's height before the latest frame. When the loop ends, the mark must lie above
    // this height and not above the present one, which pins the effect to a single frame.
    float before = hero->getPositionY();
    for (int f = 0; f < 400 && !recordShown(); ++f) {
        before = hero->getPositionY();
        frames(1);
    }
    // The loop also ends after 400 frames, so this tells a shown effect from a wait that ran out.
    ASSERT_TRUE(recordShown());
    EXPECT_LT(before, marks[0]->getPositionY());
    EXPECT_GE(hero->getPositionY(), marks[0]->getPositionY());
    // Drawn over the walls, under every pickup and obstacle streamed in by now.
    const auto& drawn = run->getMapManage()->getChildren();
    // Children are drawn in list order, so a smaller index means further back.
    auto at = [&](const eng::Node* n) { return std::find(drawn.begin(), drawn.end(), n) - drawn.begin(); };
    int props = 0;
    for (const eng::Node* n : drawn) {
        if (n->getTag() != NodeTag::kFruit && n->getTag() != NodeTag::kBarrier) continue;
        ++props;
        for (const eng::Node* mark : marks) EXPECT_LT(at(mark), at(n));
    }
    // Without at least one streamed object the comparison above would have checked nothing.
    EXPECT_GT(props, 0);
}

TEST_F(GameRunTest, StartEffectThenLevelOneBanner) {
    start();
    EXPECT_TRUE(run->isStarted());
    frames(29);
    EXPECT_TRUE(events("effect").empty());
    frames(2);  // 0.5 s after the start
    auto effects = events("effect");
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0]["name"], "start");
    EXPECT_EQ(effects[0]["show"], true);
    auto nodes = effectNodes(run);
    ASSERT_EQ(nodes.size(), 1u);
    // The full-screen effects share one armature; movement 3 is the start effect, while other
    // tests find double coins at 0 and frozen at 1.
    EXPECT_EQ(nodes[0]->getAnimation()->getCurrentMovementIndex(), 3);
    EXPECT_TRUE(events("level").empty());
    GameRun::isPause = true;  // the hero stays where it is, so the run lasts
    // Waits for the level event itself, with 600 frames as the limit, so the test does not depend
    // on the effect's length.
    for (int i = 0; i < 600 && events("level").empty(); ++i) frames(1);
    // The start effect hides itself when it ends, then the level-1 banner comes.
    effects = events("effect");
    // The order counts: start shown, start hidden, then level. More events may follow, hence "at
    // least".
    ASSERT_GE(effects.size(), 3u);
    EXPECT_EQ(effects[1]["name"], "start");
    EXPECT_EQ(effects[1]["show"], false);
    EXPECT_EQ(effects[2]["name"], "level");
    EXPECT_FALSE(nodes[0]->isVisible());
    auto levels = events("level");
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0]["level"], 1);
}

TEST_F(GameRunTest, ContactDispatch) {
    auto* listener = eng::PhysicsContactListener::of(run);
    ASSERT_NE(listener, nullptr);
    // Off the wall, because a pickup touched in a wall state is ignored by the rules.
    hero->setState(HeroState::kToRight);
    auto* fruit = ObjFruit::create(5);
    auto* barrier = ObjBarrier::create(0);
    run->addChild(fruit, 1, NodeTag::kFruit);
    run->addChild(barrier, 1, NodeTag::kBarrier);
    run->setPropTime(3);  // sprint: the obstacle is smashed, nobody dies
    struct Case {
        eng::Node* a;
        eng::Node* b;
        // What onContactBegin returns. It can be true without any rule being applied, as for a
        // fruit touching an obstacle.
        bool passes;
        int contactTag;  // 0: no contact reaches the rules
    };
    // The hero may be on either side of the contact, so both orders are tried. A null node on
    // either side refuses the contact.
    const Case cases[] = {
        {hero, fruit, true, NodeTag::kFruit},
        {fruit, hero, true, NodeTag::kFruit},
        {barrier, hero, true, NodeTag::kBarrier},
        {hero, nullptr, false, 0},
        {nullptr, barrier, false, 0},
        {fruit, barrier, true, 0},
    };
    for (const Case& c : cases) {
        trace.clear();
        eng::PhysicsContact contact;
        contact.nodeA = c.a;
        contact.nodeB = c.b;
        // The listener is called by hand, so a fruit that has already been collected can be used
        // for the second order as well.
        EXPECT_EQ(listener->onContactBegin(contact), c.passes);
        auto contacts = events("contact");
        if (c.contactTag == 0) {
            EXPECT_TRUE(contacts.empty());
        } else {
            ASSERT_EQ(contacts.size(), 1u);
            // The traced tag is that of the object that was hit, whichever side it was on.
            EXPECT_EQ(contacts[0]["tag"], c.contactTag);
        }
    }
}

TEST_F(GameRunTest, TouchesReachTheHeroBeforeTheStart) {
    ASSERT_FALSE(run->getEventListeners().empty());
    auto* listener = dynamic_cast<eng::EventListenerTouchOneByOne*>(run->getEventListeners()[0]);
    ASSERT_NE(listener, nullptr);
    EXPECT_TRUE(listener->isSwallowTouches());
    ASSERT_EQ(hero->getState(), HeroState::kLeft);
    // Sent through the director to take the same way as a real touch. The hero leaves its wall
    // although the run has not started.
    eng::Director::get().handleTouch(eng::EventDispatcher::Phase::Began, 0, {270, 480});
    EXPECT_FALSE(run->isStarted());
    EXPECT_EQ(hero->getState(), HeroState::kToRight);
}

TEST_F(GameRunTest, HoldAndDeathStopTheRun) {
    start();
    frames(2);
    hero->setState(HeroState::kToRight);
    // Class 1 starts the double-coins timer and its coins start the combo timer, so both have time
    // left that the hold must keep.
    auto* fruit = ObjFruit::create(1);
    run->addChild(fruit, 1, NodeTag::kFruit);
    run->collision(fruit);
    // The hold lasts while the in-run shop shows (the HUD clears it on any frame it is hidden).
    LayerShop* shop = scene_->getDataLayer()->getShopLayer();
    ASSERT_NE(shop, nullptr);
    // Round 0 holds the run by the pause with the shop open; round 1 closes the shop and lets
    // death alone stop it.
    for (int hold = 0; hold < 2; ++hold) {
        if (hold == 0) {
            GameRun::isPause = true;
            shop->setVisible(true);
        } else {
            shop->setVisible(false);
            hero->setState(HeroState::kDie);
        }
        // Read after the hold has begun, so that the 30 frames below are the only time that could
        // change them.
        float props = run->getPropTime(1), combo = run->getComboTime(), y = run->getPositionY();
        int distance = run->getPathHeight();
        frames(30);
        EXPECT_FLOAT_EQ(run->getPropTime(1), props) << hold;
        EXPECT_FLOAT_EQ(run->getComboTime(), combo) << hold;
        EXPECT_FLOAT_EQ(run->getPositionY(), y) << hold;
        EXPECT_EQ(run->getPathHeight(), distance) << hold;
        // The flag belongs to the class and not to one run, so it is cleared before the death
        // round and again at the end.
        GameRun::isPause = false;
    }
}

TEST_F(GameRunTest, EffectsStayCentred) {
    const eng::Size visible = eng::Director::get().getVisibleSize();
    start();
    hero->setState(HeroState::kToRight);
    auto* fruit = ObjFruit::create(2);  // frozen
    run->addChild(fruit, 1, NodeTag::kFruit);
    run->collision(fruit);
    auto nodes = effectNodes(run);
    ASSERT_EQ(nodes.size(), 1u);
    eng::Armature* frozen = nodes[0];
    EXPECT_EQ(frozen->getLocalZOrder(), 2);
    EXPECT_EQ(frozen->getAnimation()->getCurrentMovementIndex(), 1);
    EXPECT_TRUE(frozen->isVisible());
    frames(20);  // before the start effect comes
    EXPECT_FLOAT_EQ(frozen->getPositionX(), visible.width / 2);
    // The effect is a child of the run layer, which sits at minus the eye height. Adding the eye
    // height cancels that shift and leaves the effect in the middle of the screen.
    EXPECT_FLOAT_EQ(frozen->getPositionY(), visible.height / 2 + hero->getEyeY());
    // Sprint ends frozen, and its effect goes with it.
    hero->setState(HeroState::kToLeft);
    auto* sprint = ObjFruit::create(3);
    run->addChild(sprint, 1, NodeTag::kFruit);
    run->collision(sprint);
    EXPECT_FALSE(run->judgePropSkillTime(2));
    EXPECT_FALSE(frozen->isVisible());
    auto effects = events("effect");
    ASSERT_FALSE(effects.empty());
    EXPECT_EQ(effects.back()["name"], "frozen");
    EXPECT_EQ(effects.back()["show"], false);
    // Hiding an effect never shown creates it hidden.
    run->showPropDoubleTx(false);
    nodes = effectNodes(run);
    // The frozen effect is hidden but stays a child, so the new one comes second.
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_FALSE(nodes[1]->isVisible());
    EXPECT_EQ(nodes[1]->getAnimation()->getCurrentMovementIndex(), 0);
}

TEST_F(GameRunTest, ComboAndLevelBanners) {
    const eng::Size visible = eng::Director::get().getVisibleSize();
    frames(1);  // let the scene run its first frame (the start timer is pending)
    run->releaseComboEffe(10);
    auto shown = banners(scene_);
    ASSERT_EQ(shown.size(), 1u);
    eng::Node* combo = shown[0];
    ASSERT_EQ(combo->getChildrenCount(), 1u);
    eng::Node* label = combo->getChildren()[0];
    // The combo banner starts at half size and grows to full size, as checked further down.
    EXPECT_FLOAT_EQ(combo->getScale(), 0.5f);
    // Anchored at the middle of its left edge and placed at the banner's right edge, the label
    // continues the banner in one line.
    EXPECT_EQ(label->getAnchorPoint(), eng::Vec2(0, 0.5f));
    EXPECT_FLOAT_EQ(label->getPositionX(), combo->getContentSize().width);
    EXPECT_FLOAT_EQ(label->getPositionY(), combo->getContentSize().height / 2);
    float lw = label->getContentSize().width;
    EXPECT_GT(lw, 0);
    // Moved left by half the label's width, so that banner and label together are centred, not the
    // banner alone.
    EXPECT_FLOAT_EQ(combo->getPositionX(), visible.width / 2 - lw / 2);
    EXPECT_FLOAT_EQ(combo->getPositionY(), visible.height / 2 + 30);

    run->showLevel(3);
    shown = banners(scene_);
    ASSERT_EQ(shown.size(), 2u);
    eng::Node* level = shown[1];
    ASSERT_EQ(level->getChildrenCount(), 1u);
    float w = level->getChildren()[0]->getContentSize().width;
    EXPECT_FLOAT_EQ(level->getScale(), 1.0f);  // drawn at the size it is shown
    // The level banner starts with its centre left of the screen's edge and slides to
    // visible.width / 2 - w / 2, leaving room for its label.
    EXPECT_FLOAT_EQ(level->getPositionX(), -w / 2);
    EXPECT_FLOAT_EQ(level->getPositionY(), visible.height - 200);
    ASSERT_EQ(events("level").size(), 1u);
    EXPECT_EQ(events("level")[0]["level"], 3);

    frames(15);  // 0.25 s: the combo banner has grown, the level banner is in the middle
    EXPECT_FLOAT_EQ(combo->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(level->getPositionX(), visible.width / 2 - w / 2);
    frames(60);  // 1.25 s: the combo banner is gone
    EXPECT_EQ(banners(scene_).size(), 1u);
    frames(30);  // 1.75 s: so is the level banner
    EXPECT_TRUE(banners(scene_).empty());
}

// While a panel is over the run its banners are out of sight and hold their place; a banner that
// comes meanwhile is held as well; once the panel has gone they slide on from where they stood.
TEST_F(GameRunTest, BannersHeldUnderAPanel) {
    const eng::Size visible = eng::Director::get().getVisibleSize();
    frames(1);
    run->showLevel(2);
    // Six frames are 0.1 s, so the banner is still sliding in when it is held.
    frames(6);
    eng::Node* level = banners(scene_).at(0);
    const float x = level->getPositionX();
    run->holdBanners(true);
    run->releaseComboEffe(5);
    // Two seconds, longer than either banner lives when it is not held: both must still be there
    // afterwards, hidden.
    frames(120);
    auto shown = banners(scene_);
    ASSERT_EQ(shown.size(), 2u);
    for (eng::Node* banner : shown) EXPECT_FALSE(banner->isVisible());
    EXPECT_FLOAT_EQ(level->getPositionX(), x);
    run->holdBanners(false);
    for (eng::Node* banner : banners(scene_)) EXPECT_TRUE(banner->isVisible());
    frames(10);
    EXPECT_GT(level->getPositionX(), x);
    // It has moved for 16 unheld frames, about 0.27 s, which takes it to its place left of the
    // middle and not beyond.
    EXPECT_LE(level->getPositionX(), visible.width / 2);
    // The hold did not use up their time, so they need this further stretch to finish and be
    // removed.
    frames(120);
    EXPECT_TRUE(banners(scene_).empty());
}

}  // namespace
