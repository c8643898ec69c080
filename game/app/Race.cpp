#include "game/app/Race.h"

#include "game/app/RankReplays.h"
#include "game/app/ReplaySession.h"

namespace race {

namespace {
std::string g_standIn;
}  // namespace

std::optional<replay::Run> best() {
    const std::string bytes = g_standIn.empty() ? rank_replays::get(0) : g_standIn;
    if (bytes.empty()) return std::nullopt;
    std::string error;
    auto file = replay::decode(bytes, error);
    // The track test also turns away layout-1 runs, which decode with an empty track.
    if (!file || file->runs.empty() || file->runs[0].track.empty()) return std::nullopt;
    return std::move(file->runs[0]);
}

bool armNext() {
    auto run = best();
    if (!run) return false;
    replay::Session::get().raceNext(std::move(*run));
    return true;
}

void setStandIn(std::string bytes) {
    g_standIn = std::move(bytes);
}

}  // namespace race
