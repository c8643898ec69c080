#include "engine/director/Director.h"
#include "engine/files/FileSystem.h"
#include "engine/store/KeyValueStore.h"
#include "game/app/GameData.h"
#include "game/app/GameScene.h"
#include "game/objects/ObjBarrier.h"
#include "game/objects/ObjFruit.h"
#include "game/objects/ObjHero.h"
#include "game/run/GameRun.h"
#include "tests/support/TestSupport.h"

namespace {

// A game scene over the game's own assets, with a fresh save store.
class GameRunTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        eng::FileSystem::get().setRoots({test::sourceDir() / "assets"});
        ASSERT_TRUE(eng::KeyValueStore::get().open((save / "save.db").string()));
        GameData::getInstance()->readLengthRank();
        scene_ = GameScene::createScene();
        ASSERT_NE(scene_, nullptr);
        eng::Director::get().replaceScene(scene_);
        run = scene_->getGameLayer();
        ASSERT_NE(run, nullptr);
        hero = run->getHero();
        ASSERT_NE(hero, nullptr);
        trace.clear();
    }
    void TearDown() override {
        eng::Director::reset();
        eng::KeyValueStore::get().close();
        EngineTest::TearDown();
    }
    std::string lastOutcome() const {
        auto contacts = events("contact");
        return contacts.empty() ? "" : contacts.back()["outcome"].get<std::string>();
    }

    test::TempDir save;
    GameScene* scene_ = nullptr;
    GameRun* run = nullptr;
    ObjHero* hero = nullptr;
};

TEST_F(GameRunTest, PickupOutcomes) {
    struct Case {
        const char* what;
        int heroState;
        std::vector<int> props;  // active before the contact
        bool wuDi;
        int classId;
        const char* outcome;
        int coins;
        bool dies;
    };
    const Case cases[] = {
        {"on a wall, nothing", 0, {}, false, 5, "ignored", 0, false},
        {"ordinary fruit", 2, {}, false, 5, "coins", 2, false},
        {"unknown class counts as ordinary", 3, {}, false, 9, "coins", 2, false},
        {"double coins doubles its own 10", 2, {}, false, 1, "prop", 20, false},
        {"frozen", 2, {}, false, 2, "prop", 10, false},
        {"sprint", 2, {}, false, 3, "prop", 10, false},
        {"harmful kills", 2, {}, false, 0, "death", 0, true},
        {"harmful during sprint: nothing", 5, {3}, false, 0, "harmless", 0, false},
        {"shield absorbs before fire", 2, {5, 4}, false, 0, "shield", 0, false},
        {"fire turns harm into coins", 2, {4}, false, 0, "fire", 10, false},
        {"invincible", 2, {}, true, 0, "invincible", 0, false},
    };
    for (const Case& c : cases) {
        SetUp();
        hero->setState(c.heroState);
        for (int p : c.props) run->setPropTime(p);
        if (c.wuDi) hero->setWuDi();
        auto* fruit = ObjFruit::create(c.classId);
        ASSERT_NE(fruit, nullptr) << c.what;
        run->addChild(fruit, 1, 2000);
        run->collision(fruit);
        EXPECT_EQ(lastOutcome(), c.outcome) << c.what;
        EXPECT_EQ(run->getCurMoneyNum(), c.coins) << c.what;
        EXPECT_EQ(hero->getState() == 4, c.dies) << c.what;
        if (std::string(c.outcome) == "shield") {
            EXPECT_FALSE(run->judgePropSkillTime(5)) << c.what;
        }
        TearDown();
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
    const Case cases[] = {
        {"on a wall it still kills", 0, {}, false, "death", true},
        {"sprint smashes", 5, {3}, false, "smashed", false},
        {"shield absorbs one", 2, {5}, false, "shield", false},
        {"fire gives no protection", 2, {4}, false, "death", true},
        {"invincible smashes", 1, {}, true, "invincible", false},
    };
    for (const Case& c : cases) {
        SetUp();
        hero->setState(c.heroState);
        for (int p : c.props) run->setPropTime(p);
        if (c.wuDi) hero->setWuDi();
        auto* barrier = ObjBarrier::create(0);
        ASSERT_NE(barrier, nullptr);
        run->addChild(barrier, 1, 2001);
        run->BarrierCollision(barrier);
        EXPECT_EQ(lastOutcome(), c.outcome) << c.what;
        EXPECT_EQ(hero->getState() == 4, c.dies) << c.what;
        TearDown();
    }
}

TEST_F(GameRunTest, ShieldAbsorbsExactlyOneHit) {
    hero->setState(2);
    run->castSkill1();
    run->castSkill1();  // recast restarts the timer, still one hit
    EXPECT_FLOAT_EQ(run->getPropTime(5), 10);
    for (int i = 0; i < 2; ++i) {
        auto* barrier = ObjBarrier::create(0);
        run->addChild(barrier, 1, 2001);
        run->BarrierCollision(barrier);
    }
    auto contacts = events("contact");
    ASSERT_EQ(contacts.size(), 2u);
    EXPECT_EQ(contacts[0]["outcome"], "shield");
    EXPECT_EQ(contacts[1]["outcome"], "death");
}

TEST_F(GameRunTest, ComboBonusCountsAsAHit) {
    for (int i = 0; i < 9; ++i) run->addMoney(2);
    EXPECT_EQ(run->getComboCount(), 9);
    EXPECT_EQ(run->getCurMoneyNum(), 18);
    run->addMoney(2);  // the tenth hit: bonus 10, which is itself the eleventh
    EXPECT_EQ(run->getComboCount(), 11);
    EXPECT_EQ(run->getCurMoneyNum(), 30);
    ASSERT_EQ(events("effect").size(), 1u);
    EXPECT_EQ(events("effect")[0]["name"], "combo");
    // Under double coins the bonus is 20.
    run->setPropTime(1);
    for (int i = 0; i < 9; ++i) run->addMoney(2);
    EXPECT_EQ(run->getComboCount(), 21);
    EXPECT_EQ(run->getCurMoneyNum(), 30 + 9 * 4 + 20);
}

TEST_F(GameRunTest, ComboBreaksAfterOneSecond) {
    run->startGame();
    frames(1);
    run->addMoney(2);
    frames(59);
    EXPECT_EQ(run->getComboCount(), 1);
    frames(2);
    EXPECT_EQ(run->getComboCount(), 0);
    run->addMoney(2);
    EXPECT_EQ(run->getComboCount(), 1);
}

TEST_F(GameRunTest, PropTimersRunOutAndExclude) {
    run->startGame();
    hero->setState(2);
    run->setPropTime(3);
    hero->setState(5);
    run->setPropTime(2);  // frozen during sprint ends sprint at once
    EXPECT_FALSE(run->judgePropSkillTime(3));
    EXPECT_NE(hero->getState(), 5);
    EXPECT_TRUE(hero->getIsWuDi());
    frames(5 * 60 + 2);
    EXPECT_FALSE(run->judgePropSkillTime(2));
    EXPECT_FLOAT_EQ(hero->getCurSpeed(), 8);
    bool expired = false;
    for (const auto& e : events("prop"))
        if (e["id"] == 2 && e["action"] == "expire") expired = true;
    EXPECT_TRUE(expired);
}

TEST_F(GameRunTest, DistanceAndScrolling) {
    EXPECT_EQ(run->getPathHeight(), 0);
    frames(2);
    EXPECT_EQ(run->getPathHeight(), 0) << "nothing moves before the start";
    run->startGame();
    frames(1);
    EXPECT_EQ(run->getPathHeight(), static_cast<int>(hero->getEyeY() * 10 / 960));
    EXPECT_FLOAT_EQ(run->getPositionY(), -hero->getEyeY());
    int last = run->getPathHeight();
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
    eng::KeyValueStore::get().setInteger("rank0", 1);
    GameData::getInstance()->readLengthRank();
    run->startGame();
    frames(400);
    int shown = 0;
    for (const auto& e : events("effect"))
        if (e["name"] == "newrecord") ++shown;
    EXPECT_EQ(shown, 1);
    int sounds = 0;
    for (const auto& e : events("sound"))
        if (e["file"] == "music/xinjilu.mp3") ++sounds;
    EXPECT_LE(sounds, 1);
}

TEST_F(GameRunTest, StartEffectThenLevelOneBanner) {
    run->startGame();
    EXPECT_TRUE(run->isStarted());
    frames(29);
    EXPECT_TRUE(events("level").empty());
    frames(600);
    auto levels = events("level");
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels[0]["level"], 1);
}

}  // namespace
