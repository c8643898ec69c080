// The replay file's reader: what it writes it reads back whole; a cut, a flipped bit anywhere, a
// file of another version and values no recording makes are refused with their line.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "game/app/ReplayFormat.h"

namespace {

replay::File sample() {
    replay::File f;
    replay::Run a;
    a.record.money = 120;
    a.record.props = {3, 1};
    a.record.ranking = {900, 450, 12, 0, 0, 0, 0, 0};
    a.record.teach = {true, false, true, false, false, true};
    a.record.isFirst = true;
    a.enteredInFrame = true;
    a.seeds = {1700000000, -5, 0x7fffffffffffffffLL};
    a.inputs = {{3, replay::Input::Kind::Touch, 0, 0, 270.5f, 480.25f},
                {3, replay::Input::Kind::Touch, 2, 0, 270.5f, 480.25f},
                {40, replay::Input::Kind::Key, 1, 6, 0, 0},
                {40, replay::Input::Kind::Key, 0, 6, 0, 0},
                {41, replay::Input::Kind::Background, 0, 0, 0, 0},
                {90, replay::Input::Kind::Foreground, 0, 0, 0, 0}};
    a.distance = 372;
    a.coins = 162;
    a.frames = 3128;
    replay::Run b;  // a run of no input: a climb to the first obstacle
    b.seeds = {7};
    b.distance = 40;
    b.frames = 500;
    f.runs = {a, b};
    return f;
}

std::string refusal(const std::string& bytes) {
    std::string error;
    auto f = replay::decode(bytes, error);
    EXPECT_FALSE(f);
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    return error;
}

TEST(ReplayFormat, ReadsBackWhatItWrites) {
    const replay::File f = sample();
    std::string error;
    auto back = replay::decode(replay::encode(f), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->simulation, replay::kSimulationVersion);
    EXPECT_EQ(back->runs, f.runs);
    auto none = replay::decode(replay::encode(replay::File{}), error);
    ASSERT_TRUE(none) << error;
    EXPECT_TRUE(none->runs.empty());
}

TEST(ReplayFormat, RefusesEveryCutAndEveryFlippedBit) {
    const std::string good = replay::encode(sample());
    for (std::size_t n = 0; n < good.size(); ++n) {
        const std::string error = refusal(good.substr(0, n));
        EXPECT_TRUE(error == "the replay is cut short" || (n < 4 && error == "not a replay file"))
            << n << error;
    }
    EXPECT_EQ(refusal(good + '\0'), "the replay has bytes after its last run");
    for (std::size_t i = 0; i < good.size(); ++i)
        for (int bit = 0; bit < 8; ++bit) {
            std::string bad = good;
            bad[i] = static_cast<char>(bad[i] ^ (1 << bit));
            const std::string error = refusal(bad);
            EXPECT_FALSE(error.empty()) << i << " " << bit;
        }
}

TEST(ReplayFormat, SaysWhichProblemItFound) {
    const std::string good = replay::encode(sample());
    auto patched = [&](std::size_t at, char value) {
        std::string s = good;
        s[at] = value;
        return s;
    };
    EXPECT_EQ(refusal(patched(4, 2)), "this replay is from another version");  // the layout
    EXPECT_EQ(refusal(patched(6, 2)), "this replay is from another version");  // the simulation
    EXPECT_EQ(refusal(patched(0, 'X')), "not a replay file");
    EXPECT_EQ(refusal(patched(good.size() - 1, static_cast<char>(good.back() ^ 1))),
              "the replay is damaged (checksum)");
    // Sound checksums over values no recording makes.
    struct Case {
        void (*spoil)(replay::Run&);
        const char* why;
    };
    const Case cases[] = {
        {[](replay::Run& r) { r.inputs[0].kind = static_cast<replay::Input::Kind>(9); },
         "the replay is damaged (run 1: an input of no known kind)"},
        {[](replay::Run& r) { r.inputs[2].phase = 3; },
         "the replay is damaged (run 1: an input of no known phase)"},
        {[](replay::Run& r) { r.inputs[4].phase = 1; },
         "the replay is damaged (run 1: an input of no known phase)"},
        {[](replay::Run& r) { r.inputs[0].x = std::numeric_limits<float>::quiet_NaN(); },
         "the replay is damaged (run 1: a touch at no position)"},
        {[](replay::Run& r) { r.inputs[0].frame = 50; },
         "the replay is damaged (run 1: an input out of frame order or after the run's end)"},
        {[](replay::Run& r) { r.frames = 60; },
         "the replay is damaged (run 1: an input out of frame order or after the run's end)"},
        {[](replay::Run& r) { r.coins = -1; }, "the replay is damaged (run 1: a negative result)"},
    };
    for (const Case& c : cases) {
        replay::File f = sample();
        c.spoil(f.runs[0]);
        EXPECT_EQ(refusal(replay::encode(f)), c.why);
    }
}

TEST(ReplayFormat, Crc32IsZlibs) {
    EXPECT_EQ(replay::crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(replay::crc32("", 0), 0u);
}

}  // namespace
