// The seam between the game and the C library's wall clock and random generator.
//
// The game reads the time and draws random numbers only through here. A host may put the clock on
// a virtual time (--clock): time() is then the start value plus the frames run so far / 60, in whole
// seconds. The generator is the POSIX 48-bit one either way, re-seeded before each draw with
// randomSeed(): the time in whole seconds, or, once a host has injected a seed (--seed), a value made
// from that seed and the whole seconds of play, so that the same seed draws the same numbers on
// every run and machine.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>

namespace eng::sys {

std::time_t time();
void srand48(long seed);
long lrand48();

// What the game seeds the generator with before a draw. Without an injected seed, time(). With
// one, a mix of the seed and the whole seconds the frames add up to (time() on a virtual clock,
// else the frames since the host started / 60): draws within one second still repeat, as they do
// on the wall clock, and two seeds give unrelated draws.
long randomSeed();
// Sees each seed randomSeed() makes and returns the one the draw uses: a replay's recorder writes
// them down, its player hands back the recorded ones. Empty (the default): the seed as made.
void setSeedFilter(std::function<long(long seed)> filter);
// nullopt returns to the clock's seed.
void setRandomSeed(std::optional<std::int64_t> seed);

// Virtual clock: nullopt returns to the real wall clock. Counts frames from 0 again.
void setVirtualClock(std::optional<std::int64_t> startSeconds);
// Called once per frame by the host; advances the virtual clock by 1/60 s.
void advanceFrame();

}  // namespace eng::sys
