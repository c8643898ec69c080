/*
 * Measures bracket nesting in a flat scan, then hands the text to the JSON parser only if it stays
 * within the caller's limit.
 */
#include "engine/base/JsonText.h"

#include <algorithm>

namespace eng::json {

int nestingDepth(std::string_view text) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // For {"a":[1]} the depth reaches 2.
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            // Stray closing brackets can take this below zero; the scan does not judge validity,
            // which is left to the parser.
            --depth;
        }
    }
    return deepest;
}

std::optional<nlohmann::json> parse(std::string_view text, int maxDepth, std::string* why) {
    if (nestingDepth(text) > maxDepth) {
        *why = "nested deeper than " + std::to_string(maxDepth) + " levels";
        return std::nullopt;
    }
    // The false turns exceptions off, so bad input comes back as a discarded value.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        *why = "not valid JSON";
        return std::nullopt;
    }
    return doc;
}

}  // namespace eng::json
