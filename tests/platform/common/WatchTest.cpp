// Replays watched inside the game, played headless by the built bamboo-climb on the game's own
// assets: a run recorded from the menu (the first-run help, a jump, the death) stands in for the
// best ranked run's replay (--rank-replay), and the ranking board's play sign plays it back. The
// watched run is the recorded one frame for frame; its close button, the back key and the
// "replay ended" panel's buttons lead where they say; a refused or out-of-step replay says so on
// screen; the idle menu plays its demo after 20 s and a touch ends it in the frame it comes; and
// none of it changes one byte of the save.
#include <gtest/gtest.h>
#include <sys/wait.h>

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

// Where things are: the menu's ranking button once the intro has shown it, the first row's play
// sign, the watch's close button, the "replay ended" panel's buttons.
constexpr const char* kRanking = "130 tap 84 170";
constexpr const char* kFirstSign = "tap 150 818";
constexpr const char* kSecondSign = "tap 150 726";
constexpr const char* kClose = "tap 500 918";
constexpr const char* kAgain = "tap 270 440";
constexpr const char* kEndedClose = "tap 270 345";
constexpr int kWatchAt = 180;  // the sign's tap: the watch's scene comes in this frame

class Watch : public ::testing::Test {
protected:
    struct Result {
        int code;
        std::string stderrText;
        std::vector<Json> trace;
    };
    // The host in `dir` on its save.db, with `script` and `args`, for `frames` frames.
    static Result play(const test::TempDir& dir, const std::string& script, int frames,
                       const std::string& args) {
        dir.write("s.txt", script);
        const std::string cmd =
            "cd '" + dir.path().string() +
            "' && '" BC_HOST_EXE
            "' --headless --save save.db --seed 1 --clock 1000 --script s.txt --trace t.jsonl "
            "--frames " +
            std::to_string(frames) + " " + args + " 2>stderr.txt";
        const int status = std::system(cmd.c_str());
        Result r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, bytesOf(dir / "stderr.txt"),
                 traceOf(dir / "t.jsonl")};
        return r;
    }
    // A directory with the recorded save and the recording.
    static void prepare(const test::TempDir& dir) {
        std::filesystem::copy_file(*recorded_ / "save.db", dir / "save.db");
        std::filesystem::copy_file(*recorded_ / "rec.bcr", dir / "rec.bcr");
    }
    static std::string line(int frame, const std::string& what) {
        return std::to_string(frame) + " " + what + "\n";
    }
    // The frame of the first event for which `match` holds, or -1.
    static int frameOf(const std::vector<Json>& trace, const std::function<bool(const Json&)>& match,
                       int from = 0) {
        for (const Json& e : trace)
            if (e["frame"].get<int>() >= from && match(e)) return e["frame"].get<int>();
        return -1;
    }
    static std::function<bool(const Json&)> is(const std::string& event, const std::string& key,
                                               const Json& value) {
        return [=](const Json& e) { return e["event"] == event && e.contains(key) && e[key] == value; };
    }
    // The run whose marker is the first "replay" event of `state`: its events from its frame 0 to
    // its last, frames counted from its start, the store's and the session's own left out.
    static std::vector<Json> runEvents(const std::vector<Json>& trace, const std::string& state) {
        std::size_t i = 0;
        while (i < trace.size() && !(trace[i]["event"] == "replay" && trace[i]["state"] == state)) ++i;
        EXPECT_LT(i, trace.size()) << state;
        if (i >= trace.size()) return {};
        const int start = trace[i]["frame"].get<int>() + (trace[i]["inFrame"].get<bool>() ? 1 : 0);
        std::vector<Json> out;
        for (++i; i < trace.size(); ++i) {
            Json e = trace[i];
            const int frame = e["frame"].get<int>() - start;
            if (frame > static_cast<int>(run_->frames)) break;
            if (frame < 0 || e["event"] == "store" || e["event"] == "replay" || e["event"] == "scene")
                continue;
            // A watched run's failure opens the watch's panel, not the failure panel.
            if (e["event"] == "panel" && e["name"] == "failure") continue;
            e["frame"] = frame;
            out.push_back(e);
        }
        return out;
    }

    static void SetUpTestSuite() {
        recorded_ = new test::TempDir();
        // The first run of a fresh record: play, the help's "got it", one jump, then the climb
        // into the first obstacle.
        const std::string script =
            line(130, "tap 270 390") + line(200, "tap 270 92") + line(260, "tap 270 500");
        const Result r = play(*recorded_, script, 1100, "--mute --record rec.bcr");
        ASSERT_EQ(r.code, 0) << r.stderrText;
        recordedTrace_ = new std::vector<Json>(r.trace);
        std::string error;
        auto file = replay::decode(bytesOf(*recorded_ / "rec.bcr"), error);
        ASSERT_TRUE(file) << error;
        ASSERT_EQ(file->runs.size(), 1u);
        run_ = new replay::Run(file->runs[0]);
    }
    static void TearDownTestSuite() {
        delete run_;
        delete recordedTrace_;
        delete recorded_;
    }
    // The frame the watched run fails in, when its scene came in kWatchAt.
    static int endOfWatch() { return kWatchAt + 1 + static_cast<int>(run_->frames); }

    static test::TempDir* recorded_;
    static std::vector<Json>* recordedTrace_;
    static replay::Run* run_;
};

test::TempDir* Watch::recorded_ = nullptr;
std::vector<Json>* Watch::recordedTrace_ = nullptr;
replay::Run* Watch::run_ = nullptr;

TEST_F(Watch, TheBoardsPlaySignPlaysTheRecordedRunFrameForFrameAndLeavesTheSave) {
    test::TempDir dir;
    prepare(dir);
    const std::string before = bytesOf(dir / "save.db");
    const Result r = play(
        dir, line(130, "tap 84 170") + line(kWatchAt, kFirstSign), endOfWatch() + 120,
        "--mute --rank-replay 1:rec.bcr --dump-scene " + std::to_string(endOfWatch() + 100) + ":ended.json");
    ASSERT_EQ(r.code, 0) << r.stderrText;
    EXPECT_EQ(r.stderrText, "");
    const auto want = runEvents(*recordedTrace_, "recording");
    const auto got = runEvents(r.trace, "playing");
    ASSERT_GT(want.size(), run_->frames);
    for (std::size_t k = 0; k < std::min(want.size(), got.size()); ++k) ASSERT_EQ(got[k], want[k]) << k;
    EXPECT_EQ(got.size(), want.size());
    // It ended as recorded; its panel came a second later, the failure panel never.
    EXPECT_EQ(frameOf(r.trace, is("replay", "state", "ended")), endOfWatch());
    EXPECT_EQ(frameOf(r.trace, is("panel", "name", "replay ended")), endOfWatch() + 60);
    EXPECT_EQ(frameOf(r.trace, is("panel", "name", "failure")), -1);
    // The HUD, the plate and the panel show the replayed run's distance (and coins).
    std::map<int, std::vector<std::string>> byTag;
    std::function<void(const Json&)> walk = [&](const Json& n) {
        if (n.contains("text") && n.contains("tag")) byTag[n["tag"].get<int>()].push_back(n["text"]);
        if (n.contains("children"))
            for (const Json& c : n["children"]) walk(c);
    };
    walk(Json::parse(bytesOf(dir / "ended.json"))["scene"]);
    const std::vector<std::string> distance = {std::to_string(run_->distance)},
                                   coins = {std::to_string(run_->coins)};
    EXPECT_EQ(byTag[458], distance);  // the HUD's
    EXPECT_EQ(byTag[802], distance);  // the plate's
    EXPECT_EQ(byTag[811], distance);  // the panel's
    EXPECT_EQ(byTag[812], coins);
    EXPECT_TRUE(bytesOf(dir / "save.db") == before) << "watching wrote the save";
}

TEST_F(Watch, TheHudDrawsNoneOfTheRunsLiveButtonsAndTheDemoNoneOfItsBannersOrEffects) {
    // Two moments of the run, counted from its start: the start effect up, the level banner in.
    const auto events = runEvents(*recordedTrace_, "recording");
    int startFx = -1, level = -1;
    for (const Json& e : events) {
        if (startFx < 0 && e["event"] == "effect" && e["name"] == "start" && e["show"] == true)
            startFx = e["frame"].get<int>();
        if (level < 0 && e["event"] == "level") level = e["frame"].get<int>();
    }
    ASSERT_GE(startFx, 0);
    ASSERT_GE(level, 0);
    struct Case {
        const char* name;
        std::string script;
        int runStart;  // the frame the watched run's frame 0 is
        bool demo;
    };
    const std::vector<Case> cases = {
        {"watched from the board", std::string(kRanking) + "\n" + line(kWatchAt, kFirstSign), kWatchAt + 1,
         false},
        {"the idle demo", "", 1200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        prepare(dir);
        // The recorded run, from a wallet that is not empty.
        replay::File rich;
        rich.runs = {*run_};
        rich.runs[0].record.money = 7;
        dir.write("rich.bcr", replay::encode(rich));
        const int atStart = c.runStart + startFx + 5, atLevel = c.runStart + level + 5;
        const Result r =
            play(dir, c.script, atLevel + 1,
                 "--mute --rank-replay 1:rich.bcr --dump-scene " + std::to_string(atStart) +
                     ":start.json --dump-scene " + std::to_string(atLevel) + ":level.json --dump-scene " +
                     std::to_string(c.runStart - 1) + ":first.json");
        ASSERT_EQ(r.code, 0) << r.stderrText;
        // Its first frame drawn shows the run's coins, not the wallet's (7).
        int coinLabels = 0;
        std::function<void(const Json&)> coins = [&](const Json& n) {
            if (n.value("tag", -1) == 456) {
                ++coinLabels;
                EXPECT_EQ(n["text"], "0");
            }
            if (n.contains("children"))
                for (const Json& child : n["children"]) coins(child);
        };
        coins(Json::parse(bytesOf(dir / "first.json"))["scene"]);
        EXPECT_EQ(coinLabels, 1);
        int effects = 0, banners = 0;
        for (const char* file : {"start.json", "level.json"}) {
            SCOPED_TRACE(file);
            std::map<int, const Json*> hud;
            std::map<std::string, const Json*> named;
            std::function<void(const Json&)> walk = [&](const Json& n) {
                const int tag = n.value("tag", -1);
                if (tag >= 456 && tag <= 466) hud[tag] = &n;
                if (n.contains("name")) named[n["name"].get<std::string>()] = &n;
                // The full-screen effects and the banners: drawn in a run, not in the demo.
                if (n.value("armature", "") == "tx" && n.value("visible", false)) {
                    ++effects;
                    EXPECT_EQ(n["opacity"], c.demo ? 0 : 255);
                }
                if (tag == 3000) {
                    ++banners;
                    EXPECT_EQ(n["visible"], !c.demo);
                }
                if (n.contains("children"))
                    for (const Json& child : n["children"]) walk(child);
            };
            const Json dump = Json::parse(bytesOf(dir / file));
            walk(dump["scene"]);
            // The run's numbers show; its buttons and stocks are there (the recorded touches find
            // them) but not drawn.
            for (int tag : {458, 456}) {
                ASSERT_TRUE(hud.count(tag)) << tag;
                EXPECT_EQ((*hud[tag])["opacity"], 255) << tag;
            }
            for (int tag : {461, 462, 463, 464, 465, 466}) {
                ASSERT_TRUE(hud.count(tag)) << tag;
                EXPECT_EQ((*hud[tag])["visible"], true) << tag;
                EXPECT_EQ((*hud[tag])["opacity"], 0) << tag;
            }
            for (const char* badge : {"fire stock badge", "shield stock badge"}) {
                ASSERT_TRUE(named.count(badge)) << badge;
                EXPECT_EQ((*named[badge])["opacity"], 0) << badge;
            }
        }
        EXPECT_GE(effects, 1);
        EXPECT_GE(banners, 1);
    }
}

TEST_F(Watch, ItsCloseButtonTheBackKeyAndTheEndedPanelsButtonsLeadWhereTheySay) {
    const int ended = endOfWatch() + 60 + 30;  // the panel up
    struct Case {
        const char* name;
        std::string script;
        const char* action;
        int at;
    };
    const std::vector<Case> cases = {
        {"close", line(400, kClose), "close", 400},
        {"back key", line(400, "key back"), "close", 400},
        {"a touch elsewhere does nothing, close still works", line(300, "tap 270 500") + line(400, kClose),
         "close", 400},
        {"ended: close", line(ended, kEndedClose), "close", ended},
        {"ended: the back key", line(ended, "key back"), "close", ended},
        {"ended: watch again", line(ended, kAgain), "again", ended},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        prepare(dir);
        const std::string before = bytesOf(dir / "save.db");
        const Result r = play(dir, std::string(kRanking) + "\n" + line(kWatchAt, kFirstSign) + c.script,
                              c.at + 90, "--mute --rank-replay 1:rec.bcr");
        ASSERT_EQ(r.code, 0) << r.stderrText;
        // Only the one action, in the frame of its touch or key.
        int actions = 0;
        for (const Json& e : r.trace) actions += e["event"] == "watch";
        EXPECT_EQ(actions, 1);
        EXPECT_EQ(frameOf(r.trace, is("watch", "action", c.action)), c.at);
        if (std::string(c.action) == "close") {
            // A new menu with its board up, in that frame.
            EXPECT_EQ(frameOf(r.trace, is("scene", "scene", "MenuScene"), c.at), c.at);
            EXPECT_EQ(frameOf(r.trace, is("panel", "name", "rank"), c.at), c.at);
        } else {
            // The run again from its start, frames counted afresh.
            EXPECT_EQ(frameOf(r.trace, is("scene", "scene", "GameScene"), c.at), c.at);
            EXPECT_EQ(frameOf(r.trace, is("replay", "state", "playing"), c.at), c.at);
        }
        // Live touches reached nothing: the touches the game saw while the run played were the
        // recorded ones (all of them come before frame 400).
        int touches = 0;
        for (const Json& e : r.trace)
            touches += e["event"] == "touch" && e["frame"] > kWatchAt && e["frame"] <= c.at;
        int recorded = 0;
        for (const replay::Input& in : run_->inputs) recorded += in.kind == replay::Input::Kind::Touch;
        EXPECT_EQ(touches, recorded);
        EXPECT_TRUE(bytesOf(dir / "save.db") == before);
    }
}

TEST_F(Watch, ARefusedOrOutOfStepReplaySaysItsLineOnScreenAndChangesNothing) {
    std::string otherVersion = bytesOf(*recorded_ / "rec.bcr");
    otherVersion[6] = static_cast<char>(otherVersion[6] + 1);  // the simulation version
    replay::File wrong;
    wrong.runs = {*run_};
    wrong.runs[0].distance += 1;  // sound bytes, but not what the run does
    test::TempDir dir;
    prepare(dir);
    dir.write("other.bcr", otherVersion);
    dir.write("wrong.bcr", replay::encode(wrong));
    dir.write("cut.bcr", bytesOf(*recorded_ / "rec.bcr").substr(0, 40));
    const std::string before = bytesOf(dir / "save.db");
    const int stopped = endOfWatch() + 30;
    const std::string script = std::string(kRanking) + "\n" + line(160, kFirstSign) +
                               line(170, "tap 150 634") + line(kWatchAt, kSecondSign);
    const Result r =
        play(dir, script, stopped + 1,
             "--mute --rank-replay 1:other.bcr --rank-replay 3:cut.bcr --rank-replay 2:wrong.bcr "
             "--dump-scene 175:board.json --dump-scene " +
                 std::to_string(stopped) + ":stopped.json");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.stderrText,
              "bamboo-climb: ranked run 1: this replay is from another version\n"
              "bamboo-climb: ranked run 3: the replay is cut short\n"
              "bamboo-climb: ranked run 2: this replay went out of step at frame " +
                  std::to_string(run_->frames) + "\n");
    // What the screen says: the board's line under its rows (the latest refusal), then the
    // stopped panel's two halves.
    std::vector<std::string> texts;
    std::function<void(const Json&)> walk = [&](const Json& n) {
        if (n.contains("text") && n.value("visible", true)) texts.push_back(n["text"]);
        if (n.contains("children"))
            for (const Json& c : n["children"]) walk(c);
    };
    walk(Json::parse(bytesOf(dir / "board.json"))["scene"]);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "the replay is cut short"), texts.end());
    // The refused rows' signs (rows 1 and 3) are greyed out and take no more touches; row 2's,
    // which reads, is as it was.
    std::map<int, Json> signs;
    std::function<void(const Json&, int)> rows = [&](const Json& n, int row) {
        const int tag = n.value("tag", -1);
        if (tag >= 100 && tag <= 107) row = tag - 99;
        if (row > 0 && n.value("name", "") == "watch") signs[row] = n;
        if (n.contains("children"))
            for (const Json& c : n["children"]) rows(c, row);
    };
    rows(Json::parse(bytesOf(dir / "board.json"))["scene"], 0);
    ASSERT_EQ(signs.size(), 3u);
    for (int row : {1, 3}) {
        EXPECT_EQ(signs[row].value("enabled", true), false) << row;
        EXPECT_EQ(signs[row]["color"], Json::array({110, 110, 110})) << row;
    }
    EXPECT_EQ(signs[2].value("enabled", true), true);
    EXPECT_EQ(signs[2]["color"], Json::array({255, 255, 255}));
    texts.clear();
    walk(Json::parse(bytesOf(dir / "stopped.json"))["scene"]);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "this replay went out"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "of step at frame " + std::to_string(run_->frames)),
              texts.end());
    EXPECT_GE(frameOf(r.trace, is("panel", "name", "replay stopped")), endOfWatch() - 10);
    EXPECT_EQ(frameOf(r.trace, is("panel", "name", "replay ended")), -1);
    EXPECT_TRUE(bytesOf(dir / "save.db") == before);
}

TEST_F(Watch, TheBoardsRefusalLineStandsClearOfTheRaceButton) {
    // The best run's replay reads (the race button shows); the second row's does not.
    std::string otherVersion = bytesOf(*recorded_ / "rec.bcr");
    otherVersion[6] = static_cast<char>(otherVersion[6] + 1);
    test::TempDir dir;
    prepare(dir);
    dir.write("other.bcr", otherVersion);
    const Result r =
        play(dir, std::string(kRanking) + "\n" + line(160, kSecondSign), 176,
             "--mute --rank-replay 1:rec.bcr --rank-replay 2:other.bcr --dump-scene 175:board.json");
    ASSERT_EQ(r.code, 0) << r.stderrText;
    Json lineNode, race;
    std::function<void(const Json&)> walk = [&](const Json& n) {
        if (n.value("name", "") == "replay line") lineNode = n;
        if (n.value("tag", -1) == 65 && n.value("name", "") == "race") race = n;
        if (n.contains("children"))
            for (const Json& c : n["children"]) walk(c);
    };
    walk(Json::parse(bytesOf(dir / "board.json"))["scene"]);
    ASSERT_FALSE(lineNode.is_null());
    ASSERT_FALSE(race.is_null());
    EXPECT_EQ(lineNode["text"], "this replay is from another version");
    ASSERT_EQ(race["visible"], true);
    // Bounds: left, bottom, right, top.
    const auto& a = lineNode["bounds"];
    const auto& b = race["bounds"];
    const bool apart = a[2] <= b[0] || b[2] <= a[0] || a[3] <= b[1] || b[3] <= a[1];
    EXPECT_TRUE(apart) << a << " " << b;
}

TEST_F(Watch, TheIdleMenuPlaysItsDemoAfterTwentySecondsAndATouchEndsItInThatFrame) {
    // 20 s of 1/60 s frames from the menu's first: the demo comes in frame 1199. Muted and not;
    // ended by a touch (where the menu's play button is) or by the back key.
    const struct {
        const char* mute;
        const char* end;
    } cases[] = {{"--mute", "tap 270 390"}, {"", "tap 270 390"}, {"", "key back"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mute) + " " + c.end);
        test::TempDir dir;
        prepare(dir);
        const std::string before = bytesOf(dir / "save.db");
        const Result r = play(dir, line(1500, c.end), 1600, c.mute);
        ASSERT_EQ(r.code, 0) << r.stderrText;
        EXPECT_EQ(frameOf(r.trace, is("scene", "how", "push")), 1199);
        EXPECT_EQ(frameOf(r.trace, is("replay", "state", "playing")), 1199);
        // The touch or key ends the demo and reaches nothing else: the menu is back in that
        // frame, no run starts, and the key does not ask the host to exit.
        EXPECT_EQ(frameOf(r.trace, is("watch", "action", "demo end")), 1500);
        EXPECT_EQ(frameOf(r.trace, is("scene", "how", "pop")), 1500);
        EXPECT_EQ(frameOf(r.trace, is("scene", "how", "replace")), -1);
        EXPECT_EQ(frameOf(r.trace, is("host", "call", "callGameExit")), -1);
        // Nothing sounded while it played; the menu's music was left as it was.
        EXPECT_EQ(
            frameOf(
                r.trace, [](const Json& e) { return e["event"] == "sound" || e["event"] == "music"; }, 1),
            -1);
        EXPECT_TRUE(bytesOf(dir / "save.db") == before) << "the demo wrote the save";
    }
}

TEST_F(Watch, TheDemoPlaysTheBestRunsReplayToItsEndOrTheShippedOneWhenItCannot) {
    struct Case {
        const char* name;
        std::string args;
        const char* line;
    };
    std::string otherVersion = bytesOf(*recorded_ / "rec.bcr");
    otherVersion[6] = static_cast<char>(otherVersion[6] + 1);
    const std::vector<Case> cases = {
        {"the best run's", "--rank-replay 1:rec.bcr", ""},
        {"refused: the shipped one", "--rank-replay 1:other.bcr",
         "bamboo-climb: ranked run 1: this replay is from another version\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        prepare(dir);
        dir.write("other.bcr", otherVersion);
        const std::string before = bytesOf(dir / "save.db");
        const int end = 1199 + 1 + static_cast<int>(run_->frames);
        const Result r = play(dir, "", end + 100, "--mute " + c.args);
        ASSERT_EQ(r.code, 0) << r.stderrText;
        EXPECT_EQ(r.stderrText, c.line);
        const int ended = frameOf(r.trace, is("replay", "state", "ended"));
        if (*c.line) {
            EXPECT_EQ(ended, -1);  // the shipped run is longer
            EXPECT_EQ(frameOf(r.trace, is("scene", "how", "pop")), -1);
        } else {
            // Its end, then a second later back on the menu; the idle time counts afresh.
            EXPECT_EQ(ended, end);
            EXPECT_EQ(frameOf(r.trace, is("scene", "how", "pop")), end + 61);
        }
        EXPECT_TRUE(bytesOf(dir / "save.db") == before);
    }
}

TEST_F(Watch, AWatchHoldsARecordingThatGoesOnAfterIt) {
    // Recording: the board's run watched and closed, then a run played from the menu that the
    // watch brought back: the file holds that run alone.
    test::TempDir dir;
    prepare(dir);
    const std::string script = std::string(kRanking) + "\n" + line(kWatchAt, kFirstSign) + line(300, kClose) +
                               line(400, "tap 490 905") + line(500, "tap 270 390") + line(600, "tap 270 500");
    const Result r = play(dir, script, 1500, "--mute --rank-replay 1:rec.bcr --record mine.bcr");
    ASSERT_EQ(r.code, 0) << r.stderrText;
    std::string error;
    auto file = replay::decode(bytesOf(dir / "mine.bcr"), error);
    ASSERT_TRUE(file) << error;
    ASSERT_EQ(file->runs.size(), 1u);
    EXPECT_TRUE(file->runs[0].record.isFirst);  // the help was seen: not the watched run
    EXPECT_EQ(frameOf(r.trace, is("replay", "state", "recording")), 500);
}

TEST(ShippedDemo, TheDemoReplayPlaysAsRecorded) {
    // A change that plays the same input otherwise must record the demo again (docs/formats/replay.md).
    test::TempDir dir;
    const std::string cmd = "cd '" + dir.path().string() +
                            "' && '" BC_HOST_EXE "' --headless --save save.db --replay '" +
                            (test::sourceDir() / "assets/replay/demo.bcr").string() + "' 2>stderr.txt";
    const int status = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << bytesOf(dir / "stderr.txt");
}

}  // namespace
