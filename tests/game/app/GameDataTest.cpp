#include <array>

#include "engine/store/KeyValueStore.h"
#include "game/app/GameData.h"
#include "tests/support/TestSupport.h"

namespace {

class GameDataTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        openStore();
    }
    void TearDown() override {
        eng::KeyValueStore::get().close();
        EngineTest::TearDown();
    }
    // The record is a process-wide singleton; reloading it from a fresh store gives a new player.
    void openStore() {
        ASSERT_TRUE(eng::KeyValueStore::get().open((dir / "save.db").string()));
        GameData::getInstance()->reload();
    }
    std::array<int, 8> ranking() const {
        std::array<int, 8> r{};
        for (int i = 0; i < 8; ++i) r[i] = GameData::getInstance()->getLengthRank(i);
        return r;
    }
    void setRanking(const std::array<int, 8>& r) {
        for (int i = 0; i < 8; ++i) eng::KeyValueStore::get().setInteger("rank" + std::to_string(i), r[i]);
        GameData::getInstance()->readLengthRank();
    }
    test::TempDir dir;
};

TEST_F(GameDataTest, NewPlayerDefaults) {
    GameData* d = GameData::getInstance();
    EXPECT_EQ(d->getMoneyNum(), 0);
    EXPECT_EQ(d->getPropNum(0), 3);
    EXPECT_EQ(d->getPropNum(1), 3);
    EXPECT_EQ(ranking(), (std::array<int, 8>{}));
    EXPECT_FALSE(d->getIsFirst());
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(d->getTeachbool(i));
}

TEST_F(GameDataTest, EnteringADistance) {
    struct Case {
        std::array<int, 8> before;
        int value;
        std::array<int, 8> after;
    };
    const Case cases[] = {
        {{90, 50, 50, 20, 0, 0, 0, 0}, 50, {90, 50, 50, 50, 20, 0, 0, 0}},
        {{80, 70, 60, 50, 40, 30, 20, 10}, 5, {80, 70, 60, 50, 40, 30, 20, 10}},
        {{80, 70, 60, 50, 40, 30, 20, 10}, 10, {80, 70, 60, 50, 40, 30, 20, 10}},
        {{80, 70, 60, 50, 40, 30, 20, 10}, 99, {99, 80, 70, 60, 50, 40, 30, 20}},
        {{0, 0, 0, 0, 0, 0, 0, 0}, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        setRanking(c.before);
        trace.clear();
        GameData::getInstance()->saveLengthRank(c.value);
        EXPECT_EQ(ranking(), c.after) << "entering " << c.value;
        // All eight keys are written again, even when nothing changed.
        EXPECT_EQ(events("store").size(), 8u);
        GameData::getInstance()->readLengthRank();
        EXPECT_EQ(ranking(), c.after) << "as stored, entering " << c.value;
    }
}

TEST_F(GameDataTest, SortIsStableInsertionSortDescending) {
    int values[] = {3, 9, 3, 1, 9, 0, 7};
    GameData::sort(values, 7);
    EXPECT_EQ(std::vector<int>(values, values + 7), (std::vector<int>{9, 9, 7, 3, 3, 1, 0}));
    int single[] = {4};
    GameData::sort(single, 1);
    EXPECT_EQ(single[0], 4);
}

TEST_F(GameDataTest, PurchaseAndBankingEachLandAsOneGroup) {
    // A group lands at once and is traced in key order; single writes would come in call order
    // (coins first).
    auto landed = [this] {
        std::vector<std::string> keys;
        for (const auto& e : events("store")) keys.push_back(e["key"]);
        trace.clear();
        return keys;
    };
    GameData* d = GameData::getInstance();
    d->saveMoneyNum(300);
    landed();
    d->buyProp(0, 300);
    EXPECT_EQ(landed(), (std::vector<std::string>{"propnum0", "z_moneynum"}));
    d->saveRun(25, 7);
    EXPECT_EQ(landed(), (std::vector<std::string>{"rank0", "rank1", "rank2", "rank3", "rank4", "rank5",
                                                  "rank6", "rank7", "z_moneynum"}));
}

TEST_F(GameDataTest, ChangesSurviveAReopen) {
    GameData* d = GameData::getInstance();
    d->saveMoneyNum(300);
    d->buyProp(1, 300);
    EXPECT_EQ(d->getMoneyNum(), 0);  // the whole balance spent
    d->saveRun(40, 120);
    d->saveIsFirst(true);
    d->saveTeachbool(4);
    eng::KeyValueStore::get().close();
    openStore();
    EXPECT_EQ(d->getMoneyNum(), 40);
    EXPECT_EQ(d->getPropNum(0), 3);
    EXPECT_EQ(d->getPropNum(1), 4);
    EXPECT_EQ(d->getLengthRank(0), 120);
    EXPECT_TRUE(d->getIsFirst());
    EXPECT_TRUE(d->getTeachbool(4));
    EXPECT_FALSE(d->getTeachbool(3));
}

// A save edited out of order reads sorted, so the board and the next entry see a ranking.
TEST_F(GameDataTest, RankingOutOfOrderInTheFileReadsSorted) {
    setRanking({5, 90, 0, 50, 50, 7, 0, 120});
    EXPECT_EQ(ranking(), (std::array<int, 8>{120, 90, 50, 50, 7, 5, 0, 0}));
    GameData::getInstance()->saveLengthRank(60);
    EXPECT_EQ(ranking(), (std::array<int, 8>{120, 90, 60, 50, 50, 7, 5, 0}));
}

}  // namespace

// The runtime drops the record when it closes the store: the next store's player is read afresh, not
// the last one's numbers kept over.
TEST_F(GameDataTest, AReleasedRecordIsReadFromTheNextStore) {
    GameData::getInstance()->saveRun(250, 90);
    eng::KeyValueStore::get().close();
    GameData::release();
    test::TempDir other;
    ASSERT_TRUE(eng::KeyValueStore::get().open((other / "save.db").string()));
    EXPECT_EQ(GameData::getInstance()->getMoneyNum(), 0);
    EXPECT_EQ(GameData::getInstance()->getLengthRank(0), 0);
    eng::KeyValueStore::get().close();
    GameData::release();
    ASSERT_TRUE(eng::KeyValueStore::get().open((dir / "save.db").string()));
    EXPECT_EQ(GameData::getInstance()->getMoneyNum(), 250);
    EXPECT_EQ(GameData::getInstance()->getLengthRank(0), 90);
}
