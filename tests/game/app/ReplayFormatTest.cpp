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
    a.courseDraws = {true, false, true};
    a.inputs = {{3, replay::Input::Kind::Touch, 0, 0, 270.5f, 480.25f},
                {3, replay::Input::Kind::Touch, 2, 0, 270.5f, 480.25f},
                {40, replay::Input::Kind::Key, 1, 6, 0, 0},
                {40, replay::Input::Kind::Key, 0, 6, 0, 0},
                {41, replay::Input::Kind::Background, 0, 0, 0, 0},
                {90, replay::Input::Kind::Foreground, 0, 0, 0, 0}};
    a.distance = 372;
    a.coins = 162;
    a.frames = 3128;
    // A climb, a jump across with its x and y both moving, a blink, the shield on.
    a.track = {{50, 400, 0, true, false, false},      {50, 408, 0, true, false, false},
               {50, 416, 0, true, false, false},      {64.5f, 426.25f, 2, true, false, false},
               {79.f, 436.5f, 2, false, false, true}, {490, 700, 1, true, true, true}};
    replay::Run b;  // a run of no input: a climb to the first obstacle
    b.seeds = {7};
    b.courseDraws = {false};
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
    EXPECT_EQ(refusal(patched(4, 3)), "this replay is from another version");  // the layout
    EXPECT_EQ(refusal(patched(4, 0)), "this replay is from another version");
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
        {[](replay::Run& r) { r.track[1].state = 6; },
         "the replay is damaged (run 1: a hero frame of no known look)"},
        {[](replay::Run& r) { r.track[2].y = std::numeric_limits<float>::infinity(); },
         "the replay is damaged (run 1: a hero frame at no position)"},
        {[](replay::Run& r) { r.frames = 4, r.inputs.clear(); },
         "the replay is damaged (run 1: more hero frames than frames)"},
    };
    for (const Case& c : cases) {
        replay::File f = sample();
        c.spoil(f.runs[0]);
        EXPECT_EQ(refusal(replay::encode(f)), c.why);
    }
}

// A file of layout 1 (no hero track), bytes as that layout's writer wrote them: it still reads, and
// writes back the same bytes.
TEST(ReplayFormat, ReadsLayoutOneFiles) {
    std::string body;
    auto le = [&body](std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i) body.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    le(120, 4);                                      // coins
    le(3, 4), le(1, 4);                              // stocks
    le(900, 4), le(450, 4);                          // ranking
    for (int i = 0; i < 6; ++i) le(0, 4);            //
    le(0x05, 1), le(0, 1), le(1, 1);                 // tutorial flags, first run, entered in a frame
    le(61, 4), le(14, 4), le(678, 4);                // distance, coins, frames
    le(1, 4), le(1700000000, 8);                     // one seed
    le(1, 4), le(20, 4), le(0, 1), le(0, 1);         // one touch: frame 20, began,
    le(0, 4), le(0x43870000, 4), le(0x42b80000, 4);  // id 0 at (270, 92)
    std::string file = std::string("BCRP") + '\x01' + '\0';
    for (std::uint64_t v : {std::uint64_t{1}, std::uint64_t{1}, std::uint64_t{body.size()}})
        for (int i = 0; i < 4; ++i) file.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    file += body;
    const std::uint32_t crc = replay::crc32(body.data(), body.size());
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<char>((crc >> (8 * i)) & 0xff));

    std::string error;
    auto read = replay::decode(file, error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->format, 1);
    ASSERT_EQ(read->runs.size(), 1u);
    const replay::Run& run = read->runs[0];
    EXPECT_EQ(run.record.ranking[1], 450);
    EXPECT_TRUE(run.record.teach[0] && run.record.teach[2] && !run.record.teach[1]);
    EXPECT_TRUE(run.enteredInFrame);
    EXPECT_EQ(run.distance, 61);
    EXPECT_EQ(run.seeds, (std::vector<std::int64_t>{1700000000}));
    ASSERT_EQ(run.inputs.size(), 1u);
    EXPECT_EQ(run.inputs[0].x, 270.0f);
    EXPECT_EQ(run.inputs[0].y, 92.0f);
    EXPECT_TRUE(run.track.empty());
    EXPECT_EQ(replay::encode(*read), file);
    // Cut anywhere, it is refused.
    for (std::size_t n = 0; n < file.size(); ++n) EXPECT_FALSE(replay::decode(file.substr(0, n), error)) << n;
}

// The track costs a byte a frame where the hero climbs a wall, and reads back bit for bit.
TEST(ReplayFormat, AClimbCostsAByteAFrame) {
    replay::File f;
    replay::Run run;
    run.frames = 1000;
    for (int i = 0; i <= 1000; ++i)
        run.track.push_back({50, 400 + 8.0f * static_cast<float>(i), 0, true, false, false});
    f.runs = {run};
    const std::size_t withTrack = replay::encode(f).size();
    f.runs[0].track.clear();
    // The count, a byte a frame, and the first two frames' look, x and y (the step is not yet known).
    EXPECT_LE(withTrack - replay::encode(f).size(), 4 + 1001 + 1 + 2 * 4 + 4);
    std::string error;
    f.runs[0] = run;
    auto back = replay::decode(replay::encode(f), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->runs[0].track, run.track);
}

TEST(ReplayFormat, Crc32IsZlibs) {
    EXPECT_EQ(replay::crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(replay::crc32("", 0), 0u);
}

}  // namespace
