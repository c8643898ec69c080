// The ghost race, headless on the game's own course: a run is recorded (with its hero's track), a
// second session is handed that replay as the best run's (--best-replay), dies once, and races it
// from the results' race button, under another clock and seed and with other touches. The ghost
// shows the recorded hero frame for frame; the race takes the recorded seeds in order; the race run,
// recorded and then played back alone (no ghost), writes the same trace: the ghost changed nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/app/ReplayFormat.h"
#include "tests/support/TestSupport.h"

namespace {

using Json = nlohmann::json;

using test::bytesOf;
using test::traceOf;

int host(const test::TempDir& dir, const std::string& args) {
    const std::string cmd =
        "cd '" + dir.path().string() + "' && '" BC_HOST_EXE "' --headless --mute " + args + " 2>stderr.txt";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

replay::File fileOf(const std::filesystem::path& path) {
    std::string error;
    auto file = replay::decode(bytesOf(path), error);
    EXPECT_TRUE(file) << path << ": " << error;
    return file ? *file : replay::File{};
}

// The events of the run whose "replay" marker of `state` is the `nth`, frames counted from its
// frame 0 up to `frames`; markers, the store's and the ghost's events left out.
std::vector<Json> runEvents(const std::vector<Json>& trace, const std::string& state, int nth,
                            std::uint32_t frames) {
    std::size_t i = 0;
    for (int seen = -1; i < trace.size(); ++i)
        if (trace[i]["event"] == "replay" && trace[i]["state"] == state && ++seen == nth) break;
    if (i >= trace.size()) return {};
    const int start = trace[i]["frame"].get<int>() + (trace[i]["inFrame"].get<bool>() ? 1 : 0);
    if (i + 1 < trace.size() && trace[i + 1]["event"] == "scene") ++i;
    std::vector<Json> out;
    for (++i; i < trace.size(); ++i) {
        Json e = trace[i];
        const int frame = e["frame"].get<int>() - start;
        if (frame > static_cast<int>(frames)) break;
        if (frame < 0 || e["event"] == "store" || e["event"] == "replay" || e["event"] == "ghost") continue;
        e["frame"] = frame;
        out.push_back(e);
    }
    // During the fade from the run before, the scene being left reports its run first.
    std::map<int, int> reports;
    for (const Json& e : out) reports[e["frame"]] += e["event"] == "run";
    std::erase_if(out, [&](const Json& e) {
        int& n = reports[e["frame"]];
        return e["event"] == "run" && n == 2 && --n;
    });
    return out;
}

class Race : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new test::TempDir();
        const test::TempDir& d = *dir_;
        // The best run: the help closed, six jumps, the death, the failure panel's button banks it.
        d.write("a.txt",
                "60 tap 270 92\n200 tap 270 500\n260 tap 270 500\n400 tap 270 500\n520 tap 270 500\n"
                "560 tap 270 500\n700 tap 270 500\n800 tap 270 380\n");
        ASSERT_EQ(host(d,
                       "--start game --frames 1000 --seed 1 --clock 1000 --save a.db --script a.txt "
                       "--record a.bcr --trace a.jsonl"),
                  0);
        std::filesystem::copy_file(d.path() / "a.db", d.path() / "b.db");
        // A run climbs untouched to its death; its results' race button starts the race, which
        // jumps at other times.
        d.write("b.txt",
                "680 tap 270 380\n780 tap 270 120  # race best\n1000 tap 270 500\n1120 tap 270 500\n"
                "1200 tap 270 500\n1320 tap 270 500\n1420 tap 270 500\n1680 tap 270 380  # banks the race\n");
        ASSERT_EQ(host(d,
                       "--start game --frames 2300 --seed 7 --clock 5000 --save b.db --best-replay a.bcr "
                       "--script b.txt --record b.bcr --trace b.jsonl --dump-scene 400:run.json "
                       "--dump-scene 1100:race.json"),
                  0);
        best_ = new replay::File(fileOf(d.path() / "a.bcr"));
        raced_ = new replay::File(fileOf(d.path() / "b.bcr"));
    }
    static void TearDownTestSuite() {
        delete best_;
        delete raced_;
        delete dir_;
    }
    static test::TempDir* dir_;
    static replay::File* best_;
    static replay::File* raced_;
};

test::TempDir* Race::dir_ = nullptr;
replay::File* Race::best_ = nullptr;
replay::File* Race::raced_ = nullptr;

TEST_F(Race, TheRecordedTrackIsTheHerosAndTheGhostShowsItFrameForFrame) {
    ASSERT_EQ(best_->runs.size(), 1u);
    const replay::Run& best = best_->runs[0];
    ASSERT_GT(best.track.size(), 300u);
    // The hero of each frame the best run moved, as its trace has it.
    std::vector<Json> moved;
    for (const Json& e : traceOf(dir_->path() / "a.jsonl"))
        if (e["event"] == "run" && e["started"] == true && e["hero"]["state"] != 4)
            moved.push_back(e["hero"]);
    ASSERT_GE(moved.size(), best.track.size());
    for (std::size_t i = 0; i < best.track.size(); ++i) {
        ASSERT_EQ(best.track[i].x, moved[i]["x"].get<float>()) << i;
        ASSERT_EQ(best.track[i].y, moved[i]["y"].get<float>()) << i;
        ASSERT_EQ(best.track[i].state, moved[i]["state"].get<int>()) << i;
        ASSERT_EQ(best.track[i].visible, moved[i]["visible"].get<bool>()) << i;
    }
    // The ghost of the race: every frame of the track, in order, where the hero stood.
    std::vector<Json> ghost;
    for (const Json& e : traceOf(dir_->path() / "b.jsonl"))
        if (e["event"] == "ghost") ghost.push_back(e);
    ASSERT_EQ(ghost.size(), best.track.size());
    for (std::size_t i = 0; i < ghost.size(); ++i) {
        ASSERT_EQ(ghost[i]["index"].get<std::size_t>(), i);
        ASSERT_EQ(ghost[i]["x"].get<float>(), best.track[i].x) << i;
        ASSERT_EQ(ghost[i]["y"].get<float>(), best.track[i].y) << i;
        ASSERT_EQ(ghost[i]["state"].get<int>(), best.track[i].state) << i;
    }
    // It moves a frame at a time with the race run: its first frame is the race's first moving one.
    int raceStart = -1;
    for (const Json& e : traceOf(dir_->path() / "b.jsonl"))
        if (e["event"] == "replay" && e["state"] == "recording" && e["inFrame"] == true)
            raceStart = e["frame"];
    EXPECT_GT(ghost.front()["frame"].get<int>(), raceStart);
    EXPECT_EQ(ghost.back()["frame"].get<int>() - ghost.front()["frame"].get<int>(),
              static_cast<int>(ghost.size()) - 1);
}

// The seeds of a run's draws of one kind (chunk choices or the others), in order.
std::vector<std::int64_t> seedsOf(const replay::Run& run, bool course) {
    std::vector<std::int64_t> out;
    for (std::size_t i = 0; i < run.seeds.size(); ++i)
        if (run.courseDraws.at(i) == course) out.push_back(run.seeds[i]);
    return out;
}

// The chunks a session's `nth` run stacked ({kind, index} from its "chunk" events), the first
// (always a1, no draw) left out.
std::vector<std::pair<int, int>> chunksOf(const std::vector<Json>& trace, int nth) {
    std::vector<std::pair<int, int>> out;
    int run = -1;
    for (const Json& e : trace) {
        if (e["event"] == "chunk" && e["base"] == 1920.0)
            ++run;
        else if (e["event"] == "chunk" && run == nth)
            out.emplace_back(e["kind"], e["index"]);
    }
    return out;
}

TEST_F(Race, TheRaceTakesTheBestRunsSeedsInOrderWhateverTheClockAndClimbsItsCourse) {
    ASSERT_EQ(raced_->runs.size(), 2u);
    const replay::Run& best = best_->runs[0];
    const replay::Run& race = raced_->runs[1];
    ASSERT_EQ(best.courseDraws.size(), best.seeds.size());
    // Another clock and seed: the session's own first run drew other seeds...
    EXPECT_NE(raced_->runs[0].seeds.front(), best.seeds.front());
    // ...the race drew the best run's, in order, each kind its own (and fresh ones past them),
    // although its other touches made other sound draws.
    for (bool course : {true, false}) {
        const auto want = seedsOf(best, course), got = seedsOf(race, course);
        ASSERT_FALSE(want.empty() || got.empty()) << course;
        for (std::size_t i = 0; i < want.size() && i < got.size(); ++i)
            ASSERT_EQ(got[i], want[i]) << course << i;
        if (course) {
            ASSERT_GT(got.size(), want.size());  // it climbed past the best run's course
            EXPECT_NE(got[want.size()], want.back());
        }
    }
    EXPECT_NE(seedsOf(race, false).size(), seedsOf(best, false).size());
    // So it stacked the best run's chunks, one for one.
    const auto bestChunks = chunksOf(traceOf(dir_->path() / "a.jsonl"), 0);
    const auto raceChunks = chunksOf(traceOf(dir_->path() / "b.jsonl"), 1);
    ASSERT_GE(bestChunks.size(), 4u);
    ASSERT_GE(raceChunks.size(), bestChunks.size());
    EXPECT_TRUE(std::equal(bestChunks.begin(), bestChunks.end(), raceChunks.begin()));
    // It keeps its own track, as any recorded run, and it banked as any run.
    EXPECT_FALSE(race.track.empty());
    std::vector<Json> banks;
    for (const Json& e : traceOf(dir_->path() / "b.jsonl"))
        if (e["event"] == "bank") banks.push_back(e);
    ASSERT_EQ(banks.size(), 2u);
    EXPECT_EQ(banks[1]["distance"], race.distance);
    EXPECT_EQ(banks[1]["coins"], race.coins);
}

TEST_F(Race, ARaceAloneSaysSoOverTheHudWithTheBestRunsDistance) {
    // The texts on screen under the race's plate (tag 841's the best run's distance).
    for (const auto& [file, racing] : {std::pair{"run.json", false}, std::pair{"race.json", true}}) {
        SCOPED_TRACE(file);
        std::vector<std::string> best;
        bool plate = false;
        std::function<void(const Json&)> walk = [&](const Json& n) {
            if (!n.value("visible", true)) return;
            if (n.value("name", "") == "race") plate = true;
            if (n.value("tag", -1) == 841 && n.contains("text")) best.push_back(n["text"]);
            if (n.contains("children"))
                for (const Json& c : n["children"]) walk(c);
        };
        walk(Json::parse(bytesOf(dir_->path() / file))["scene"]);
        EXPECT_EQ(plate, racing);
        if (racing)
            EXPECT_EQ(best, std::vector<std::string>{"BEST " + std::to_string(best_->runs[0].distance)});
        else
            EXPECT_TRUE(best.empty());
    }
}

TEST_F(Race, ABestReplayThatDoesNotReadIsRefusedWithItsLine) {
    test::TempDir dir;
    const std::string good = bytesOf(dir_->path() / "a.bcr");
    std::string flipped = good;
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x10);
    const std::pair<std::string, std::string> cases[] = {
        {good.substr(0, good.size() - 3), "bamboo-climb: best.bcr: the replay is cut short\n"},
        {flipped, "bamboo-climb: best.bcr: the replay is damaged (checksum)\n"},
    };
    for (const auto& [bytes, line] : cases) {
        dir.write("best.bcr", bytes);
        EXPECT_EQ(host(dir, "--start game --frames 5 --save s.db --best-replay best.bcr"), 2);
        EXPECT_EQ(bytesOf(dir.path() / "stderr.txt"), line);
    }
}

TEST_F(Race, TheRaceRunPlayedBackWithoutTheGhostWritesTheSameTrace) {
    const replay::Run& run = raced_->runs[1];
    test::TempDir dir;
    std::filesystem::copy_file(dir_->path() / "b.db", dir.path() / "save.db");
    replay::File one;
    one.runs = {run};
    dir.write("race.bcr", replay::encode(one));
    ASSERT_EQ(host(dir, "--save save.db --frames " + std::to_string(run.frames + 120) +
                            " --replay race.bcr --trace r.jsonl"),
              0)
        << bytesOf(dir.path() / "stderr.txt");
    const std::vector<Json> played = runEvents(traceOf(dir.path() / "r.jsonl"), "playing", 0, run.frames);
    const std::vector<Json> raced = runEvents(traceOf(dir_->path() / "b.jsonl"), "recording", 1, run.frames);
    ASSERT_FALSE(raced.empty());
    EXPECT_TRUE(played == raced) << "the ghost changed the run";
}

}  // namespace
