/*
 * Serves replay bytes by rank from one static list, falling back to the player record while that
 * list is empty.
 */
#include "game/app/RankReplays.h"

#include "game/app/GameData.h"

namespace rank_replays {

namespace {
std::vector<std::string>& standIns() {
    static std::vector<std::string> list;
    return list;
}
}  // namespace

std::string get(int index) {
    const auto& list = standIns();
    if (list.empty()) return GameData::getInstance()->getRankReplay(index);
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return {};
    return list[static_cast<std::size_t>(index)];
}

void setStandIns(std::vector<std::string> encoded) {
    standIns() = std::move(encoded);
}

}  // namespace rank_replays
