// The seam between the game and the C library's wall clock and random generator.
//
// The game reads the time and draws random numbers only through here. A host may put the clock on
// a virtual time (--clock): time() is then the start value plus the frames run so far / 60, in whole
// seconds, so runs are reproducible. The generator is the POSIX 48-bit one either way.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

namespace eng::sys {

std::time_t time();
void srand48(long seed);
long lrand48();

// Virtual clock: nullopt returns to the real wall clock.
void setVirtualClock(std::optional<std::int64_t> startSeconds);
// Called once per frame by the director; advances the virtual clock by 1/60 s.
void advanceFrame();

}  // namespace eng::sys
