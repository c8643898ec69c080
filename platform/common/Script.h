// Input scripts for the hosts: one event a line, "FRAME down|move|up|tap X Y", "FRAME key back",
// "FRAME background", "FRAME foreground", "FRAME skill fire|shield" (casts a skill in a running
// game, as the HUD's skill buttons will); '#' starts a comment. Coordinates are design points,
// origin bottom-left, y up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct ScriptEvent {
    enum class Kind { Down, Move, Up, Tap, KeyBack, Background, Foreground, Skill };
    std::int64_t frame = 0;
    Kind kind = Kind::Tap;
    float x = 0, y = 0;
    int skill = 0;  // Skill: 0 fire, 1 shield
    int line = 0;
};

// Events in frame order (same-frame events keep their file order). On a bad line returns nullopt
// and sets `error` to "NAME:LINE: reason".
std::optional<std::vector<ScriptEvent>> parseScript(const std::string& text, const std::string& name,
                                                    std::string& error);

}  // namespace host
