// Input scripts for the hosts: one event a line, "FRAME down|move|up|tap X Y", "FRAME key back",
// "FRAME background", "FRAME foreground"; '#' starts a comment. Coordinates are design points,
// origin bottom-left, y up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct ScriptEvent {
    enum class Kind { Down, Move, Up, Tap, KeyBack, Background, Foreground };
    std::int64_t frame = 0;
    Kind kind = Kind::Tap;
    float x = 0, y = 0;
    int line = 0;
};

// Events in frame order (same-frame events keep their file order). On a bad line returns nullopt
// and sets `error` to "NAME:LINE: reason".
std::optional<std::vector<ScriptEvent>> parseScript(const std::string& text, const std::string& name,
                                                    std::string& error);

}  // namespace host
