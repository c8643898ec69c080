// Input scripts: every event kind, comments and blank lines, the frame order, and bad lines named by
// their line number.
#include "platform/common/Script.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Kind = host::ScriptEvent::Kind;

// Ten lines of text give seven events, since the two comment lines and the blank one give none.
// The layout varies on purpose: tabs, leading and trailing spaces, a comment after the arguments,
// a negative coordinate and one in exponent form, where 1e2 must read as 100.
TEST(ParseScript, EveryEventKind) {
    const std::string text =
        "# frame  event       arguments\n"
        "30       tap         270 480      # down and up within frame 30\n"
        "\n"
        "40\tdown\t100.5\t-2\n"
        "  42 move 120 210   \n"
        "45 up 1e2 0\n"
        "60 key back\n"
        "90 background\n"
        "120 foreground\n"
        "   # an indented comment\n";
    const struct {
        std::int64_t frame;
        Kind kind;
        // Events without a position must come back with both coordinates at 0.
        float x, y;
        int line;
    } expected[] = {
        {30, Kind::Tap, 270, 480, 2},     {40, Kind::Down, 100.5f, -2, 4}, {42, Kind::Move, 120, 210, 5},
        {45, Kind::Up, 100, 0, 6},        {60, Kind::KeyBack, 0, 0, 7},    {90, Kind::Background, 0, 0, 8},
        {120, Kind::Foreground, 0, 0, 9},
    };
    std::string error;
    auto events = host::parseScript(text, "in.txt", error);
    ASSERT_TRUE(events) << error;
    // Asserting equal sizes keeps the index below inside the expected table.
    ASSERT_EQ(events->size(), std::size(expected));
    for (std::size_t i = 0; i < events->size(); ++i) {
        const auto& e = (*events)[i];
        EXPECT_EQ(e.frame, expected[i].frame) << i;
        EXPECT_EQ(e.kind, expected[i].kind) << i;
        EXPECT_FLOAT_EQ(e.x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(e.y, expected[i].y) << i;
        EXPECT_EQ(e.line, expected[i].line) << i;
    }
}

// A script without events is a success with an empty list, not a failure. A # cuts the line
// wherever it stands, even right after a coordinate, and a line holding only a carriage return
// counts as blank.
TEST(ParseScript, EmptyCommentsAndWindowsLineEnds) {
    const struct {
        std::string text;
        std::size_t count;
    } cases[] = {
        {"", 0},
        {"\n\n   \n\t\n", 0},
        {"# nothing but a comment", 0},
        {"#30 tap 1 2\n", 0},
        {"30 tap 1 2", 1},  // no final newline
        {"30 tap 1 2\r\n31 key back\r\n\r\n", 2},
        {"5 tap 1 2#comment right after\n", 1},
    };
    for (const auto& c : cases) {
        std::string error;
        auto events = host::parseScript(c.text, "s", error);
        ASSERT_TRUE(events) << c.text << ": " << error;
        EXPECT_EQ(events->size(), c.count) << c.text;
    }
}

TEST(ParseScript, SortedByFrameKeepingFileOrderWithinAFrame) {
    const std::string text =
        "10 tap 1 1\n"
        "5 down 2 2\n"
        "10 up 3 3\n"
        "0 background\n"
        "5 up 4 4\n"
        "10 key back\n"
        "5 move 5 5\n";
    std::string error;
    auto events = host::parseScript(text, "s", error);
    ASSERT_TRUE(events) << error;
    std::vector<int> lines;
    // There is one event to a line, so the line number identifies each event after sorting.
    for (const auto& e : *events) lines.push_back(e.line);
    EXPECT_EQ(lines, (std::vector<int>{4, 2, 5, 7, 1, 3, 6}));
}

// The frame number is checked first, so in "tap 1 2" the word tap is reported as a bad frame.
// Comments are gone before the words are counted, and a third coordinate gets the same message as
// a missing one. Event names are case-sensitive. Coordinates must be finite: nan and inf are
// refused, and so is 1e99, which is too large for a float.
TEST(ParseScript, BadLinesNameFileAndLine) {
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"x tap 1 2", "in.txt:1: 'x' is not a frame number"},
        {"-1 tap 1 2", "in.txt:1: '-1' is not a frame number"},
        {"1.5 tap 1 2", "in.txt:1: '1.5' is not a frame number"},
        {"tap 1 2", "in.txt:1: 'tap' is not a frame number"},
        {"99999999999999999999 tap 1 2", "in.txt:1: '99999999999999999999' is not a frame number"},
        {"30", "in.txt:1: missing event after the frame number"},
        {"30   # a comment eats the event", "in.txt:1: missing event after the frame number"},
        {"30 tap 1", "in.txt:1: tap needs X and Y"},
        {"30 down", "in.txt:1: down needs X and Y"},
        {"30 move 1 2 3", "in.txt:1: move needs X and Y"},
        {"30 up a b", "in.txt:1: bad coordinates 'a b'"},
        {"30 tap 1,5 2", "in.txt:1: bad coordinates '1,5 2'"},
        {"30 tap nan 2", "in.txt:1: bad coordinates 'nan 2'"},
        {"30 tap 1 inf", "in.txt:1: bad coordinates '1 inf'"},
        {"30 tap 1 1e99", "in.txt:1: bad coordinates '1 1e99'"},
        {"30 key", "in.txt:1: expected 'key back'"},
        {"30 key menu", "in.txt:1: expected 'key back'"},
        {"30 key back now", "in.txt:1: expected 'key back'"},
        {"30 background 1", "in.txt:1: background takes no arguments"},
        {"30 foreground x", "in.txt:1: foreground takes no arguments"},
        {"30 skill fire", "in.txt:1: unknown event 'skill'"},
        {"30 TAP 1 2", "in.txt:1: unknown event 'TAP'"},
        {"30 jump", "in.txt:1: unknown event 'jump'"},
        // The number counts every line, blank and comment lines included.
        {"# header\n\n10 tap 1 2\n\n20 jump\n30 tap 1 2\n", "in.txt:5: unknown event 'jump'"},
        {"1 tap 1 2\r\n2 tap 3\r\n", "in.txt:2: tap needs X and Y"},
    };
    for (const auto& c : cases) {
        std::string error;
        auto events = host::parseScript(c.text, "in.txt", error);
        EXPECT_FALSE(events) << c.text;
        EXPECT_EQ(error, c.message) << c.text;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.text;
    }
}

}  // namespace
