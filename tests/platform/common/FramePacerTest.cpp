#include "platform/common/FramePacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using host::FramePacer;
using Nanos = FramePacer::Nanos;

constexpr Nanos kMs = 1'000'000;
constexpr Nanos kSecond = 1000 * kMs;

struct Display {
    double hz;
    bool vsync;
    bool presentWaits = true;  // false: vsync reported, but the present returns at once (hidden window)
};

struct Load {
    Nanos drawCost = 2 * kMs;
    int slowEvery = 0;  // every Nth pass draws for slowCost instead
    Nanos slowCost = 0;
    Nanos slowUntil = -1;  // every pass before this time draws for slowCost
    Nanos pauseAt = -1;    // the game goes away for pauseFor ...
    Nanos pauseFor = 0;
    bool restartAfter = true;  // ... and the host restarts the pacer when it comes back
};

struct Pass {
    Nanos at;
    int frames;
    std::int64_t total;  // frames run up to and including this pass
};

// The host's loop on a simulated display and clock: frames due, draw, present, sleep.
struct Simulation {
    Nanos now = 0;
    std::vector<Pass> passes;
    int busyPasses = 0;  // passes that neither advanced, waited for the display nor slept

    void run(const Display& d, const Load& l, Nanos until) {
        FramePacer pacer([this] { return now; }, 1.0 / 60, d.vsync);
        const Nanos period = std::llround(1e9 / d.hz);
        std::int64_t total = 0;
        bool paused = false;
        for (int pass = 1; now < until; ++pass) {
            if (l.pauseAt >= 0 && !paused && now >= l.pauseAt) {
                paused = true;
                now += l.pauseFor;
                if (l.restartAfter) pacer.restart();
            }
            const int n = pacer.framesDue();
            total += n;
            passes.push_back({now, n, total});
            const bool slow = (l.slowEvery && pass % l.slowEvery == 0) || now < l.slowUntil;
            now += slow ? l.slowCost : l.drawCost;
            pacer.presenting();
            const bool waited = d.vsync && d.presentWaits;
            if (waited) now = (now / period + 1) * period;  // the present returns at the next refresh
            const Nanos sleep = pacer.sleepTime();
            EXPECT_GE(sleep, 0);
            if (n == 0 && !waited && sleep == 0) ++busyPasses;
            now += sleep;
        }
    }
    int framesIn(Nanos from, Nanos to) const {
        int n = 0;
        for (const Pass& p : passes)
            if (p.at >= from && p.at < to) n += p.frames;
        return n;
    }
    int mostInOnePass() const {
        int most = 0;
        for (const Pass& p : passes) most = std::max(most, p.frames);
        return most;
    }
};

std::string describe(const Display& d) {
    return std::to_string(static_cast<int>(d.hz)) + " Hz" + (d.vsync ? " vsync" : " no vsync") +
           (d.presentWaits ? "" : ", present does not wait");
}

std::vector<Display> displays() {
    std::vector<Display> out;
    for (double hz : {30.0, 60.0, 75.0, 120.0, 144.0})
        for (bool vsync : {true, false}) out.push_back({hz, vsync});
    out.push_back({60, true, false});
    out.push_back({144, true, false});
    return out;
}

// Steady drawing, and a slow frame (50 ms, three frames' worth) now and then: the game keeps to 60
// frames a second, at every drawn frame within a frame of real time, and never spins.
TEST(FramePacer, SixtyFramesASecondOnEveryDisplay) {
    const Load loads[] = {{}, {2 * kMs, 97, 50 * kMs}};
    for (const Display& d : displays())
        for (const Load& l : loads) {
            SCOPED_TRACE(describe(d) + (l.slowEvery ? ", slow frames" : ""));
            Simulation sim;
            sim.run(d, l, 20 * kSecond);
            for (Nanos s = 0; s < 20; ++s) {
                if (l.slowEvery) break;
                EXPECT_NEAR(sim.framesIn(s * kSecond, (s + 1) * kSecond), 60, 1) << "second " << s;
            }
            EXPECT_NEAR(sim.framesIn(0, 20 * kSecond), 1200, 1);
            for (const Pass& p : sim.passes) {
                // Frames may run up to an eighth of a frame early (display jitter), never late by
                // more than the draw that is under way.
                const double real = static_cast<double>(p.at) * 60 / kSecond;
                ASSERT_LE(static_cast<double>(p.total), real + 1.125 + 1e-9) << p.at;
                ASSERT_GE(static_cast<double>(p.total), real) << p.at;
            }
            EXPECT_LE(sim.mostInOnePass(), FramePacer::kMaxCatchUp);
            EXPECT_EQ(sim.busyPasses, 0);
            if (!d.vsync) {
                // Without vsync there is nothing to present again: every pass advances.
                for (const Pass& p : sim.passes) ASSERT_GE(p.frames, 1) << p.at;
            }
        }
}

// On a display at the game's rate, each refresh runs exactly one frame even with the present
// returning a little early or late.
TEST(FramePacer, JitterAtTheGameRateRunsOneFrameARefresh) {
    Nanos now = 0;
    FramePacer pacer([&] { return now; }, 1.0 / 60, true);
    for (int i = 0; i < 600; ++i) {
        now = std::llround(i * 1e9 / 60) + (i % 3 - 1) * kMs;  // ±1 ms around the refresh
        ASSERT_EQ(pacer.framesDue(), 1) << i;
    }
}

// Drawing slower than the catch-up limit can make up for: the game slows down rather than spiral,
// and when drawing is quick again it goes on at 60 frames a second, not faster to make up.
TEST(FramePacer, DrawingFarBehindSlowsTheGameDown) {
    for (bool vsync : {true, false}) {
        SCOPED_TRACE(vsync);
        Simulation sim;
        Load l;
        l.slowCost = 100 * kMs;  // 10 draws a second, 6 frames due at each
        l.slowUntil = 5 * kSecond;
        sim.run({60, vsync}, l, 10 * kSecond);
        EXPECT_EQ(sim.mostInOnePass(), FramePacer::kMaxCatchUp);
        for (Nanos s = 1; s < 5; ++s)
            EXPECT_NEAR(sim.framesIn(s * kSecond, (s + 1) * kSecond), 10 * FramePacer::kMaxCatchUp, 4);
        // The first second after it may run what was due in the last slow draw.
        EXPECT_NEAR(sim.framesIn(5 * kSecond, 6 * kSecond), 60, FramePacer::kMaxCatchUp);
        for (Nanos s = 6; s < 10; ++s) EXPECT_NEAR(sim.framesIn(s * kSecond, (s + 1) * kSecond), 60, 1);
    }
}

// Thirty seconds in the background: coming back runs one frame, not the time away; a host that
// could not tell (the process was stopped) catches up at most the limit.
TEST(FramePacer, NoCatchUpAfterTheBackground) {
    for (const Display& d : displays()) {
        SCOPED_TRACE(describe(d));
        for (bool restart : {true, false}) {
            Simulation sim;
            Load l;
            l.pauseAt = 3 * kSecond;
            l.pauseFor = 30 * kSecond;
            l.restartAfter = restart;
            sim.run(d, l, 40 * kSecond);
            std::size_t back = 0;
            while (sim.passes[back].at < 33 * kSecond) ++back;
            ASSERT_LT(back, sim.passes.size());
            EXPECT_EQ(sim.passes[back].frames, restart ? 1 : FramePacer::kMaxCatchUp);
            EXPECT_NEAR(sim.framesIn(0, 3 * kSecond + 1), 180, 1);
            EXPECT_NEAR(sim.framesIn(34 * kSecond, 40 * kSecond), 360, 1);
            EXPECT_EQ(sim.busyPasses, 0);
        }
    }
}

}  // namespace
