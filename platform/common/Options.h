// The command line of the bamboo-climb executable (see docs/hosts.md).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct FrameFile {
    std::int64_t frame = 0;
    std::string path;
};

struct Options {
    bool headless = false;
    std::optional<std::int64_t> frames;  // stop after this many frames
    std::string script;                  // input events file
    std::string trace;                   // JSON Lines output
    std::string frameTimes;              // each frame's work time and what it did, JSON Lines
    std::vector<FrameFile> screenshots;
    std::vector<FrameFile> sceneDumps;
    std::vector<std::string> assets;    // extra asset folders, searched before the game's own
    std::string save;                   // save store file ("" = the user's data folder)
    std::optional<std::int64_t> clock;  // virtual wall clock start, in seconds
    std::optional<std::int64_t> seed;   // the game's random seed (default: the wall clock)
    std::string record;                 // write the replay of every run played
    std::string replay;                 // play a run of this replay file back
    std::int64_t replayRun = 1;         // which one, from 1
    std::int64_t exportRank = 0;        // write ranked run N's replay (from 1, the best) and exit
    std::string exportFile;             // into this file
    // Stand-ins for the ranked runs' replays: the bytes of PATH, as they are, for ranked run F (1..8).
    std::vector<FrameFile> rankReplays;
    std::string bestReplay;  // a replay file that stands for the best run's (races)
    bool mute = false;
    std::string start;      // first scene: "menu" (also when empty, the normal launch), "game", "card"
    std::string dumpChunk;  // print one chunk file's records and exit
    std::string preview;    // draw one asset into previewOut and exit
    std::string previewOut;
    bool checkAssets = false;  // check every asset the game names and exit
    bool help = false;
};

// Parses argv; on a bad argument returns nullopt and sets `error` to a one-line message.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);

const char* usage();

}  // namespace host
