// Diagnostics: the one channel through which the engine and the game report bad data.
//
// Each problem is one line on stderr, "NAME: FILE: PROBLEM" (NAME the application's, set by the host,
// engine/base/AppName.h), printed once however often it recurs. Nothing else is logged. Tests can capture the
// lines instead of printing them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eng::log {

// Reports a problem with a file (an asset, the save file, a script).
void problem(std::string_view file, std::string_view what);
// Reports a problem that has no file.
void problem(std::string_view what);

// Test hook: while a capture is set, lines go into it instead of stderr (and are not de-duplicated).
void setCapture(std::vector<std::string>* lines);
// Forgets which lines were printed, so they print again.
void resetSeen();

}  // namespace eng::log
