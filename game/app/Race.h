// Racing the best run: the race buttons of the ranking board and the results start a run that
// climbs the best run's course (its recorded seeds, in order) beside a ghost of its hero
// (replay::Session::raceNext). The replay raced is the best ranked run's (rank_replays::get(0): the
// record's, or a stand-in of --rank-replay), or the replay file the host was handed to stand for it
// (--best-replay). Main thread.
#pragma once

#include <optional>
#include <string>

#include "game/app/ReplayFormat.h"

namespace race {

// The best run as a race takes it: a replay that reads, of this simulation, whose first run holds
// its hero's track; otherwise nullopt (and the race buttons do not show).
std::optional<replay::Run> best();
// The next run built races best(); false, and nothing changes, when there is none.
bool armNext();
// Host: a replay file that stands for the best run's replay ("": the record's own again).
void setStandIn(std::string bytes);

}  // namespace race
