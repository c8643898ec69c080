// Parsing JSON text that comes from outside (asset files): every JSON reader of the engine parses
// through here, so that absurdly nested input is refused before the parser recurses into it.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace eng::json {

// The deepest bracket nesting of `text`, brackets inside strings not counted.
int nestingDepth(std::string_view text);

// Parses `text` when it nests no deeper than `maxDepth`. Otherwise nullopt, and `why` (one phrase
// for the reader's problem line) is "nested deeper than N levels" or "not valid JSON".
std::optional<nlohmann::json> parse(std::string_view text, int maxDepth, std::string* why);

}  // namespace eng::json
