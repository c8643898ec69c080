// The host's command line: what each option fills in, and the one-line message of each bad one.
#include "platform/common/Options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

// The argument list holds only what follows the program name, so an empty list is a plain start
// with no options. The result converts to bool and is dereferenced below, which is why ASSERT_TRUE
// has to pass before any field is read.
TEST(ParseOptions, DefaultsWithNoArguments) {
    std::string error;
    auto o = host::parseOptions({}, error);
    ASSERT_TRUE(o);
    EXPECT_FALSE(o->headless);
    // The frame count, clock and seed are optionals, because 0 is a real value that has to stay
    // distinct from "not given": --frames 0 is a valid run of no frames, while an absent --frames
    // sets no count at all.
    EXPECT_FALSE(o->frames);
    EXPECT_FALSE(o->clock);
    EXPECT_FALSE(o->seed);  // the wall clock seeds the game
    EXPECT_FALSE(o->mute);
    EXPECT_FALSE(o->help);
    // Text options have no separate "given" flag; an empty string means the option was absent.
    EXPECT_TRUE(o->script.empty() && o->trace.empty() && o->save.empty() && o->start.empty());
    EXPECT_TRUE(o->screenshots.empty() && o->sceneDumps.empty() && o->assets.empty());
    EXPECT_TRUE(o->dumpChunk.empty());
}

// The options here are ones the parser accepts side by side. --replay stays out because it refuses
// --script and --start, and --preview and --out come as a pair because each is an error without
// the other. Frames count from 0, so with --frames 30 the screenshot at 29 is on the last frame
// that can be asked for; 30 would be refused as past the end.
TEST(ParseOptions, EveryOptionTogether) {
    std::string error;
    auto o = host::parseOptions({"--headless",
                                 "--frames",
                                 "30",
                                 "--script",
                                 "in.txt",
                                 "--trace",
                                 "t.jsonl",
                                 "--screenshot",
                                 "29:card.png",
                                 "--screenshot",
                                 "0:dir/a:b.png",
                                 "--dump-scene",
                                 "12:scene.json",
                                 "--assets",
                                 "one",
                                 "--assets",
                                 "two",
                                 "--save",
                                 "s.db",
                                 "--clock",
                                 "1700000000",
                                 "--seed",
                                 "42",
                                 "--mute",
                                 "--start",
                                 "game",
                                 "--dump-chunk",
                                 "c.chk",
                                 "--preview",
                                 "publish/Ui_3.json",
                                 "--out",
                                 "ui3.png",
                                 "--check-assets"},
                                error);
    // Stops the test when parsing failed, since the lines below dereference the result, and prints
    // the parser's message as the reason.
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless);
    // Comparing an optional with a plain number is false when the optional is empty, so this
    // checks both that the value was given and what it is.
    EXPECT_EQ(o->frames, 30);
    EXPECT_EQ(o->script, "in.txt");
    EXPECT_EQ(o->trace, "t.jsonl");
    // ASSERT rather than EXPECT: with fewer entries the indexing below would read past the end of
    // the vector. A repeated --screenshot adds an entry in the order given, unlike a repeated
    // --frames, which replaces the earlier value.
    ASSERT_EQ(o->screenshots.size(), 2u);
    EXPECT_EQ(o->screenshots[0].frame, 29);
    EXPECT_EQ(o->screenshots[0].path, "card.png");
    // Only the first colon separates the frame; the rest belongs to the path.
    EXPECT_EQ(o->screenshots[1].frame, 0);
    EXPECT_EQ(o->screenshots[1].path, "dir/a:b.png");
    ASSERT_EQ(o->sceneDumps.size(), 1u);
    EXPECT_EQ(o->sceneDumps[0].frame, 12);
    EXPECT_EQ(o->sceneDumps[0].path, "scene.json");
    EXPECT_EQ(o->assets, (std::vector<std::string>{"one", "two"}));  // first given, first searched
    EXPECT_EQ(o->save, "s.db");
    EXPECT_EQ(o->clock, 1700000000);
    EXPECT_EQ(o->seed, 42);
    EXPECT_TRUE(o->mute);
    EXPECT_EQ(o->start, "game");
    EXPECT_EQ(o->dumpChunk, "c.chk");
    EXPECT_EQ(o->preview, "publish/Ui_3.json");
    EXPECT_EQ(o->previewOut, "ui3.png");
    EXPECT_TRUE(o->checkAssets);
}

TEST(ParseOptions, SmallGoodCases) {
    const struct {
        Args args;
        bool help;
        std::string start;
        // -1 can stand for "not given" because the parser refuses negative counts, so no accepted
        // command line yields it.
        std::int64_t frames;  // -1: not given
    } cases[] = {
        {{"--help"}, true, "", -1},
        {{"-h"}, true, "", -1},
        {{"--start", "menu"}, false, "menu", -1},
        {{"--start", "card"}, false, "card", -1},
        {{"--frames", "0"}, false, "", 0},
        {{"--frames", "5", "--frames", "7"}, false, "", 7},  // the last one wins
    };
    for (const auto& c : cases) {
        std::string error;
        // The message string is new for each case, so text left by one case cannot show up in the
        // next.
        auto o = host::parseOptions(c.args, error);
        ASSERT_TRUE(o) << c.args[0] << ": " << error;
        EXPECT_EQ(o->help, c.help) << c.args[0];
        EXPECT_EQ(o->start, c.start) << c.args[0];
        // value_or folds both outcomes into one comparison: --start menu leaves the optional empty
        // and gives -1, while --frames 0 gives 0, so an explicit zero is not taken for an absent
        // option.
        EXPECT_EQ(o->frames.value_or(-1), c.frames) << c.args[0];
    }
    std::string error;
    // --export-replay takes two values, the rank and then the file, and fills fields the table
    // above has no columns for. Rank 8 is the highest accepted; 9 is refused in the table of bad
    // arguments.
    auto o = host::parseOptions({"--headless", "--save", "s.db", "--export-replay", "8", "best.bcr"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->exportRank, 8);
    EXPECT_EQ(o->exportFile, "best.bcr");
    EXPECT_EQ(o->save, "s.db");
}

// These entries have the same frame and path fields as the screenshots, but here frame holds the
// rank: 1:best.bcr gives frame 1. The two ranks are the ends of the accepted range, 1 to 8. As
// with screenshots, only the first colon splits, so 8:a:b.bcr keeps a:b.bcr as its path.
TEST(ParseOptions, RankReplaysStandInByRank) {
    std::string error;
    auto o = host::parseOptions({"--rank-replay", "1:best.bcr", "--rank-replay", "8:a:b.bcr"}, error);
    ASSERT_TRUE(o) << error;
    ASSERT_EQ(o->rankReplays.size(), 2u);
    EXPECT_EQ(o->rankReplays[0].frame, 1);
    EXPECT_EQ(o->rankReplays[0].path, "best.bcr");
    EXPECT_EQ(o->rankReplays[1].frame, 8);
    EXPECT_EQ(o->rankReplays[1].path, "a:b.bcr");
}

// The messages are the parser's bare text. The program name in front, the "(see --help)" hint and
// the line end that a user sees on stderr are added outside parseOptions, so they must not appear
// here.
TEST(ParseOptions, BadArgumentsGiveOneLine) {
    // A following word that starts with two dashes counts as a missing value, so --script
    // --headless fails, while -1 is taken as a value and then refused as a number. Numbers must be
    // digits from end to end: an empty string, +5, 1.5 and 3x all fail, as does a count too large
    // for 64 bits. The frame limit holds whichever option comes first, so it can only be judged
    // once the whole line has been read.
    const struct {
        Args args;
        std::string message;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"headless"}, "unknown option 'headless'"},
        {{"--headless", "extra"}, "unknown option 'extra'"},
        {{"--frames"}, "--frames needs a value"},
        {{"--script"}, "--script needs a value"},
        {{"--trace"}, "--trace needs a value"},
        {{"--assets"}, "--assets needs a value"},
        {{"--save"}, "--save needs a value"},
        {{"--start"}, "--start needs a value"},
        {{"--dump-chunk"}, "--dump-chunk needs a value"},
        {{"--screenshot"}, "--screenshot needs a value"},
        {{"--dump-scene"}, "--dump-scene needs a value"},
        {{"--clock"}, "--clock needs a value"},
        {{"--seed"}, "--seed needs a value"},
        {{"--script", "--headless"}, "--script needs a value"},
        {{"--frames", "10", "--screenshot", "10:a.png"}, "frame 10 of 'a.png' is past --frames 10"},
        {{"--dump-scene", "12:d.json", "--frames", "5"}, "frame 12 of 'd.json' is past --frames 5"},
        {{"--frames", "-1"}, "--frames: not a frame count: '-1'"},
        {{"--frames", "3x"}, "--frames: not a frame count: '3x'"},
        {{"--frames", ""}, "--frames: not a frame count: ''"},
        {{"--frames", "+5"}, "--frames: not a frame count: '+5'"},
        {{"--frames", "1.5"}, "--frames: not a frame count: '1.5'"},
        {{"--frames", "99999999999999999999"}, "--frames: not a frame count: '99999999999999999999'"},
        {{"--clock", "noon"}, "--clock: not a number of seconds: 'noon'"},
        {{"--clock", "-3"}, "--clock: not a number of seconds: '-3'"},
        {{"--seed", "abc"}, "--seed: not a seed (a whole number from 0): 'abc'"},
        {{"--seed", "-1"}, "--seed: not a seed (a whole number from 0): '-1'"},
        {{"--screenshot", "29"}, "--screenshot: expected FRAME:PATH, got '29'"},
        {{"--screenshot", "29:"}, "--screenshot: expected FRAME:PATH, got '29:'"},
        {{"--screenshot", ":a.png"}, "--screenshot: expected FRAME:PATH, got ':a.png'"},
        {{"--screenshot", "-1:a.png"}, "--screenshot: expected FRAME:PATH, got '-1:a.png'"},
        {{"--dump-scene", "x:a.json"}, "--dump-scene: expected FRAME:PATH, got 'x:a.json'"},
        {{"--start", "credits"}, "--start: unknown scene 'credits' (game, menu or card)"},
        {{"--preview", "publish/Ui_3.json"}, "--preview needs --out PNG"},
        {{"--out", "a.png"}, "--out needs --preview ASSET"},
        {{"--preview"}, "--preview needs a value"},
        {{"--record"}, "--record needs a value"},
        {{"--replay-run", "2"}, "--replay-run needs --replay FILE"},
        {{"--replay", "a.bcr", "--replay-run", "0"},
         "--replay-run: not a run of the file (a whole number from 1): '0'"},
        {{"--replay", "--headless"}, "--replay needs a value"},
        {{"--replay", "a.bcr", "--record", "b.bcr"},
         "--replay plays a recorded run alone: not with --record"},
        {{"--script", "in.txt", "--replay", "a.bcr"},
         "--replay plays a recorded run alone: not with --script"},
        {{"--replay", "a.bcr", "--start", "menu"}, "--replay plays a recorded run alone: not with --start"},
        {{"--export-replay", "0", "a.bcr"}, "--export-replay: not a ranked run (1 to 8, 1 the best): '0'"},
        {{"--export-replay", "9", "a.bcr"}, "--export-replay: not a ranked run (1 to 8, 1 the best): '9'"},
        {{"--export-replay", "1"}, "--export-replay needs a ranked run and a file"},
        {{"--export-replay", "1", "--headless"}, "--export-replay needs a ranked run and a file"},
        {{"--export-replay", "1", "a.bcr", "--replay", "b.bcr"},
         "--export-replay writes a file and exits: not with --replay"},
        {{"--rank-replay", "0:a.bcr"}, "--rank-replay: expected RANK:PATH with RANK 1 to 8, got '0:a.bcr'"},
        {{"--rank-replay", "9:a.bcr"}, "--rank-replay: expected RANK:PATH with RANK 1 to 8, got '9:a.bcr'"},
        {{"--rank-replay", "a.bcr"}, "--rank-replay: expected RANK:PATH with RANK 1 to 8, got 'a.bcr'"},
        {{"--best-replay", "a.bcr", "--replay", "b.bcr"},
         "--replay plays a recorded run alone: not with --best-replay"},
        {{"--best-replay"}, "--best-replay needs a value"},
    };
    for (const auto& c : cases) {
        std::string error;
        auto o = host::parseOptions(c.args, error);
        // EXPECT is enough because the result is not dereferenced here, and the rest of the table
        // still runs after a failure.
        EXPECT_FALSE(o) << c.message;
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.message;
    }
}

// The list of names is kept by hand: a new option is checked against the help text only once it is
// added here.
TEST(ParseOptions, UsageNamesEveryOption) {
    const std::string text = host::usage();
    for (const char* name :
         {"--headless",   "--frames",      "--script",       "--trace",        "--screenshot", "--dump-scene",
          "--assets",     "--save",        "--clock",        "--seed",         "--mute",       "--start",
          "--dump-chunk", "--preview",     "--out",          "--check-assets", "--record",     "--replay",
          "--replay-run", "--rank-replay", "--export-replay"})
        EXPECT_NE(text.find(name), std::string::npos) << name;
}

}  // namespace
