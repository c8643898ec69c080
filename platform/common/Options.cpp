/*
 * Turns the argument list into an Options value in two stages: a loop that reads the arguments one
 * after another and checks each value by itself, then checks on combinations, which run after the
 * loop so that the order of the options does not matter. Two helpers convert numbers and
 * number:path pairs, and the loop adds tighter ranges where an option needs them. Whatever fails
 * first writes the error text and ends the parse with nullopt, so a caller never gets a
 * half-filled Options. Paths are kept as text; nothing is opened here.
 */
#include "platform/common/Options.h"

#include <charconv>

namespace host {

namespace {

// Accepts a whole decimal number that fills the entire text. from_chars stops at the first
// character it cannot use, so comparing p with end is what refuses "12x"; a leading space or '+'
// and a number too big for 64 bits fail as well. After a refusal out may already have changed
// ("12x" leaves 12 in it), so callers must not use it then.
bool toInt(const std::string& text, std::int64_t& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && !text.empty();
}

// "F:PATH" with F a frame number ≥ 0.
bool toFrameFile(const std::string& text, FrameFile& out) {
    // The split is at the first colon, so the path may hold more of them: "30:C:/a.png" gives
    // frame 30 and path "C:/a.png". A missing path ("30:") is refused here, a missing number
    // (":a.png") by toInt.
    auto colon = text.find(':');
    if (colon == std::string::npos || colon + 1 >= text.size()) return false;
    if (!toInt(text.substr(0, colon), out.frame) || out.frame < 0) return false;
    out.path = text.substr(colon + 1);
    return true;
}

}  // namespace

// Plain text with no link to the parser: a new option or a changed range has to be edited both
// here and in parseOptions.
const char* usage() {
    return "usage: bamboo-climb [--headless] [--frames N] [--script FILE] [--trace FILE] [--frame-times "
           "FILE]\n"
           "                    [--screenshot F:PATH]... [--dump-scene F:PATH]... [--assets DIR]...\n"
           "                    [--save PATH] [--clock SECONDS] [--seed N] [--mute] [--start "
           "menu|game|card]\n"
           "                    [--record FILE | --replay FILE [--replay-run N]] [--rank-replay R:FILE]...\n"
           "                    [--best-replay FILE]\n"
           "       bamboo-climb [--headless] [--save PATH] --export-replay RANK FILE   (RANK 1 to 8, 1 the "
           "best)\n"
           "       bamboo-climb --dump-chunk PATH\n"
           "       bamboo-climb --preview ASSET --out PNG\n"
           "       bamboo-climb --check-assets\n";
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    // Remembers that the option was given, which o.replayRun cannot show: its default, 1, is also
    // a valid value.
    bool replayRun = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves i onto it, so the loop does not read it as an option.
        // One that begins with "--" counts as a missing value, while "-5" is taken and left to the
        // option's own range check. The reference a was bound before i moved, so it still names
        // the option in messages.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--mute") {
            o.mute = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--frames") {
            std::int64_t n = 0;
            if (!value(v)) return std::nullopt;
            if (!toInt(v, n) || n < 0) {
                error = "--frames: not a frame count: '" + v + "'";
                return std::nullopt;
            }
            o.frames = n;
        } else if (a == "--clock") {
            std::int64_t n = 0;
            if (!value(v)) return std::nullopt;
            if (!toInt(v, n) || n < 0) {
                error = "--clock: not a number of seconds: '" + v + "'";
                return std::nullopt;
            }
            o.clock = n;
        } else if (a == "--seed") {
            std::int64_t n = 0;
            if (!value(v)) return std::nullopt;
            if (!toInt(v, n) || n < 0) {
                error = "--seed: not a seed (a whole number from 0): '" + v + "'";
                return std::nullopt;
            }
            o.seed = n;
        } else if (a == "--screenshot" || a == "--dump-scene") {
            FrameFile f;
            if (!value(v)) return std::nullopt;
            if (!toFrameFile(v, f)) {
                error = a + ": expected FRAME:PATH, got '" + v + "'";
                return std::nullopt;
            }
            (a == "--screenshot" ? o.screenshots : o.sceneDumps).push_back(f);
        } else if (a == "--script") {
            if (!value(o.script)) return std::nullopt;
        } else if (a == "--trace") {
            if (!value(o.trace)) return std::nullopt;
        } else if (a == "--frame-times") {
            if (!value(o.frameTimes)) return std::nullopt;
        } else if (a == "--assets") {
            if (!value(v)) return std::nullopt;
            o.assets.push_back(v);
        } else if (a == "--record") {
            if (!value(o.record)) return std::nullopt;
        } else if (a == "--replay") {
            if (!value(o.replay)) return std::nullopt;
        } else if (a == "--rank-replay") {
            FrameFile f;
            if (!value(v)) return std::nullopt;
            // The frame field holds a rank here; toFrameFile lets 0 and large numbers through,
            // hence the tighter range.
            if (!toFrameFile(v, f) || f.frame < 1 || f.frame > 8) {
                error = a + ": expected RANK:PATH with RANK 1 to 8, got '" + v + "'";
                return std::nullopt;
            }
            o.rankReplays.push_back(f);
        } else if (a == "--best-replay") {
            if (!value(o.bestReplay)) return std::nullopt;
        } else if (a == "--replay-run") {
            if (!value(v)) return std::nullopt;
            if (!toInt(v, o.replayRun) || o.replayRun < 1) {
                error = "--replay-run: not a run of the file (a whole number from 1): '" + v + "'";
                return std::nullopt;
            }
            replayRun = true;
        } else if (a == "--export-replay") {
            if (!value(v)) return std::nullopt;
            if (!toInt(v, o.exportRank) || o.exportRank < 1 || o.exportRank > 8) {
                error = "--export-replay: not a ranked run (1 to 8, 1 the best): '" + v + "'";
                return std::nullopt;
            }
            // By now i is on the rank, so the file is the argument after it: in "--export-replay 3
            // out", value() has taken "3" and this step takes "out".
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                error = "--export-replay needs a ranked run and a file";
                return std::nullopt;
            }
            o.exportFile = args[++i];
        } else if (a == "--save") {
            if (!value(o.save)) return std::nullopt;
        } else if (a == "--start") {
            if (!value(o.start)) return std::nullopt;
            if (o.start != "game" && o.start != "menu" && o.start != "card") {
                error = "--start: unknown scene '" + o.start + "' (game, menu or card)";
                return std::nullopt;
            }
        } else if (a == "--dump-chunk") {
            if (!value(o.dumpChunk)) return std::nullopt;
        } else if (a == "--preview") {
            if (!value(o.preview)) return std::nullopt;
        } else if (a == "--out") {
            if (!value(o.previewOut)) return std::nullopt;
        } else if (a == "--check-assets") {
            o.checkAssets = true;
        } else {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    // The two differ only when one is given without the other, and the empty one decides which
    // message fits.
    if (o.preview.empty() != o.previewOut.empty()) {
        error = o.preview.empty() ? "--out needs --preview ASSET" : "--preview needs --out PNG";
        return std::nullopt;
    }
    if (replayRun && o.replay.empty()) {
        error = "--replay-run needs --replay FILE";
        return std::nullopt;
    }
    // A replay plays its own input, from its own first scene.
    if (!o.replay.empty()) {
        const char* other = !o.record.empty()       ? "--record"
                            : !o.bestReplay.empty() ? "--best-replay"
                            : !o.script.empty()     ? "--script"
                            : !o.start.empty()      ? "--start"
                                                    : nullptr;
        if (other) {
            error = std::string("--replay plays a recorded run alone: not with ") + other;
            return std::nullopt;
        }
    }
    // An export reads the save and ends before anything plays.
    if (o.exportRank && (!o.replay.empty() || !o.record.empty())) {
        // A replay together with a record was already refused above, so exactly one of the two is
        // set here and an empty replay means --record.
        error = std::string("--export-replay writes a file and exits: not with ") +
                (o.replay.empty() ? "--record" : "--replay");
        return std::nullopt;
    }
    // A picture or dump after the last frame would silently never be written.
    if (o.frames) {
        // With --frames 100 the last frame accepted is 99. The test on o.frames asks whether the
        // option was given, not whether it is nonzero, so --frames 0 refuses every picture and
        // dump. rankReplays is left out because its numbers are ranks.
        for (const auto* list : {&o.screenshots, &o.sceneDumps}) {
            for (const FrameFile& f : *list) {
                if (f.frame >= *o.frames) {
                    error = "frame " + std::to_string(f.frame) + " of '" + f.path + "' is past --frames " +
                            std::to_string(*o.frames);
                    return std::nullopt;
                }
            }
        }
    }
    return o;
}

}  // namespace host
