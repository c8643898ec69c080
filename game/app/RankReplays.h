// The replay of a ranked run as the screens ask for it (the ranking board's play signs, the idle
// menu's demo): the record's own (GameData::getRankReplay), or, where a host has put stand-ins in
// (`--rank-replays FILE`: trying the play signs out, the tests), those. Main thread.
#pragma once

#include <string>
#include <vector>

namespace rank_replays {

// The replay file (replay::encode of one run) of ranked run `index`, or "" when it has none.
std::string get(int index);
// From now on ranked run i has stand-ins[i] (empty: none) instead of the record's; an empty list
// goes back to the record's.
void setStandIns(std::vector<std::string> encoded);

}  // namespace rank_replays
