// The session and the bank: without --record the session keeps the live run, and hands its replay
// to the bank once, for the result the run ended with; a run played back, or one whose frames the
// host did not count, has none.
#include <gtest/gtest.h>

#include "engine/base/Clock.h"
#include "engine/director/Director.h"
#include "engine/store/KeyValueStore.h"
#include "game/app/GameData.h"
#include "game/app/ReplayFormat.h"
#include "game/app/ReplaySession.h"
#include "tests/support/TestSupport.h"

namespace {

class ReplayBank : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(eng::KeyValueStore::get().open((dir / "save.db").string()));
        GameData::release();
        session.stop();
    }
    void TearDown() override {
        session.stop();
        eng::KeyValueStore::get().close();
        GameData::release();
        EngineTest::TearDown();
    }
    // A run as the game scene and the host tell it: built (drawing two seeds), entered, `frames`
    // frame loops with a touch in the second, failed with `distance` and `coins`.
    void playRun(int frames, int distance, int coins) {
        session.runBuilt();
        eng::sys::randomSeed();
        eng::sys::randomSeed();
        session.runEntered(nullptr);
        for (int f = 0; f < frames; ++f) {
            if (f == 1) eng::Director::get().handleTouch(eng::EventDispatcher::Phase::Began, 0, {270, 480});
            session.beginFrame();
            session.endFrame();
        }
        session.runEnded(distance, coins);
    }

    test::TempDir dir;
    replay::Session& session = replay::Session::get();
};

TEST_F(ReplayBank, TheLiveRunIsHandedToTheBankOnceForItsOwnResult) {
    playRun(5, 40, 3);
    EXPECT_EQ(session.takeReplay(41, 3), "") << "another distance";
    EXPECT_EQ(session.takeReplay(40, 2), "") << "other coins";
    const std::string bytes = session.takeReplay(40, 3);
    std::string error;
    auto file = replay::decode(bytes, error);
    ASSERT_TRUE(file) << error;
    ASSERT_EQ(file->runs.size(), 1u);
    const replay::Run& run = file->runs[0];
    EXPECT_EQ(run.distance, 40);
    EXPECT_EQ(run.coins, 3);
    EXPECT_EQ(run.frames, 5u);
    EXPECT_EQ(run.seeds.size(), 2u);
    ASSERT_EQ(run.inputs.size(), 1u);
    EXPECT_EQ(run.inputs[0].frame, 1u);
    EXPECT_FALSE(session.recording()) << "keeping is not recording to a file";
    EXPECT_EQ(session.takeReplay(40, 3), "") << "handed out twice";
    EXPECT_TRUE(events("replay").empty()) << "keeping marks nothing in the trace";

    // The next run built drops a replay the bank never took.
    playRun(4, 50, 1);
    session.runBuilt();
    EXPECT_EQ(session.takeReplay(50, 1), "");

    // A host that counts no frame loops makes nothing worth banking.
    session.stop();
    playRun(0, 50, 1);
    EXPECT_EQ(session.takeReplay(50, 1), "");
}

TEST_F(ReplayBank, ARunPlayedBackHasNoReplayToBank) {
    playRun(5, 40, 3);
    std::string error;
    auto file = replay::decode(session.takeReplay(40, 3), error);
    ASSERT_TRUE(file) << error;
    session.play(file->runs[0], "x.bcr");
    playRun(5, 40, 3);
    EXPECT_EQ(session.takeReplay(40, 3), "");
    EXPECT_TRUE(GameData::getInstance()->playingBack());
}

}  // namespace
