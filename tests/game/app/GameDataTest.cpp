#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

#include "engine/store/KeyValueStore.h"
#include "game/app/GameData.h"
#include "game/app/ReplayFormat.h"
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
    // A distance goes in at its sorted place and the last entry drops out: 50 joins the two equal
    // ones and pushes 20 down. A 5, below the lowest entry, changes nothing, and a 10 equal to the
    // lowest leaves the same numbers, while 99 moves everything down and the old 10 is lost.
    const Case cases[] = {
        {{90, 50, 50, 20, 0, 0, 0, 0}, 50, {90, 50, 50, 50, 20, 0, 0, 0}},
        {{80, 70, 60, 50, 40, 30, 20, 10}, 5, {80, 70, 60, 50, 40, 30, 20, 10}},
        {{80, 70, 60, 50, 40, 30, 20, 10}, 10, {80, 70, 60, 50, 40, 30, 20, 10}},
        {{80, 70, 60, 50, 40, 30, 20, 10}, 99, {99, 80, 70, 60, 50, 40, 30, 20}},
        {{0, 0, 0, 0, 0, 0, 0, 0}, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        setRanking(c.before);
        // setRanking has just written eight keys as well; without this they would be counted with
        // the ones below.
        trace.clear();
        GameData::getInstance()->saveLengthRank(c.value);
        EXPECT_EQ(ranking(), c.after) << "entering " << c.value;
        // All eight keys are written again, even when nothing changed.
        EXPECT_EQ(events("store").size(), 8u);
        // Replaces the values in memory with the stored ones, so the second comparison checks the
        // store.
        GameData::getInstance()->readLengthRank();
        EXPECT_EQ(ranking(), c.after) << "as stored, entering " << c.value;
    }
}

TEST_F(GameDataTest, SortIsStableInsertionSortDescending) {
    // Sorted in place, highest first, with duplicates kept; a single element is the shortest input
    // tried.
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
        // Returns the keys written since the last call and empties the trace, so each call covers
        // one step.
        std::vector<std::string> keys;
        for (const auto& e : events("store")) keys.push_back(e["key"]);
        trace.clear();
        return keys;
    };
    GameData* d = GameData::getInstance();
    d->saveMoneyNum(300);
    // The result is dropped on purpose: it removes the write of the starting balance from the
    // trace.
    landed();
    d->buyProp(0, 300);
    EXPECT_EQ(landed(), (std::vector<std::string>{"propnum0", "z_moneynum"}));
    // The first number is the coins and the second the distance, so banking touches the balance
    // and all eight ranks: nine keys in one group.
    d->saveRun(25, 7);
    EXPECT_EQ(landed(), (std::vector<std::string>{"rank0", "rank1", "rank2", "rank3", "rank4", "rank5",
                                                  "rank6", "rank7", "z_moneynum"}));
}

TEST_F(GameDataTest, ChangesSurviveAReopen) {
    GameData* d = GameData::getInstance();
    d->saveMoneyNum(300);
    // The price equals the balance, which must be enough: the coins go to 0 and the second prop
    // from its default of 3 to 4.
    d->buyProp(1, 300);
    EXPECT_EQ(d->getMoneyNum(), 0);  // the whole balance spent
    d->saveRun(40, 120);
    d->saveIsFirst(true);
    d->saveTeachbool(4);
    eng::KeyValueStore::get().close();
    // The pointer d stays good because the singleton remains; only its values are read anew, so
    // what follows comes from the file.
    openStore();
    // The 40 coins of the run on top of the empty balance; the purchase must not have been undone.
    EXPECT_EQ(d->getMoneyNum(), 40);
    EXPECT_EQ(d->getPropNum(0), 3);
    EXPECT_EQ(d->getPropNum(1), 4);
    EXPECT_EQ(d->getLengthRank(0), 120);
    EXPECT_TRUE(d->getIsFirst());
    EXPECT_TRUE(d->getTeachbool(4));
    EXPECT_FALSE(d->getTeachbool(3));
}

// A replay file of one run ending at `distance`; `tag` (its coins) tells runs of one distance apart.
std::string replayOf(int distance, int tag) {
    replay::File file;
    replay::Run run;
    run.seeds = {11, 22, tag};
    run.inputs.push_back({3, replay::Input::Kind::Touch, 0, 0, 270, 500});
    run.distance = distance;
    run.coins = tag;
    run.frames = 600;
    file.runs.push_back(run);
    return replay::encode(file);
}

// The run a row's replay holds, as (distance, tag), or (-1, -1) for none.
std::pair<int, int> replayed(int row) {
    const std::string bytes = GameData::getInstance()->getRankReplay(row);
    if (bytes.empty()) return {-1, -1};
    std::string error;
    auto file = replay::decode(bytes, error);
    if (!file || file->runs.size() != 1) return {-2, -2};
    return {file->runs[0].distance, file->runs[0].coins};
}

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each banked run's replay goes to its distance's row and moves down with it; the one pushed off
// the board goes; a run banked without a replay keeps its row empty of one. All of it in the one
// write of the bank, and as it was after a reopen.
TEST_F(GameDataTest, ReplaysMoveWithTheRankingAndFallOffWithTheirRuns) {
    GameData* d = GameData::getInstance();
    struct Bank {
        int distance, tag;  // tag 0: banked without a replay
    };
    const Bank banks[] = {{50, 1}, {90, 2}, {50, 3}, {20, 0},   {120, 4}, {10, 5}, {70, 6},
                          {30, 7}, {60, 8}, {5, 9},  {200, 10}, {50, 11}, {0, 12}};
    std::vector<Bank> board;  // the expected ranking, best first, equal distances in banking order
    for (const Bank& b : banks) {
        SCOPED_TRACE("banking " + std::to_string(b.distance));
        auto at =
            std::find_if(board.begin(), board.end(), [&](const Bank& e) { return e.distance < b.distance; });
        board.insert(at, b);
        while (board.size() > 8) board.pop_back();
        const std::uint64_t writes = eng::KeyValueStore::get().writeCount();
        trace.clear();
        d->saveRun(1, b.distance, b.tag ? replayOf(b.distance, b.tag) : "");
        EXPECT_EQ(eng::KeyValueStore::get().writeCount(), writes + 1);  // one write, replays included
        for (int reopen = 0; reopen < 2; ++reopen) {
            for (int i = 0; i < 8; ++i) {
                const int distance = i < static_cast<int>(board.size()) ? board[i].distance : 0;
                const int tag = i < static_cast<int>(board.size()) ? board[i].tag : 0;
                EXPECT_EQ(d->getLengthRank(i), distance) << "row " << i;
                EXPECT_EQ(replayed(i), tag ? std::make_pair(distance, tag) : std::make_pair(-1, -1))
                    << "row " << i;
            }
            eng::KeyValueStore::get().close();
            openStore();
        }
    }
    EXPECT_TRUE(problems.empty()) << problems.front();
    // Only the rows whose replay changed are written: banking 0 on a full board moves nothing.
    trace.clear();
    d->saveRun(0, 0, replayOf(0, 13));
    for (const auto& e : events("store")) EXPECT_EQ(e.count("bytes"), 0u) << e.dump();
    EXPECT_EQ(d->getRankReplay(8), "");
    EXPECT_EQ(d->getRankReplay(-1), "");
}

// A replay that is damaged, of another version, holds other than one run or ends elsewhere than on
// the board is set aside with one line naming the save; the ranking stays whole. Replays follow
// their distances when the file's order is not the board's (a file edited by hand, or a ranking
// moved by a game that kept no replays).
TEST_F(GameDataTest, ADamagedReplayIsSetAsideWhileTheRankingStays) {
    auto& store = eng::KeyValueStore::get();
    std::string flipped = replayOf(90, 2);
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x10);
    std::string cut = replayOf(70, 3);
    cut.resize(cut.size() - 5);
    replay::File two;
    std::string error;
    two.runs = {replay::decode(replayOf(60, 4), error)->runs[0],
                replay::decode(replayOf(60, 5), error)->runs[0]};
    replay::File other = *replay::decode(replayOf(50, 6), error);
    other.simulation = replay::kSimulationVersion + 1;
    struct Row {
        int distance;
        std::string replay;
        const char* problem;  // the set-aside line's reason, or nullptr when the replay is good
    };
    const Row rows[] = {
        {120, replayOf(120, 1), nullptr},
        {90, flipped, "damaged"},
        {70, cut, "cut short"},
        {60, replay::encode(two), "2 runs"},
        {50, replay::encode(other), "another version"},
        {40, replayOf(45, 7), "not on the ranking"},
        {30, "not a replay at all", ""},
        {20, replayOf(120, 8), "every run of 120 on the ranking has its replay already"},
    };
    store.transaction([&] {
        for (int i = 0; i < 8; ++i) {
            store.setInteger("rank" + std::to_string(i), rows[i].distance);
            if (!rows[i].replay.empty()) store.setBytes("rankreplay" + std::to_string(i), rows[i].replay);
        }
    });
    const std::string before = readAll(dir / "save.db") + readAll(dir / "save.db-wal");
    problems.clear();
    GameData* d = GameData::getInstance();
    d->reload();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(d->getLengthRank(i), rows[i].distance);
    EXPECT_EQ(replayed(0), std::make_pair(120, 1));
    for (int i = 1; i < 8; ++i) EXPECT_EQ(d->getRankReplay(i), "") << "row " << i;
    ASSERT_EQ(problems.size(), 7u);
    std::size_t line = 0;
    for (int i = 0; i < 8; ++i) {
        if (!rows[i].problem) continue;
        SCOPED_TRACE(problems[line]);
        EXPECT_NE(problems[line].find((dir / "save.db").string()), std::string::npos);
        EXPECT_NE(problems[line].find("ranked run " + std::to_string(i + 1) + " is set aside"),
                  std::string::npos);
        EXPECT_NE(problems[line].find(rows[i].problem), std::string::npos);
        ++line;
    }
    // Reading sets nothing aside in the file: it is as it was.
    EXPECT_EQ(readAll(dir / "save.db") + readAll(dir / "save.db-wal"), before);

    // The file out of the board's order: each replay goes with its distance.
    store.transaction([&] {
        const int order[] = {30, 120, 0, 90, 90, 60, 0, 10};
        for (int i = 0; i < 8; ++i) {
            store.setInteger("rank" + std::to_string(i), order[i]);
            store.setBytes("rankreplay" + std::to_string(i), order[i] ? replayOf(order[i], i + 1) : "");
        }
    });
    problems.clear();
    d->reload();
    const std::pair<int, int> expected[] = {{120, 2}, {90, 4}, {90, 5},  {60, 6},
                                            {30, 1},  {10, 8}, {-1, -1}, {-1, -1}};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(replayed(i), expected[i]) << "row " << i;
    EXPECT_TRUE(problems.empty()) << problems.front();
    // The next bank writes them on the rows they now hold.
    d->saveRun(0, 100, replayOf(100, 9));
    eng::KeyValueStore::get().close();
    openStore();
    const std::pair<int, int> after[] = {{120, 2}, {100, 9}, {90, 4}, {90, 5},
                                         {60, 6},  {30, 1},  {10, 8}, {-1, -1}};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(replayed(i), after[i]) << "row " << i;
    EXPECT_TRUE(problems.empty()) << problems.front();
}

// A replay playing back banks its run in memory only: not a byte of the save changes.
TEST_F(GameDataTest, NothingIsWrittenWhileAReplayPlaysBack) {
    GameData* d = GameData::getInstance();
    d->saveRun(30, 80, replayOf(80, 1));
    const std::string before = readAll(dir / "save.db") + readAll(dir / "save.db-wal");
    const std::uint64_t writes = eng::KeyValueStore::get().writeCount();
    trace.clear();
    d->beginPlayback(d->snapshot());
    EXPECT_TRUE(d->playingBack());
    d->saveRun(10, 500, replayOf(500, 2));
    d->buyProp(0, 5);
    d->saveTeachbool(2);
    d->saveIsFirst(true);
    EXPECT_EQ(d->getLengthRank(0), 500);
    EXPECT_EQ(replayed(0), std::make_pair(500, 2));
    EXPECT_EQ(replayed(1), std::make_pair(80, 1));
    EXPECT_TRUE(events("store").empty());
    EXPECT_EQ(eng::KeyValueStore::get().writeCount(), writes);
    EXPECT_EQ(readAll(dir / "save.db") + readAll(dir / "save.db-wal"), before);
    GameData::release();  // as the runtime does; the record is read again from the store
    EXPECT_EQ(GameData::getInstance()->getLengthRank(0), 80);
    EXPECT_EQ(replayed(0), std::make_pair(80, 1));
}

// A save edited out of order reads sorted, so the board and the next entry see a ranking.
TEST_F(GameDataTest, RankingOutOfOrderInTheFileReadsSorted) {
    setRanking({5, 90, 0, 50, 50, 7, 0, 120});
    EXPECT_EQ(ranking(), (std::array<int, 8>{120, 90, 50, 50, 7, 5, 0, 0}));
    // 60 goes in behind 90 and the second of the two zeros falls off the end, which works only
    // because the list was sorted when it was read.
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
