/*
 * Starts the game through its application delegate and checks the launch settings, the pause in
 * the background and the saving of data that could not be written before. The fixture uses the
 * real assets from the source tree but a save file in a temporary folder. Each test creates a
 * delegate, launches it and then calls the background and foreground hooks itself, as a platform
 * host would. The store has to be open before the launch, because the game's record is kept in it.
 */
#include <sqlite3.h>

#include "engine/director/Director.h"
#include "engine/files/FileSystem.h"
#include "engine/store/KeyValueStore.h"
#include "game/app/AppDelegate.h"
#include "game/app/GameData.h"
#include "game/app/GameScene.h"
#include "game/objects/ObjHero.h"
#include "game/run/GameRun.h"
#include "tests/support/TestSupport.h"

namespace {

class AppDelegateTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Set after the base SetUp so that these roots are the ones in force: the launch builds
        // real scenes, which need the game's own files.
        eng::FileSystem::get().setRoots({test::sourceDir() / "assets"});
        ASSERT_TRUE(eng::KeyValueStore::get().open((save / "save.db").string()));
        eng::Director::reset();
    }
    void TearDown() override {
        EngineTest::TearDown();
        eng::KeyValueStore::get().close();
    }
    // Members are destroyed after TearDown, so the store is closed before this folder object goes.
    test::TempDir save;
};

TEST_F(AppDelegateTest, LaunchConfiguresTheViewAndRunsARun) {
    auto& director = eng::Director::get();
    // Values a host might have left behind; the launch sets its own.
    director.setDesignResolution({100, 100});
    // A square size at odds with the 540 by 960 design, so the checks below can only pass if the
    // launch sets its own.
    director.setFrameSize({1080, 1080});
    director.setDisplayStats(true);
    director.setAnimationInterval(1.0 / 30.0);
    AppDelegate app(AppDelegate::FirstScene::Game);
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_EQ(director.getDesignResolution(), eng::Size(540, 960));
    EXPECT_EQ(director.getFrameSize(), eng::Size(540, 960));
    EXPECT_FALSE(director.isDisplayStats());
    EXPECT_DOUBLE_EQ(director.getAnimationInterval(), 1.0 / 60.0);
    EXPECT_NE(dynamic_cast<GameScene*>(director.getRunningScene()), nullptr);
    EXPECT_EQ(problems, std::vector<std::string>{});
    // A square screen shows the whole design area, scaled alike in both directions and centred.
    director.setFrameSize({1080, 1080});
    // The height is the tighter side: 1080 / 960 is 1.125 while 1080 / 540 is 2. At 1.125 the
    // design is 607.5 wide, which leaves (1080 - 607.5) / 2 = 236.25 on either side and nothing
    // above or below.
    eng::Viewport v = director.viewport();
    EXPECT_FLOAT_EQ(v.scale, 1080.0f / 960.0f);
    EXPECT_FLOAT_EQ(v.offsetX, (1080 - 540 * v.scale) / 2);
    EXPECT_FLOAT_EQ(v.offsetY, 0);
}

TEST_F(AppDelegateTest, BackgroundHoldsTheRunWhereItIs) {
    auto& director = eng::Director::get();
    GameData::getInstance()->saveIsFirst(true);  // no help panel: the run starts by itself
    AppDelegate app(AppDelegate::FirstScene::Game);
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    auto* scene = dynamic_cast<GameScene*>(director.getRunningScene());
    ASSERT_NE(scene, nullptr);
    // Time for the run to get going, so that the hero is moving and a pause can be told from a run
    // that never started.
    frames(60);
    GameRun* run = scene->getGameLayer();
    ASSERT_TRUE(run->isStarted());
    const eng::Vec2 at = run->getHero()->getPosition();
    const auto count = director.frameCount();
    app.applicationDidEnterBackground();
    frames(120);
    // The 120 frames asked for in the background neither count nor move the hero.
    EXPECT_EQ(director.frameCount(), count);
    EXPECT_EQ(run->getHero()->getPosition(), at);
    EXPECT_EQ(director.getRunningScene(), scene);
    app.applicationWillEnterForeground();
    frames(1);
    // Exactly one more, so the frames missed in the background are not made up on return.
    EXPECT_EQ(director.frameCount(), count + 1);
    EXPECT_NE(run->getHero()->getPosition(), at);
}

// A phone may kill a game in the background without another word: a purchase that another
// program's lock kept from the file is written as the game goes there.
TEST_F(AppDelegateTest, BackgroundWritesWhatTheFileMissed) {
    AppDelegate app(AppDelegate::FirstScene::Menu);
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    const std::string file = (save / "save.db").string();
    // Reads through a connection of its own, so it sees what is committed to the file and not what
    // the game holds in memory. It returns -1 when the file cannot be opened or has no such key,
    // which no expected balance here equals.
    auto onDisk = [&](const char* key) {
        sqlite3* db = nullptr;
        sqlite3_stmt* s = nullptr;
        int value = -1;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "SELECT value FROM entries WHERE key = ?", -1, &s, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(s, 1, key, -1, SQLITE_STATIC);
            if (sqlite3_step(s) == SQLITE_ROW) value = sqlite3_column_int(s, 0);
        }
        // The statement must go before the connection, as SQLite will not close one with
        // statements still open. Both calls accept null, so the paths where opening or preparing
        // failed can end here too.
        sqlite3_finalize(s);
        sqlite3_close(db);
        return value;
    };
    GameData::getInstance()->saveMoneyNum(1000);
    // Proves that writes normally reach the file at once, so the delay seen later comes from the
    // lock.
    ASSERT_EQ(onDisk("z_moneynum"), 1000);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // An exclusive transaction keeps other connections from writing until the commit, so the
    // purchase in between changes the balance in memory only.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    GameData::getInstance()->buyProp(0, 300);
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    ASSERT_EQ(problems.size(), 1u);  // the refused write, said once
    problems.clear();

    app.applicationDidEnterBackground();
    // 1000 less the price of 300. No new purchase or save was made after the lock went, so the
    // write can only come from entering the background.
    EXPECT_EQ(onDisk("z_moneynum"), 700);
    app.applicationWillEnterForeground();
}

}  // namespace
