// Power loss: a child process banks runs and buys skill items through the player record, with the
// trace on, and is killed (SIGKILL) at a random moment. After each kill the store opens, the ranking
// is sorted, coins and stocks are those after a whole number of operations (no half purchase, no
// half banked run), every ranked run has its replay (banked with it) and it checks out, and no
// write the trace acknowledged as a "store" event is lost.
//
// BC_POWER_LOSS_TRIALS sets the number of kills (the test command runs a few dozen;
// scripts/power-loss runs a thousand).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/store/KeyValueStore.h"
#include "game/app/GameData.h"
#include "game/app/ReplayFormat.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int kPrice = 300;

// What the record holds, as the parent expects it.
struct Record {
    int money = 0;
    std::array<int, 2> props{3, 3};
    std::array<int, 8> rank{};
    bool operator==(const Record&) const = default;
};

// The operation series of one trial: banked runs and purchases, from the trial's seed. Each
// operation is one write of the record; `apply` plays it on a record and gives the number of
// "store" events its write traces.
struct Series {
    explicit Series(unsigned seed) : random(seed) {}
    std::mt19937 random;

    template <class Bank, class Buy>
    void next(int money, Bank bank, Buy buy) {
        const int kind = static_cast<int>(random() % 10);
        const int coins = static_cast<int>(random() % 700);
        const int distance = static_cast<int>(random() % 3000);
        const int item = static_cast<int>(random() % 2);
        if (kind < 4 && money >= kPrice)
            buy(item);
        else
            bank(coins, distance);
    }
};

int apply(Series& series, Record& r) {
    int events = 0;
    series.next(
        r.money,
        [&](int coins, int distance) {
            r.money += coins;
            std::array<int, 9> all{};
            std::copy(r.rank.begin(), r.rank.end(), all.begin());
            all[8] = distance;
            GameData::sort(all.data(), 9);
            std::copy(all.begin(), all.begin() + 8, r.rank.begin());
            events = 9;
        },
        [&](int item) {
            r.money -= kPrice;
            r.props[item] += 1;
            events = 2;
        });
    return events;
}

Record readRecord() {
    GameData* d = GameData::getInstance();
    d->readMoneyNum();
    d->readPropNum();
    d->readLengthRank();
    Record r;
    r.money = d->getMoneyNum();
    for (int i = 0; i < 2; ++i) r.props[i] = d->getPropNum(i);
    for (int i = 0; i < 8; ++i) r.rank[i] = d->getLengthRank(i);
    return r;
}

// A banked run's replay: a few kilobytes, ending at its distance.
std::string replayOf(int coins, int distance) {
    replay::File file;
    replay::Run run;
    for (int i = 0; i < 300; ++i)
        run.inputs.push_back({static_cast<std::uint32_t>(i * 7), replay::Input::Kind::Touch,
                              static_cast<std::uint8_t>(i % 3), 0, 270.0f, 480.0f});
    run.seeds = {distance, coins};
    run.distance = distance;
    run.coins = coins;
    run.frames = 2100;
    file.runs.push_back(run);
    return replay::encode(file);
}

[[noreturn]] void player(const std::string& save, const std::string& trace, unsigned seed) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    auto& store = eng::KeyValueStore::get();
    store.open(save);
    if (!eng::Trace::get().open(trace)) _exit(2);
    readRecord();
    GameData* record = GameData::getInstance();
    Series series(seed);
    for (int i = 0; i < 100000; ++i)
        series.next(
            record->getMoneyNum(),
            [&](int coins, int distance) { record->saveRun(coins, distance, replayOf(coins, distance)); },
            [&](int item) { record->buyProp(item, kPrice); });
    _exit(0);
}

// The "store" events of a trace file that were written whole, in order.
std::vector<std::pair<std::string, int>> acknowledged(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    std::vector<std::pair<std::string, int>> events;
    while (std::getline(in, line)) {
        auto j = eng::Trace::Json::parse(line, nullptr, false);
        // The replays' events (sizes, not values) land in the bank's commit, before its z_moneynum.
        if (j.is_discarded() || j.value("event", "") != "store" || j.contains("kept") || j.contains("bytes"))
            continue;
        events.emplace_back(j["key"].get<std::string>(), j["value"].get<int>());
    }
    return events;
}

std::map<std::string, int> keysOf(const Record& r) {
    std::map<std::string, int> k = {
        {"z_moneynum", r.money}, {"propnum0", r.props[0]}, {"propnum1", r.props[1]}};
    for (int i = 0; i < 8; ++i) k["rank" + std::to_string(i)] = r.rank[i];
    return k;
}

TEST(PowerLoss, KilledPlayerNeverLosesAnAcknowledgedWriteNorHalfAPurchase) {
    const char* env = std::getenv("BC_POWER_LOSS_TRIALS");
    const int trials = env ? std::max(1, std::atoi(env)) : 40;
    std::vector<std::string> problems;
    eng::log::setCapture(&problems);
    test::TempDir dir;
    const std::string save = (dir / "save.db").string();
    const std::string traceFile = (dir / "trace.jsonl").string();
    auto& store = eng::KeyValueStore::get();
    std::mt19937 random(20261225);
    std::uniform_int_distribution<int> delayUs(2000, 60000);
    int trialsWithWrites = 0, totalOps = 0;

    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        ASSERT_TRUE(store.open(save));
        const Record start = readRecord();
        store.close();
        const unsigned seed = static_cast<unsigned>(random());

        std::filesystem::remove(traceFile);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) player(save, traceFile, seed);
        usleep(static_cast<useconds_t>(delayUs(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the player ended by itself: " << status;

        const auto traceEvents = acknowledged(traceFile);
        const int events = static_cast<int>(traceEvents.size());
        // Replay the series: the operations whose events were all traced are acknowledged.
        Series series(seed);
        Record acked = start;
        int ops = 0, seen = 0;
        for (;;) {
            Record next = acked;
            Series probe = series;
            const int n = apply(probe, next);
            if (seen + n > events) break;
            series = probe;
            acked = next;
            seen += n;
            ++ops;
        }
        Record inFlight = acked;
        apply(series, inFlight);
        totalOps += ops;
        if (ops > 0) ++trialsWithWrites;
        // The trace says what the acknowledged record holds (a group cut short by the kill is not
        // acknowledged: its operation may or may not have landed).
        std::map<std::string, int> traced;
        for (int e = 0; e < seen; ++e) traced[traceEvents[e].first] = traceEvents[e].second;
        for (const auto& [key, value] : traced) EXPECT_EQ(keysOf(acked)[key], value) << key;

        ASSERT_TRUE(store.open(save));
        ASSERT_TRUE(store.isPersistent());
        const Record found = readRecord();
        // Every run on the board came with its replay, and each checks out (a torn one would be
        // set aside with a line, below).
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(GameData::getInstance()->getRankReplay(i).empty(), found.rank[i] == 0) << "row " << i;
        store.close();
        EXPECT_TRUE(found == acked || found == inFlight)
            << "after " << ops << " acknowledged operations the save holds coins " << found.money
            << ", items " << found.props[0] << "/" << found.props[1] << ", best " << found.rank[0]
            << "; expected coins " << acked.money << " or " << inFlight.money;
        // Sorted as stored, not only as read.
        std::array<int, 8> stored{};
        ASSERT_TRUE(store.open(save));
        for (int i = 0; i < 8; ++i) stored[i] = store.getInteger("rank" + std::to_string(i), 0);
        store.close();
        EXPECT_TRUE(std::is_sorted(stored.rbegin(), stored.rend())) << "ranking out of order";
        EXPECT_GE(found.money, 0);
        if (HasFailure()) break;
    }
    eng::log::setCapture(nullptr);
    EXPECT_TRUE(problems.empty()) << problems.front();
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().string().find(".broken-"), std::string::npos) << entry.path();
    // Most kills must land mid-series, or the test proves little.
    EXPECT_GT(trialsWithWrites, trials / 2);
    if (!HasFailure())
        std::printf(
            "power loss: %d trials, %d killed after writing, %d operations acknowledged, nothing lost\n",
            trials, trialsWithWrites, totalOps);
}

}  // namespace
