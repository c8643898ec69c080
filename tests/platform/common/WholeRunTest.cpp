// The whole loop played headless from the menu: the built bamboo-climb on a small course of its own,
// a fixed clock and scripted taps, checked through its trace, two scene dumps and the save file it
// leaves. The first game shows the help; its run jumps, turns back, collects coins and props,
// sprints through obstacles and harmful pickups, is paused and continued, is shielded (a tap on the
// shield button), opens the back-key panel and continues, casts the fire skill (its button),
// reaches stage 2 and dies on an obstacle; the failure panel leads to the results, which bank the
// run and count it up; the ranking board opens over them; play again starts a run without the help,
// which climbs untouched to the first obstacle; its results lead back to the menu. The same session
// played a second time writes the same trace, byte for byte.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "engine/store/KeyValueStore.h"
#include "game/app/ReplayFormat.h"
#include "tests/support/CourseFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using Json = nlohmann::json;

// The course: every chunk is a 540-point-wide map of 20-point tiles with the objects on its third
// layer. The opening chunk a1 is four screens of pickups up the middle (coins, with a stretch of
// double coins, of frozen and of sprint) and an obstacle on each wall; every other chunk is one
// screen with a column of harmful pickups up the middle.
enum Gid : std::uint32_t { kCoin = 1, kDouble, kFrozen, kSprint, kHarmful, kRock };

constexpr int kColumns = 27;

// A chunk of `rows` 20-point rows whose third layer holds `cells` ({column, row, gid}).
std::string chunk(int rows, const std::vector<coursetest::Cell>& cells) {
    using coursetest::tile;
    coursetest::ChunkDesign design;
    design.width = kColumns;
    design.height = rows;
    design.tileW = design.tileH = 20;
    design.tiles = {tile("0", "4", "coin"),   tile("0", "1", "double"),  tile("0", "2", "frozen"),
                    tile("0", "3", "sprint"), tile("0", "0", "harmful"), tile("1", "0", "rock")};
    const std::vector<std::uint32_t> empty(static_cast<std::size_t>(kColumns * rows), 0);
    design.layers = {empty, empty, empty};
    for (const coursetest::Cell& c : cells)
        design.layers[2][static_cast<std::size_t>(c.y * kColumns + c.x)] = c.gid;
    return coursetest::chunkXml(design);
}

void writeCourse(const test::TempDir& dir) {
    const int openingRows = 192;  // 3840 points
    std::vector<coursetest::Cell> opening;
    for (int y = 0; y < openingRows; y += 8) {
        const int height = (openingRows - y) * 20;  // above the chunk's bottom
        const Gid gid = height >= 400 && height < 800     ? kDouble
                        : height >= 1200 && height < 1600 ? kFrozen
                        : height >= 2200 && height < 2800 ? kSprint
                                                          : kCoin;
        opening.push_back({13, y, gid});
    }
    const int rockRow = (openingRows * 20 - 3400) / 20;
    opening.push_back({1, rockRow, kRock});
    opening.push_back({23, rockRow, kRock});
    std::vector<coursetest::Cell> harmful;
    for (int y = 0; y < 48; y += 8) harmful.push_back({13, y, kHarmful});

    for (const char kind : {'a', 'b', 'c'})
        for (int i = 1; i <= 10; ++i) {
            const bool first = kind == 'a' && i == 1;
            dir.write("course/map/" + std::string(1, kind) + std::to_string(i) + ".tmx",
                      first ? chunk(openingRows, opening) : chunk(48, harmful));
        }
}

// The loop, from the menu: play, the first-run help, a run (the touches and skill taps of the first
// run are timed from its start), a pause and a back-key panel in the middle of it, the death, the
// failure panel, the results, play again (no help now), a second death, and back to the menu.
constexpr int kPlay = 300;              // the menu's play button, once the intro has revealed it
constexpr int kHelpClose = kPlay + 60;  // the help's button, after the 0.5 s fade
constexpr int kStart = kHelpClose;      // the run starts with the help's close
constexpr int kPause = kStart + 1320;   // shield and fire props running, sprint just over
constexpr int kPauseLength = 60;
constexpr int kBackKey = kStart + 1450 + kPauseLength;
constexpr int kBackLength = 40;
constexpr int kHeld = kPauseLength + kBackLength;  // frames the run stood still
constexpr int kFirstDeath = 3488;
constexpr int kAgain = kFirstDeath + 260;  // play again: the new game scene
constexpr int kSecondDeath = 4378;
constexpr int kMenu = kSecondDeath + 200;  // back on the menu
constexpr int kFrames = kMenu + 300;

// Frames of the first run, counted from its start; those past the pause are held back by it.
int at(int fromStart) {
    int f = kStart + fromStart;
    if (fromStart >= kPause - kStart) f += kPauseLength;
    if (fromStart >= kBackKey - kStart - kPauseLength) f += kBackLength;
    return f;
}

std::string script() {
    std::string s;
    auto line = [&s](int frame, const std::string& what) { s += std::to_string(frame) + " " + what + "\n"; };
    line(kPlay, "tap 270 390");
    line(kHelpClose, "tap 270 92");
    for (int t : {184, 224, 234, 274, 314, 354, 394, 434, 474}) line(at(t), "tap 270 480");
    line(at(1284), "tap 474 92   # the shield skill button");
    line(kPause, "tap 500 918  # pause");
    line(kPause + kPauseLength, "tap 270 495  # continue");
    line(at(1519), "tap 66 92    # the fire skill button");
    for (int t : {1524, 1564, 1604, 1644}) line(at(t), "tap 270 480");
    line(kBackKey, "key back");
    line(kBackKey + kBackLength, "tap 270 495  # continue");
    line(kFirstDeath + 60, "tap 270 380  # the failure panel's button");
    line(kFirstDeath + 160, "tap 270 320  # ranking");
    line(kFirstDeath + 220, "tap 490 880  # closes the board");
    line(kFirstDeath + 260, "tap 270 420  # play again");
    line(kSecondDeath + 60, "tap 270 380");
    line(kSecondDeath + 200, "tap 270 220  # to the menu");
    return s;
}

class WholeRun : public ::testing::Test {
protected:
    // Plays the session in `dir`; the exit code.
    static int play(const test::TempDir& dir, const std::string& extra) {
        writeCourse(dir);
        dir.write("in.txt", script());
        const std::string cmd =
            "cd '" + dir.path().string() +
            "' && '" BC_HOST_EXE "' --headless --assets course --save save.db --clock 1700000000 --frames " +
            std::to_string(kFrames) + " --script in.txt --trace t.jsonl " + extra + " 2>stderr.txt";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::string text;
        std::getline(in, text, '\0');
        return text;
    }
    static void SetUpTestSuite() {
        dir_ = new test::TempDir();
        code_ =
            play(*dir_, "--dump-scene " + std::to_string(kFirstDeath + 70) + ":counting.json --dump-scene " +
                            std::to_string(kFirstDeath + 150) + ":counted.json");
        firstError_ = read(*dir_ / "stderr.txt");
        std::ifstream in(*dir_ / "t.jsonl");
        trace_ = new std::vector<Json>();
        for (std::string line; std::getline(in, line);) trace_->push_back(Json::parse(line));
    }
    static void TearDownTestSuite() {
        delete trace_;
        delete dir_;
    }

    // Events named `event` in frames [from, to).
    static std::vector<Json> events(const std::string& event, int from = 0, int to = kFrames) {
        std::vector<Json> out;
        for (const Json& e : *trace_)
            if (e["event"] == event && e["frame"] >= from && e["frame"] < to) out.push_back(e);
        return out;
    }
    // The run of the running scene at `frame`: during the fade to a new game scene both scenes
    // report, the scene being left first.
    static Json runAt(int frame) {
        Json last;
        for (const Json& e : *trace_)
            if (e["event"] == "run" && e["frame"] == frame) last = e;
        return last;
    }
    static int count(const std::vector<Json>& list, const char* key, const Json& value) {
        int n = 0;
        for (const Json& e : list) n += e[key] == value;
        return n;
    }
    // {name, show} of the panel events in [from, to).
    static std::vector<std::pair<std::string, bool>> panels(int from, int to) {
        std::vector<std::pair<std::string, bool>> out;
        for (const Json& e : events("panel", from, to)) out.emplace_back(e["name"], e["show"]);
        return out;
    }
    // The text of the first node with `tag` in a scene dump.
    static std::string textOf(const Json& node, int tag) {
        if (node.value("tag", -1) == tag && node.contains("text")) return node["text"];
        if (node.contains("children"))
            for (const Json& c : node["children"])
                if (std::string t = textOf(c, tag); !t.empty()) return t;
        return "";
    }

    static test::TempDir* dir_;
    static int code_;
    static std::string firstError_;
    static std::vector<Json>* trace_;
};

test::TempDir* WholeRun::dir_ = nullptr;
int WholeRun::code_ = -1;
std::string WholeRun::firstError_;
std::vector<Json>* WholeRun::trace_ = nullptr;

TEST_F(WholeRun, PlaysTheLoopCleanlyFromTheMenuBackToTheMenu) {
    EXPECT_EQ(code_, 0);
    EXPECT_EQ(firstError_, "");
    std::vector<std::tuple<int, std::string, std::string>> scenes;
    for (const Json& e : events("scene")) scenes.emplace_back(e["frame"], e["scene"], e["how"]);
    const std::vector<std::tuple<int, std::string, std::string>> expected = {
        {0, "MenuScene", "run"},
        {kPlay, "GameScene", "replace"},
        {kPause, "Scene", "push"},  // the pause panel over the snapshot
        {kPause + kPauseLength, "GameScene", "pop"},
        {kBackKey, "Scene", "push"},  // the back-key panel
        {kBackKey + kBackLength, "GameScene", "pop"},
        {kAgain, "GameScene", "replace"},
        {kMenu, "MenuScene", "replace"},
    };
    EXPECT_EQ(scenes, expected);
    // Every panel opens and closes in its turn.
    const std::vector<std::pair<std::string, bool>> firstGame = {
        {"help", true},    {"help", false},    {"pause", true},   {"pause", false},
        {"backkey", true}, {"backkey", false}, {"failure", true}, {"failure", false},
        {"results", true}, {"rank", true},     {"rank", false},
    };
    EXPECT_EQ(panels(kPlay, kAgain), firstGame);
    const std::vector<std::pair<std::string, bool>> secondGame = {
        {"failure", true}, {"failure", false}, {"results", true}};
    EXPECT_EQ(panels(kAgain, kMenu), secondGame);
}

TEST_F(WholeRun, TheHelpComesOnTheFirstGameOnlyAndStartsTheRun) {
    const auto shown = events("panel", kPlay, kAgain);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0]["frame"], kPlay + 18);  // 0.3 s after the game scene was built
    // The flag is written as the help shows.
    const auto stores = events("store", kPlay + 18, kPlay + 19);
    ASSERT_EQ(stores.size(), 1u);
    EXPECT_EQ(stores[0]["key"], "z_isfirst");
    // The run waits for the help's button.
    EXPECT_EQ(runAt(kHelpClose - 1)["started"], false);
    EXPECT_EQ(runAt(kHelpClose)["started"], true);
    // The next game starts its run 0.3 s after it is built, with no help (the report of the
    // frame whose timer starts it comes before the timer).
    EXPECT_EQ(runAt(kAgain + 18)["started"], false);
    EXPECT_EQ(runAt(kAgain + 19)["started"], true);
    EXPECT_EQ(count(events("panel", kAgain), "name", "help"), 0);
}

TEST_F(WholeRun, TheCourseOpensWithA1AndStacksChunksEdgeToEdge) {
    const auto chunks = events("chunk", kPlay, kFirstDeath);
    ASSERT_GE(chunks.size(), 10u);
    EXPECT_EQ(chunks[0], (Json{{"frame", kPlay},
                               {"event", "chunk"},
                               {"kind", 0},
                               {"index", 0},
                               {"base", 1920.0},
                               {"top", 5760.0}}));
    for (std::size_t i = 1; i < chunks.size(); ++i) {
        EXPECT_EQ(chunks[i]["base"], chunks[i - 1]["top"]) << i;
        // One screen for every chunk but the four-screen opener.
        const bool opener = chunks[i]["kind"] == 0 && chunks[i]["index"] == 0;
        EXPECT_EQ(chunks[i]["top"].get<double>() - chunks[i]["base"].get<double>(), opener ? 3840.0 : 960.0);
    }
}

TEST_F(WholeRun, TouchesJumpAndASecondTouchTurnsBack) {
    const auto hero = events("hero", kStart, kFirstDeath);
    auto stateAt = [&](int frame) {
        for (const Json& e : hero)
            if (e["frame"] == frame) return e["state"].get<int>();
        return -1;
    };
    EXPECT_EQ(stateAt(at(184)), 2);       // from the left wall to the right
    EXPECT_EQ(stateAt(at(184) + 29), 1);  // lands on the right wall
    EXPECT_EQ(stateAt(at(224)), 3);       // and back
    EXPECT_EQ(stateAt(at(234)), 2);       // turned back in mid-air ...
    EXPECT_EQ(stateAt(at(234) + 29), 1);  // ... to the wall it left
    for (const Json& e : hero) {
        const int s = e["state"];
        if (s == 0 || s == 1) {
            EXPECT_EQ(e["x"], s == 0 ? 50.0 : 490.0) << e;
        }
    }
    // A tap on a skill button is the button's: the hero does not jump with it.
    for (int frame : {at(1284), at(1519)}) EXPECT_EQ(stateAt(frame), -1) << frame;
}

TEST_F(WholeRun, PickupsPropsAndSkillsGiveTheirOutcomesAndTheirBars) {
    const auto contacts = events("contact", kStart, kFirstDeath + 1);
    EXPECT_GT(count(contacts, "outcome", "coins"), 0);
    EXPECT_GT(count(contacts, "outcome", "prop"), 0);
    EXPECT_GT(count(contacts, "outcome", "harmless"), 0);  // sprinting through harmful pickups
    EXPECT_EQ(count(contacts, "outcome", "smashed"), 2);   // and through the obstacles
    EXPECT_EQ(count(contacts, "outcome", "shield"), 1);
    EXPECT_EQ(count(contacts, "outcome", "death"), 1);
    EXPECT_EQ(contacts.back(), (Json{{"frame", kFirstDeath},
                                     {"event", "contact"},
                                     {"tag", 2001},
                                     {"class", 0},
                                     {"outcome", "death"}}));
    // Each started prop slides its bar in; a restart while it counts adds none.
    for (const Json& p : events("prop", kStart, kFirstDeath)) {
        if (p["action"] != "start") continue;
        const auto bars = events("bar", p["frame"], p["frame"].get<int>() + 1);
        const bool restart = bars.empty();
        if (!restart) {
            EXPECT_EQ(bars[0]["prop"], p["id"]) << p;
            EXPECT_EQ(bars[0]["state"], 0) << p;
        }
    }
    // The shield (slot 0) and the fire skill (slot 1) count side by side; the shield's hit sends
    // its bar out at once, and when it is gone the fire bar moves up to slot 0.
    std::vector<std::tuple<int, int, int, int>> bars;
    for (const Json& e : events("bar", at(1284), at(2200)))
        bars.emplace_back(e["frame"].get<int>(), e["prop"].get<int>(), e["slot"].get<int>(),
                          e["state"].get<int>());
    const auto shieldHit = events("prop", at(1284) + 1, at(2200));
    ASSERT_FALSE(shieldHit.empty());
    ASSERT_EQ(shieldHit[0]["action"], "start");  // the fire skill
    ASSERT_EQ(shieldHit[1]["action"], "cleared");
    // The bars follow on the HUD's next frame; each slide takes 0.2 s. The fire skill's bar leaves
    // in the frame its 10 s run out.
    ASSERT_GE(shieldHit.size(), 3u);
    ASSERT_EQ(shieldHit[2]["action"], "expire");
    const int fire = at(1519), out = shieldHit[1]["frame"].get<int>() + 1, fireOut = shieldHit[2]["frame"];
    const std::vector<std::tuple<int, int, int, int>> expected = {
        {at(1284), 5, 0, 0}, {at(1284) + 11, 5, 0, 1},  // shield in
        {fire, 4, 1, 0},     {fire + 11, 4, 1, 1},      // fire in, below
        {out, 5, 0, 3},                                 // shield out
        {out + 12, 4, 0, 2}, {out + 24, 4, 0, 1},       // fire up to slot 0
        {fireOut, 4, 0, 3},                             // and out
    };
    EXPECT_EQ(bars, expected);
}

TEST_F(WholeRun, PauseAndBackKeyHoldTheRunExactlyWhereItStood) {
    for (auto [from, length] : {std::pair{kPause, kPauseLength}, std::pair{kBackKey, kBackLength}}) {
        SCOPED_TRACE(from);
        // Nothing of the game scene runs while the snapshot is up: no run report, no bar or prop
        // change, no contact.
        for (const char* e : {"run", "bar", "prop", "contact", "hero", "chunk", "band", "weather"})
            EXPECT_TRUE(events(e, from, from + length).empty()) << e;
        // The first frame after the pop carries on from the last one before the push, as if the
        // frames between had not been.
        const Json before = runAt(from - 1), after = runAt(from + length);
        ASSERT_FALSE(before.is_null());
        ASSERT_FALSE(after.is_null());
        EXPECT_EQ(after["hero"]["y"].get<double>() - before["hero"]["y"].get<double>(),
                  before["hero"]["speed"].get<double>());
        for (int id = 0; id < 6; ++id) {
            const double was = before["props"][id], now = after["props"][id];
            EXPECT_NEAR(now, was > 0 ? was - 1.0 / 60 : 0, 1e-5) << id;
        }
        EXPECT_EQ(after["coins"], before["coins"]);
    }
    // Both props were counting across the pause: the shield's 10 s end 10 s of run later.
    EXPECT_GT(runAt(kPause - 1)["props"][5], 0);
}

TEST_F(WholeRun, StageTwoComesWithTheChunkStackedPastTwentyScreens) {
    const auto levels = events("level", kStart, kFirstDeath);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0]["level"], 1);
    EXPECT_EQ(levels[1]["level"], 2);
    const int frame = levels[1]["frame"];
    EXPECT_GE(runAt(frame)["distance"], 200);  // 20 screens of 960 points, 10 a screen
    EXPECT_EQ(count(events("chunk", frame, frame + 1), "event", "chunk"), 1);
    // The backdrop starts darkening at an eye height of 960 + 19200 (distance 210).
    const auto weather = events("weather", kStart, kFirstDeath);
    ASSERT_EQ(weather.size(), 1u);
    EXPECT_EQ(weather[0]["level"], 1);
    EXPECT_EQ(weather[0]["brightening"], false);
    EXPECT_EQ(runAt(weather[0]["frame"])["distance"], 210);
}

TEST_F(WholeRun, ADeathOpensTheFailurePanelOnceAndItsButtonBanksTheRun) {
    // One death, one failure panel, although the end of the death movement asks again.
    EXPECT_EQ(count(events("hero", kStart, kAgain), "state", 4), 1);
    EXPECT_EQ(count(events("panel", kStart, kAgain), "name", "failure"), 2);  // open, close
    const Json dead = runAt(kFirstDeath + 1);  // as the run stands once the hero is dead
    const int coins = dead["coins"], distance = dead["distance"];
    EXPECT_GT(coins, 0);
    EXPECT_GT(distance, 300);
    // Banked once, when the results open: the coins, then the ranking, landing together.
    const auto banks = events("bank");
    ASSERT_EQ(banks.size(), 2u);
    EXPECT_EQ(banks[0], (Json{{"frame", kFirstDeath + 60},
                              {"event", "bank"},
                              {"coins", coins},
                              {"distance", distance},
                              {"best", 0}}));
    std::map<std::string, int> stored;
    std::map<std::string, std::size_t> bytes;
    for (const Json& e : events("store", kFirstDeath + 60, kFirstDeath + 61)) {
        if (e.contains("bytes"))
            bytes[e["key"]] = e["bytes"];
        else
            stored[e["key"]] = e["value"];
    }
    EXPECT_EQ(stored["z_moneynum"], coins);
    EXPECT_EQ(stored["rank0"], distance);
    EXPECT_EQ(stored.size(), 9u);
    // The run's replay lands with its distance, on its row.
    ASSERT_EQ(bytes.size(), 1u);
    EXPECT_GT(bytes["rankreplay0"], 0u);
    // Nothing else is written until the next run is banked.
    EXPECT_TRUE(events("store", kFirstDeath + 61, kSecondDeath + 60).empty());

    // The count goes up by 10 a frame; the best label shows the old best until it ends.
    const Json counting = Json::parse(read(*dir_ / "counting.json"));
    EXPECT_EQ(textOf(counting["scene"], 29), std::to_string(10 * (70 - 60 + 1)));
    EXPECT_EQ(textOf(counting["scene"], 30), "0");
    EXPECT_EQ(textOf(counting["scene"], 31), std::to_string(coins));
    const Json counted = Json::parse(read(*dir_ / "counted.json"));
    EXPECT_EQ(textOf(counted["scene"], 29), std::to_string(distance));
    EXPECT_EQ(textOf(counted["scene"], 30), std::to_string(distance));  // a new record
}

TEST_F(WholeRun, PlayAgainGivesAFreshRunAndItsResultsLeadToTheMenu) {
    const Json fresh = runAt(kAgain + 1);
    EXPECT_EQ(fresh["coins"], 0);
    EXPECT_EQ(fresh["distance"], 0);
    const auto chunks = events("chunk", kAgain, kAgain + 1);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0]["base"], 1920.0);
    int death = -1;
    for (const Json& e : events("hero", kAgain))
        if (e["state"] == 4 && death < 0) death = e["frame"];
    EXPECT_EQ(death, kSecondDeath);
    const Json dead = runAt(death + 1);  // as the run stands once the hero is dead
    const auto banks = events("bank");
    ASSERT_EQ(banks.size(), 2u);
    EXPECT_EQ(banks[1]["frame"], kSecondDeath + 60);
    EXPECT_EQ(banks[1]["coins"], dead["coins"]);
    EXPECT_EQ(banks[1]["distance"], dead["distance"]);
    EXPECT_EQ(banks[1]["best"], banks[0]["distance"]);
    // No run reports once the menu is back (after its 1 s fade).
    EXPECT_TRUE(events("run", kMenu + 61).empty());

    // The save file holds the two runs.
    eng::KeyValueStore& store = eng::KeyValueStore::get();
    ASSERT_TRUE(store.open((*dir_ / "save.db").string()));
    EXPECT_EQ(store.getInteger("z_moneynum", -1),
              banks[0]["coins"].get<int>() + banks[1]["coins"].get<int>());
    EXPECT_EQ(store.getInteger("rank0", -1), banks[0]["distance"]);
    EXPECT_EQ(store.getInteger("rank1", -1), banks[1]["distance"]);
    EXPECT_EQ(store.getInteger("rank2", -1), 0);
    EXPECT_TRUE(store.getBool("z_isfirst", false));
    store.close();
}

TEST_F(WholeRun, TheSameSessionPlayedAgainWritesTheSameTrace) {
    test::TempDir again;
    ASSERT_EQ(play(again, ""), 0);
    const std::string first = read(*dir_ / "t.jsonl"), second = read(again / "t.jsonl");
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == second) << "the traces differ";
}

// The same session recorded (--record): the trace is the one played without it (but the markers
// of where each run's frames start), the file holds both runs with their results, and each run
// replayed alone (--replay) writes the trace it wrote while recorded, frame for frame, banking
// nothing.
class Replays : public WholeRun {
protected:
    static std::string bytesOf(const std::filesystem::path& path) { return test::bytesOf(path); }
    static std::vector<Json> traceOf(const std::filesystem::path& path) { return test::traceOf(path); }
    // The events of the run whose marker is the `nth` "replay" event of `state`, from its frame 0
    // to its last frame, frames counted from its start; the store's events left out (a replay
    // writes nothing).
    static std::vector<Json> runEvents(const std::vector<Json>& trace, const std::string& state, int nth,
                                       std::uint32_t frames) {
        std::size_t i = 0;
        for (int seen = -1; i < trace.size(); ++i)
            if (trace[i]["event"] == "replay" && trace[i]["state"] == state && ++seen == nth) break;
        EXPECT_LT(i, trace.size());
        if (i >= trace.size()) return {};
        const int start = trace[i]["frame"].get<int>() + (trace[i]["inFrame"].get<bool>() ? 1 : 0);
        std::vector<Json> out;
        // The director's word on the entry itself (a first scene, or one replacing another).
        if (i + 1 < trace.size() && trace[i + 1]["event"] == "scene") ++i;
        for (++i; i < trace.size(); ++i) {
            Json e = trace[i];
            const int frame = e["frame"].get<int>() - start;
            if (frame > static_cast<int>(frames)) break;
            if (frame < 0 || e["event"] == "store" || e["event"] == "replay") continue;
            e["frame"] = frame;
            out.push_back(e);
        }
        // While the fade from a finished run lasts, the scene being left reports its run too,
        // first: it is not part of this run.
        std::map<int, int> reports;
        for (const Json& e : out) reports[e["frame"]] += e["event"] == "run";
        std::erase_if(out, [&](const Json& e) {
            int& n = reports[e["frame"]];
            return e["event"] == "run" && n == 2 && --n;
        });
        return out;
    }
    static std::string replayed(const test::TempDir& dir, const std::string& file, int frames) {
        const std::string cmd = "cd '" + dir.path().string() +
                                "' && '" BC_HOST_EXE "' --headless --assets course --save save.db --frames " +
                                std::to_string(frames) + " --replay " + file +
                                " --trace r.jsonl 2>stderr.txt";
        const int status = std::system(cmd.c_str());
        return std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + " " + read(dir / "stderr.txt");
    }
    static void SetUpTestSuite() {
        WholeRun::SetUpTestSuite();
        recorded_ = new test::TempDir();
        ASSERT_EQ(play(*recorded_, "--record rec.bcr"), 0);
        std::string error;
        auto file = replay::decode(bytesOf(*recorded_ / "rec.bcr"), error);
        ASSERT_TRUE(file) << error;
        file_ = new replay::File(*file);
    }
    static void TearDownTestSuite() {
        delete file_;
        delete recorded_;
        WholeRun::TearDownTestSuite();
    }
    static test::TempDir* recorded_;
    static replay::File* file_;
};

test::TempDir* Replays::recorded_ = nullptr;
replay::File* Replays::file_ = nullptr;

TEST_F(Replays, RecordingChangesNothingAndKeepsEachRunWithItsResult) {
    std::vector<Json> withRecord = traceOf(*recorded_ / "t.jsonl");
    int markers = 0;
    std::erase_if(withRecord, [&](const Json& e) { return e["event"] == "replay" && ++markers; });
    EXPECT_EQ(markers, 2);
    EXPECT_TRUE(withRecord == *trace_) << "recording changed the trace";

    ASSERT_EQ(file_->runs.size(), 2u);
    const auto banks = events("bank");
    ASSERT_EQ(banks.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const replay::Run& run = file_->runs[i];
        EXPECT_EQ(run.distance, banks[i]["distance"]) << i;
        EXPECT_EQ(run.coins, banks[i]["coins"]) << i;
        EXPECT_FALSE(run.seeds.empty()) << i;
    }
    // Both scenes came inside a frame (the buttons' actions play out first); the first run was the
    // player's first (the help showed).
    EXPECT_TRUE(file_->runs[0].enteredInFrame);
    EXPECT_TRUE(file_->runs[1].enteredInFrame);
    EXPECT_FALSE(file_->runs[0].record.isFirst);
    EXPECT_TRUE(file_->runs[1].record.isFirst);
    EXPECT_EQ(file_->runs[1].record.ranking[0], banks[0]["distance"]);
    // Taps, the back key, the pause and its continue are all there.
    int keys = 0;
    for (const replay::Input& in : file_->runs[0].inputs) keys += in.kind == replay::Input::Kind::Key;
    EXPECT_EQ(keys, 2);  // pressed, released
}

TEST_F(Replays, EachRunReplayedAloneWritesItsTraceFrameForFrameAndBanksNothing) {
    const std::vector<Json> recorded = traceOf(*recorded_ / "t.jsonl");
    for (std::size_t i = 0; i < file_->runs.size(); ++i) {
        SCOPED_TRACE(i);
        test::TempDir dir;
        writeCourse(dir);
        std::filesystem::copy_file(*recorded_ / "save.db", dir / "save.db");
        const std::string saveBefore = bytesOf(dir / "save.db");
        replay::File one;
        one.runs = {file_->runs[i]};
        dir.write("one.bcr", replay::encode(one));
        const replay::Run& run = file_->runs[i];
        EXPECT_EQ(replayed(dir, "one.bcr", static_cast<int>(run.frames) + 120), "0 ");
        const std::vector<Json> played = traceOf(dir / "r.jsonl");
        const auto want = runEvents(recorded, "recording", static_cast<int>(i), run.frames);
        const auto got = runEvents(played, "playing", 0, run.frames);
        ASSERT_GT(want.size(), run.frames);
        for (std::size_t k = 0; k < std::min(want.size(), got.size()); ++k) ASSERT_EQ(got[k], want[k]) << k;
        ASSERT_EQ(got.size(), want.size());
        // It ended as recorded, and the record is as it was, byte for byte.
        int ended = 0;
        for (const Json& e : played) ended += e["event"] == "replay" && e["state"] == "ended";
        EXPECT_EQ(ended, 1);
        EXPECT_TRUE(bytesOf(dir / "save.db") == saveBefore) << "the replay wrote the record";
    }
}

TEST_F(Replays, ADamagedOrOtherVersionReplayIsRefusedWithItsLine) {
    replay::File one;
    one.runs = {file_->runs[0]};
    const std::string good = replay::encode(one);
    std::string otherVersion = good;
    otherVersion[6] = static_cast<char>(otherVersion[6] + 1);  // the simulation version
    std::string flipped = good;
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x10);
    replay::File wrong = one;
    wrong.runs[0].distance += 1;  // sound bytes, but not what the run does
    const std::uint32_t end = one.runs[0].frames;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {good.substr(0, good.size() - 1), "2 bamboo-climb: x.bcr: the replay is cut short\n"},
        {good.substr(0, 10), "2 bamboo-climb: x.bcr: the replay is cut short\n"},
        {flipped, "2 bamboo-climb: x.bcr: the replay is damaged (checksum)\n"},
        {otherVersion, "2 bamboo-climb: x.bcr: this replay is from another version\n"},
        {"not a replay", "2 bamboo-climb: x.bcr: not a replay file\n"},
        {replay::encode(wrong),
         "1 bamboo-climb: x.bcr: this replay went out of step at frame " + std::to_string(end) + "\n"},
    };
    for (const auto& [bytes, line] : cases) {
        test::TempDir dir;
        writeCourse(dir);
        std::filesystem::copy_file(*recorded_ / "save.db", dir / "save.db");
        const std::string saveBefore = bytesOf(dir / "save.db");
        dir.write("x.bcr", bytes);
        EXPECT_EQ(replayed(dir, "x.bcr", static_cast<int>(end) + 60), line);
        EXPECT_TRUE(bytesOf(dir / "save.db") == saveBefore) << line;
    }
}

// The session played without --record banked each run's replay with its distance: exported
// (--export-replay), each is the run --record wrote, input for input.
TEST_F(Replays, EachBankedRunsReplayIsTheRecordedRunAndExportsToAFile) {
    auto exported = [](const test::TempDir& dir, const std::string& args) {
        const std::string cmd =
            "cd '" + dir.path().string() + "' && '" BC_HOST_EXE "' --headless " + args + " 2>stderr.txt";
        const int status = std::system(cmd.c_str());
        return std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + " " + read(dir / "stderr.txt");
    };
    test::TempDir dir;
    std::filesystem::copy_file(*dir_ / "save.db", dir / "save.db");
    const std::string saveBefore = bytesOf(dir / "save.db");
    ASSERT_EQ(file_->runs.size(), 2u);
    // The board, best first: the longer of the two runs on row 1.
    const bool firstIsBest = file_->runs[0].distance >= file_->runs[1].distance;
    const replay::Run* board[] = {&file_->runs[firstIsBest ? 0 : 1], &file_->runs[firstIsBest ? 1 : 0]};
    for (int rank = 1; rank <= 2; ++rank) {
        SCOPED_TRACE(rank);
        const std::string name = "rank" + std::to_string(rank) + ".bcr";
        EXPECT_EQ(exported(dir, "--save save.db --export-replay " + std::to_string(rank) + " " + name), "0 ");
        std::string error;
        auto file = replay::decode(bytesOf(dir / name), error);
        ASSERT_TRUE(file) << error;
        ASSERT_EQ(file->runs.size(), 1u);
        EXPECT_TRUE(file->runs[0] == *board[rank - 1]) << "the banked replay is not the recorded run";
    }
    EXPECT_TRUE(bytesOf(dir / "save.db") == saveBefore) << "the export wrote the save";
    const std::string save = (dir / "save.db").string();
    EXPECT_EQ(exported(dir, "--save save.db --export-replay 3 rank3.bcr"),
              "1 bamboo-climb: save.db: ranked run 3 has no replay\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "rank3.bcr"));
    EXPECT_EQ(exported(dir, "--save none.db --export-replay 1 x.bcr"),
              "1 bamboo-climb: none.db: no save file\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "none.db")) << "the export made a save";
    EXPECT_EQ(exported(dir, "--save save.db --export-replay 1 no-folder/x.bcr"),
              "1 bamboo-climb: no-folder/x.bcr: cannot write the replay\n");
}

TEST_F(Replays, AReplayThatCannotBeWrittenIsSaidOnceAndTheGameGoesOn) {
    test::TempDir dir;
    EXPECT_EQ(play(dir, "--record no-folder/rec.bcr"), 1);
    EXPECT_EQ(read(dir / "stderr.txt"), "bamboo-climb: no-folder/rec.bcr: cannot write the replay\n");
    // Both runs were played and banked all the same.
    std::vector<Json> trace = traceOf(dir / "t.jsonl");
    std::erase_if(trace, [](const Json& e) { return e["event"] == "replay"; });
    EXPECT_TRUE(trace == *trace_) << "the traces differ";
}

}  // namespace
