// The float reader the web build uses in place of std::from_chars gives std::from_chars's answers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/Chars.h"

namespace {

TEST(Chars, PortableFloatReaderMatchesTheStandardOne) {
    // The list holds forms where std::from_chars has its own rules: a leading space or plus sign
    // is refused, while "1e" reads as 1 and stops before the "e".
    const std::vector<std::string> cases = {
        "0",
        "1",
        "-1",
        "3.25",
        ".5",
        "5.",
        "-.5",
        "1e3",
        "1E-3",
        "2.5e+2",
        "1e",
        "1e+",
        "1.5.3",
        "12,34",
        "7px",
        " 1",
        "+1",
        "-+1",
        "+",
        "-",
        ".",
        "",
        "e5",
        "inf",
        "-inf",
        "infinity",
        "INF",
        "infx",
        "nan",
        "NaN",
        "0x1p3",
        "0X10",
        "1e39",
        "-1e39",
        "1e-50",
        "00012.5000",
        "123456789012345678901234567890123456789012345678901234567890123456789.5"};
    for (const std::string& text : cases) {
        SCOPED_TRACE("'" + text + "'");
        const char* first = text.data();
        const char* last = text.data() + text.size();
        // Both outputs start at -7, a value no case spells, so an output left untouched can be
        // told from one that was written.
        float expected = -7.0f, got = -7.0f;
        auto want = std::from_chars(first, last, expected);
        auto have = eng::fromCharsPortable(first, last, got);
        EXPECT_EQ(have.ec, want.ec);
        // When the standard reader reports a value out of range, as for "1e39", just the error
        // code is compared, not the pointer or the value.
        if (want.ec == std::errc()) {
            EXPECT_EQ(have.ptr - first, want.ptr - first);
            // NaN is unequal to itself, so EXPECT_EQ would fail even when both readers agree.
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(got));
            else
                EXPECT_EQ(got, expected);
        } else if (want.ec == std::errc::invalid_argument) {
            EXPECT_EQ(have.ptr, first);
            EXPECT_EQ(got, -7.0f) << "a failed read leaves the value alone";
        }
    }
}

TEST(Chars, StopsAtTheEndGiven) {
    const std::string text = "12.5e3";
    float v = 0;
    // The end pointer cuts "12.5e3" down to "12.", so the point is consumed and the digits after
    // it must not be looked at.
    auto r = eng::fromCharsPortable(text.data(), text.data() + 3, v);
    EXPECT_EQ(r.ec, std::errc());
    EXPECT_EQ(r.ptr, text.data() + 3);
    EXPECT_EQ(v, 12.0f);
}

}  // namespace
