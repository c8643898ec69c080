// Holding back what libraries print on stderr.
#include "engine/base/CaughtStderr.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST(CaughtStderr, HandsBackWhatWasPrintedAndNests) {
    eng::CaughtStderr outer;
    std::fputs("outer 1\n", stderr);
    {
        eng::CaughtStderr inner;
        std::fputs("inner\nsecond\n", stderr);
        // Calling finish() ends the inner capture, so "outer 2" lands in outer again, whose text
        // never includes the inner lines.
        const std::string text = inner.finish();
        EXPECT_EQ(text, "inner\nsecond\n");
        EXPECT_EQ(eng::CaughtStderr::firstLine(text), "inner");
        // A second finish() finds the text already handed over and returns an empty string rather
        // than repeating it.
        EXPECT_EQ(inner.finish(), "");
    }
    std::fputs("outer 2\n", stderr);
    EXPECT_EQ(outer.finish(), "outer 1\nouter 2\n");
    EXPECT_EQ(eng::CaughtStderr::firstLine("no line end"), "no line end");
    EXPECT_EQ(eng::CaughtStderr::firstLine("crlf\r\nnext"), "crlf");
}

}  // namespace
