#include "engine/base/Clock.h"

#include <cstdlib>

namespace eng::sys {

namespace {
std::optional<std::int64_t> g_start;
std::int64_t g_frames = 0;
}  // namespace

std::time_t time() {
    if (g_start) return static_cast<std::time_t>(*g_start + g_frames / 60);
    return std::time(nullptr);
}

void srand48(long seed) {
    ::srand48(seed);
}
long lrand48() {
    return ::lrand48();
}

void setVirtualClock(std::optional<std::int64_t> startSeconds) {
    g_start = startSeconds;
    g_frames = 0;
}

void advanceFrame() {
    ++g_frames;
}

}  // namespace eng::sys
