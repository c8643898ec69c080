#include "platform/common/FramePacer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace host {

FramePacer::FramePacer(Clock clock, double interval, bool vsync)
    : clock_(std::move(clock)),
      intervalNs_(interval * 1e9),
      slack_(static_cast<Nanos>(interval * 1e9 / 8)),
      vsync_(vsync) {
    restart();
}

FramePacer::Nanos FramePacer::due(std::int64_t frame) const {
    // From the stretch's origin, so that rounding never adds up over a long game.
    return origin_ + std::llround(static_cast<double>(frame) * intervalNs_);
}

int FramePacer::framesDue() {
    const Nanos now = clock_() + slack_;
    if (now < due(counted_)) return 0;
    const auto late = static_cast<std::int64_t>(static_cast<double>(now - due(counted_)) / intervalNs_);
    const std::int64_t dueNow = late + 1;
    // Frames past the limit are dropped with their time; the phase of the frames stays.
    counted_ += dueNow;
    return static_cast<int>(std::min<std::int64_t>(dueNow, kMaxCatchUp));
}

void FramePacer::presenting() {
    presentStart_ = clock_();
}

FramePacer::Nanos FramePacer::sleepTime() {
    const Nanos now = clock_();
    // A present that came back at once did not wait for the display (a hidden window, a driver
    // that ignores vsync): sleep as without vsync. Mistaking a short real wait for none only costs
    // a redraw, never a spin.
    const bool presentWaited = vsync_ && presentStart_ >= 0 && now - presentStart_ >= slack_ / 4;
    presentStart_ = -1;
    if (presentWaited) return 0;
    return std::max<Nanos>(0, due(counted_) - now);
}

void FramePacer::restart() {
    origin_ = clock_();
    counted_ = 0;
}

FramePacer::Nanos FramePacer::steadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace host
