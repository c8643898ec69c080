// Paces a real-time host: the game advances by whole frames of its frame interval of real time,
// whatever the display's refresh.
//
// Each pass of the host's loop asks how many game frames are due, runs them (drawing the last),
// presents, and sleeps for as long as the pacer says. With vsync the present waits for the display,
// so a refresh faster than the game presents again without advancing; without vsync (or when a
// present does not wait, as on a hidden window) the host sleeps until the next frame is due, never
// spinning. When drawing falls behind, the frames that are due run before the next draw, at most
// `kMaxCatchUp` of them; time beyond that is dropped and the game slows down rather than spiral.
// After the game was away (background) `restart` forgets the time it was away.
//
// The clock is injected (nanoseconds on a monotonic clock), so the rule is tested on a simulated
// display.
#pragma once

#include <cstdint>
#include <functional>

namespace host {

class FramePacer {
public:
    using Nanos = std::int64_t;
    using Clock = std::function<Nanos()>;

    // Game frames run at most in one pass of the loop.
    static constexpr int kMaxCatchUp = 4;

    // `interval` in seconds (1/60 for the game); `vsync` when the present waits for the display.
    FramePacer(Clock clock, double interval, bool vsync);

    // At the top of a pass: the number of game frames to run before it draws, 0 to kMaxCatchUp.
    // 0 means present the last frame again without advancing.
    int framesDue();
    // Just before the present.
    void presenting();
    // After the present: how long to sleep before the next pass (0 when the present waited for the
    // display and no sleep is needed).
    Nanos sleepTime();
    // The game comes back from the background: the next frame is due now, the time away is dropped.
    void restart();

    // The monotonic clock of the machine (std::chrono::steady_clock), in nanoseconds.
    static Nanos steadyNow();

private:
    Nanos due(std::int64_t frame) const;

    Clock clock_;
    double intervalNs_;
    Nanos slack_;  // a frame this close to its time is due: vsync jitter does not double a frame
    bool vsync_;
    Nanos origin_ = 0;          // when frame 0 of the current stretch was due
    std::int64_t counted_ = 0;  // frames of the current stretch handed out or dropped
    Nanos presentStart_ = -1;   // when the last present began
};

}  // namespace host
