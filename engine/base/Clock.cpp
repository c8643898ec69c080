/*
 * Derives the time and the random seeds from an optional start value, an optional injected seed
 * and one frame counter. A seed passes the filter last, so the filter sees the finished value.
 */
#include "engine/base/Clock.h"

#include <cstdlib>

namespace eng::sys {

namespace {
std::optional<std::int64_t> g_start;
std::optional<std::int64_t> g_seed;
std::function<long(long)> g_seedFilter;
std::int64_t g_frames = 0;

// A 64-bit finaliser (splitmix64's): every input bit reaches every output bit, the low 32 bits that
// srand48 keeps included.
std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
}  // namespace

std::time_t time() {
    // Integer division gives whole seconds: with start 1000, frame counts 0 to 59 give 1000 and 60
    // gives 1001.
    if (g_start) return static_cast<std::time_t>(*g_start + g_frames / 60);
    return std::time(nullptr);
}

namespace {
long madeSeed() {
    if (!g_seed) return static_cast<long>(time());
    const std::int64_t seconds = g_start ? static_cast<std::int64_t>(time()) : g_frames / 60;
    const std::uint64_t z = mix(static_cast<std::uint64_t>(*g_seed) * 0x9e3779b97f4a7c15ULL ^
                                mix(static_cast<std::uint64_t>(seconds)));
    return static_cast<long>(z & 0x7fffffffffffffffULL);
}
}  // namespace

long randomSeed() {
    const long seed = madeSeed();
    return g_seedFilter ? g_seedFilter(seed) : seed;
}

void setSeedFilter(std::function<long(long seed)> filter) {
    g_seedFilter = std::move(filter);
}

void setRandomSeed(std::optional<std::int64_t> seed) {
    g_seed = seed;
}

void srand48(long seed) {
    ::srand48(seed);
}
long lrand48() {
    return ::lrand48();
}

void setVirtualClock(std::optional<std::int64_t> startSeconds) {
    g_start = startSeconds;
    // Without a virtual clock the count still feeds madeSeed(), so this restarts the seconds an
    // injected seed is mixed with.
    g_frames = 0;
}

void advanceFrame() {
    ++g_frames;
}

}  // namespace eng::sys
