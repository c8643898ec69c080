/*
 * Reads an input script into events sorted by frame, the form runHost needs to deliver them. Each
 * line is stripped of its comment, split into words and checked by its verb, and the first bad
 * line ends the parse with an error naming it. Text with no events gives an empty list, not a
 * failure.
 */
#include "platform/common/Script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "engine/base/Chars.h"

namespace host {

namespace {

// Serves both the whole frame numbers and the fractional coordinates. A word with anything left
// after the number fails.
template <class T>
bool parseNumber(const std::string& s, T& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = eng::fromChars(s.data(), end, out);
    return ec == std::errc() && p == end && !s.empty();
}

}  // namespace

std::optional<std::vector<ScriptEvent>> parseScript(const std::string& text, const std::string& name,
                                                    std::string& error) {
    std::vector<ScriptEvent> events;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // Reads `number` by reference, so the message names the line being parsed, as in "NAME:3:
    // reason".
    auto fail = [&](const std::string& why) {
        error = name + ":" + std::to_string(number) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++number;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        // Splitting on whitespace also drops the carriage return that a file with Windows line
        // ends leaves on each line.
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;

        ScriptEvent e;
        e.line = number;
        if (!parseNumber(w[0], e.frame) || e.frame < 0) return fail("'" + w[0] + "' is not a frame number");
        if (w.size() < 2) return fail("missing event after the frame number");
        const std::string& verb = w[1];
        if (verb == "down" || verb == "move" || verb == "up" || verb == "tap") {
            // Four words in all: the frame, the verb, X and Y.
            if (w.size() != 4) return fail(verb + " needs X and Y");
            // Infinity and NaN are refused even if they parse, so touches carry only finite
            // positions.
            if (!parseNumber(w[2], e.x) || !parseNumber(w[3], e.y) || !std::isfinite(e.x) ||
                !std::isfinite(e.y))
                return fail("bad coordinates '" + w[2] + " " + w[3] + "'");
            e.kind = verb == "down"   ? ScriptEvent::Kind::Down
                     : verb == "move" ? ScriptEvent::Kind::Move
                     : verb == "up"   ? ScriptEvent::Kind::Up
                                      : ScriptEvent::Kind::Tap;
        } else if (verb == "key") {
            if (w.size() != 3 || w[2] != "back") return fail("expected 'key back'");
            e.kind = ScriptEvent::Kind::KeyBack;
        } else if (verb == "background" || verb == "foreground") {
            if (w.size() != 2) return fail(verb + " takes no arguments");
            e.kind = verb == "background" ? ScriptEvent::Kind::Background : ScriptEvent::Kind::Foreground;
        } else {
            return fail("unknown event '" + verb + "'");
        }
        events.push_back(e);
    }
    // runHost walks the events with one index and delivers those whose frame equals the current
    // one, so an event out of order would hold up everything after it. Stability keeps a "down"
    // before an "up" written later for the same frame.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return events;
}

}  // namespace host
