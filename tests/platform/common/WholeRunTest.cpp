// A whole game played headless for three minutes: the built bamboo-climb on a small course of its
// own, a fixed clock and scripted touches and skills, checked through its trace. The first run
// jumps, turns back, collects coins and every prop, sprints through obstacles and harmful
// pickups, is shielded, burns harmful pickups with the fire skill, reaches stage 2 and dies on an
// obstacle; the runs after it climb without a touch until the first obstacle.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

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

const char* kScript =
    "200 tap 270 480\n"
    "240 tap 270 480\n"
    "250 tap 270 480   # turns the jump back\n"
    "290 tap 270 480\n"
    "330 tap 270 480\n"
    "370 tap 270 480\n"
    "410 tap 270 480\n"
    "450 tap 270 480\n"
    "490 tap 270 480\n"
    "1300 skill shield\n"
    "1535 skill fire\n"
    "1540 tap 270 480\n"
    "1580 tap 270 480\n"
    "1620 tap 270 480\n"
    "1660 tap 270 480\n";

constexpr int kFrames = 3 * 60 * 60;
constexpr int kFirstDeath = 2504;

class WholeRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new test::TempDir();
        writeCourse(*dir_);
        dir_->write("in.txt", kScript);
        const std::string cmd = "cd '" + dir_->path().string() +
                                "' && '" BC_HOST_EXE
                                "' --headless --start game --assets course --save save.db --clock 1700000000 --frames " +
                                std::to_string(kFrames) + " --script in.txt --trace t.jsonl 2>stderr.txt";
        const int status = std::system(cmd.c_str());
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream err(*dir_ / "stderr.txt");
        std::getline(err, firstError_, '\0');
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

    static test::TempDir* dir_;
    static int code_;
    static std::string firstError_;
    static std::vector<Json>* trace_;
};

test::TempDir* WholeRun::dir_ = nullptr;
int WholeRun::code_ = -1;
std::string WholeRun::firstError_;
std::vector<Json>* WholeRun::trace_ = nullptr;

TEST_F(WholeRun, PlaysToTheEndCleanly) {
    EXPECT_EQ(code_, 0);
    EXPECT_EQ(firstError_, "");
    // Every frame of a game scene reports the run; in the one-second fade after a death, both the
    // old and the new scene do.
    const std::size_t fades = events("scene").size() - 1;
    EXPECT_EQ(events("run").size(), static_cast<std::size_t>(kFrames) + 60 * fades);
}

TEST_F(WholeRun, TheCourseOpensWithA1AndStacksChunksEdgeToEdge) {
    const auto chunks = events("chunk", 0, kFirstDeath);
    ASSERT_GE(chunks.size(), 10u);
    EXPECT_EQ(
        chunks[0],
        (Json{
            {"frame", 0}, {"event", "chunk"}, {"kind", 0}, {"index", 0}, {"base", 1920.0}, {"top", 5760.0}}));
    for (std::size_t i = 1; i < chunks.size(); ++i) {
        EXPECT_EQ(chunks[i]["base"], chunks[i - 1]["top"]) << i;
        // One screen for every chunk but the four-screen opener.
        const bool opener = chunks[i]["kind"] == 0 && chunks[i]["index"] == 0;
        EXPECT_EQ(chunks[i]["top"].get<double>() - chunks[i]["base"].get<double>(), opener ? 3840.0 : 960.0);
    }
}

TEST_F(WholeRun, TouchesJumpAndASecondTouchTurnsBack) {
    const auto hero = events("hero", 0, kFirstDeath);
    auto stateAt = [&](int frame) {
        for (const Json& e : hero)
            if (e["frame"] == frame) return e["state"].get<int>();
        return -1;
    };
    EXPECT_EQ(stateAt(200), 2);  // from the left wall to the right
    EXPECT_EQ(stateAt(229), 1);  // lands on the right wall
    EXPECT_EQ(stateAt(240), 3);  // and back
    EXPECT_EQ(stateAt(250), 2);  // turned back in mid-air ...
    EXPECT_EQ(stateAt(279), 1);  // ... to the wall it left
    for (const Json& e : hero) {
        const int s = e["state"];
        if (s == 0 || s == 1) {
            EXPECT_EQ(e["x"], s == 0 ? 50.0 : 490.0) << e;
        }
    }
}

TEST_F(WholeRun, PickupsPropsAndSkillsGiveTheirOutcomes) {
    const auto contacts = events("contact", 0, kFirstDeath + 1);
    EXPECT_EQ(count(contacts, "outcome", "coins"), 13);
    EXPECT_EQ(count(contacts, "outcome", "prop"), 11);
    EXPECT_EQ(count(contacts, "outcome", "harmless"), 16);  // sprinting through harmful pickups
    EXPECT_EQ(count(contacts, "outcome", "smashed"), 2);    // and through the obstacles
    EXPECT_EQ(count(contacts, "outcome", "shield"), 1);
    EXPECT_EQ(count(contacts, "outcome", "fire"), 2);
    EXPECT_EQ(count(contacts, "outcome", "death"), 1);
    EXPECT_EQ(contacts.back(), (Json{{"frame", kFirstDeath},
                                     {"event", "contact"},
                                     {"tag", 2001},
                                     {"class", 0},
                                     {"outcome", "death"}}));
    // The coins of that series of pickups.
    EXPECT_EQ(runAt(kFirstDeath)["coins"], 250);

    // Props and skills start, run out after their time, or are cleared.
    std::vector<std::tuple<int, int, std::string>> props;
    for (const Json& e : events("prop", 0, kFirstDeath)) props.emplace_back(e["frame"], e["id"], e["action"]);
    const std::vector<std::tuple<int, int, std::string>> expected = {
        {340, 2, "start"},   {502, 3, "start"},    {502, 2, "cleared"},  // sprint ends frozen
        {509, 3, "start"},   {515, 3, "start"},    {521, 3, "start"},   {730, 1, "start"},
        {737, 1, "start"},   {799, 3, "start"},    {806, 3, "start"},   {1026, 1, "start"},
        {1064, 2, "start"},  {1064, 3, "cleared"},  // frozen ends sprint
        {1300, 5, "start"},                         // the shield skill, cast
        {1326, 1, "expire"},                        // 5 s after the last pickup
        {1364, 2, "expire"}, {1458, 5, "cleared"},  // it takes one hit
        {1535, 4, "start"},                         // the fire skill, cast
        {2134, 4, "expire"},                        // 10 s later
    };
    EXPECT_EQ(props, expected);
    // Sprint cancelling frozen hides the frozen effect at once.
    EXPECT_EQ(count(events("effect", 502, 503), "name", "frozen"), 1);
    // Fire burns harmful pickups only while it lasts.
    for (const Json& e : contacts)
        if (e["outcome"] == "fire") {
            EXPECT_GT(e["frame"], 1535);
            EXPECT_LT(e["frame"], 2134);
        }
}

TEST_F(WholeRun, StageTwoComesWithTheChunkStackedPastTwentyScreens) {
    const auto levels = events("level", 0, kFirstDeath);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0]["level"], 1);
    EXPECT_EQ(levels[1]["level"], 2);
    const int frame = levels[1]["frame"];
    EXPECT_EQ(frame, 1375);
    EXPECT_GE(runAt(frame)["distance"], 200);  // 20 screens of 960 points, 10 a screen
    EXPECT_EQ(count(events("chunk", frame, frame + 1), "event", "chunk"), 1);
}

TEST_F(WholeRun, EachDeathStartsANewRunASecondLater) {
    const auto scenes = events("scene");
    std::vector<int> deaths;
    for (const Json& e : events("hero"))
        if (e["state"] == 4) deaths.push_back(e["frame"]);
    ASSERT_GE(deaths.size(), 5u);
    EXPECT_EQ(deaths[0], kFirstDeath);
    // A death in the last second of the game leaves no time for the next scene.
    const std::size_t followed = deaths.back() + 60 < kFrames ? deaths.size() : deaths.size() - 1;
    ASSERT_EQ(scenes.size(), followed + 1);
    for (std::size_t i = 0; i < followed; ++i) {
        const int next = scenes[i + 1]["frame"];
        EXPECT_EQ(next, deaths[i] + 60) << i;
        EXPECT_EQ(scenes[i + 1]["scene"], "GameScene");
        // A fresh run (its first update is in the next frame): no coins, not started yet, the
        // course from a1 again.
        EXPECT_EQ(runAt(next + 1)["coins"], 0);
        EXPECT_EQ(runAt(next + 1)["started"], false);
        const auto chunks = events("chunk", next, next + 1);
        ASSERT_EQ(chunks.size(), 1u);
        EXPECT_EQ(chunks[0]["base"], 1920.0);
        // The runs after the first are not touched: each climbs to the same obstacle.
        if (i > 0) {
            EXPECT_EQ(deaths[i] - (deaths[i - 1] + 60), deaths[1] - (deaths[0] + 60)) << i;
        }
    }
}

}  // namespace
