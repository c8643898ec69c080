// A replay file: what makes one or more runs, so that each can be played again as it was played
// (docs/formats/replay.md). The record the run started from, every seed its random draws took, in
// order, every touch and key by the run's frame, and the result to check the playback against.
// Reading checks everything: a cut, damaged or other-version file is refused with one line.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace replay {

// The game's simulation: bump it whenever a change makes the same input play differently (a rule,
// a balance table, the physics, the order of the random draws). A replay of another version is
// refused, not played.
inline constexpr std::uint32_t kSimulationVersion = 1;
// The layout of the file itself: 2 adds each run's hero track; files of layout 1 still read.
inline constexpr std::uint16_t kFormatVersion = 2;
inline constexpr std::uint16_t kOldestFormatVersion = 1;

struct Input {
    enum class Kind : std::uint8_t { Touch = 0, Key = 1, Background = 2, Foreground = 3 };
    std::uint32_t frame = 0;  // the run's frame it reached the game before
    Kind kind = Kind::Touch;
    std::uint8_t phase = 0;  // touch: began 0, moved 1, ended 2, cancelled 3; key: 1 pressed, 0 released
    std::int32_t id = 0;     // touch id, or key code
    float x = 0, y = 0;      // touch position in design points
    bool operator==(const Input&) const = default;
};

// Where the hero stood after one frame the run moved, and how it looked: what a ghost of the run
// draws. `state` is the hero's state (0 left wall .. 5 circle-round), which also says the way it
// faces and the movement it plays; `visible` is off in the blinks of invincibility; the two skill
// overlays as shown.
struct HeroFrame {
    float x = 0, y = 0;
    std::uint8_t state = 0;
    bool visible = true;
    bool skill0 = false, skill1 = false;
    bool operator==(const HeroFrame&) const = default;
};

struct Record {
    std::int32_t money = 0;
    std::array<std::int32_t, 2> props{};
    std::array<std::int32_t, 8> ranking{};
    std::array<bool, 6> teach{};
    bool isFirst = false;
    bool operator==(const Record&) const = default;
};

struct Run {
    Record record;                    // the player record the run started from
    bool enteredInFrame = false;      // its scene entered inside a frame loop (a restart), not
                                      // between two (the menu's play button, a first scene)
    std::vector<std::int64_t> seeds;  // each random draw's seed, in order
    // Per seed: it chose a course chunk (the other draws choose sounds). Layout 2 holds one for
    // every seed; empty in a layout-1 file.
    std::vector<bool> courseDraws;
    std::vector<Input> inputs;  // by frame; same-frame inputs in the order they came
    std::int32_t distance = 0;  // the result
    std::int32_t coins = 0;
    std::uint32_t frames = 0;  // the run's frame on which it failed
    // The hero after each frame in which the run moved (started, not held by the shop), from the
    // first to the last before the failure. Empty in a layout-1 file.
    std::vector<HeroFrame> track;
    bool operator==(const Run&) const = default;
};

struct File {
    std::uint16_t format = kFormatVersion;  // a file read keeps its layout, and writes back in it
    std::uint32_t simulation = kSimulationVersion;
    std::vector<Run> runs;
};

std::string encode(const File& file);
// The two parts encode puts together, for a writer that keeps each run's bytes: the header of a
// file of `runs` runs, and one run as it stands in the file.
// Both write the current layout unless told another (a layout-1 run holds no track).
std::string encodeHeader(std::uint32_t simulation, std::size_t runs, std::uint16_t format = kFormatVersion);
std::string encodeRun(const Run& run, std::uint16_t format = kFormatVersion);
// The file, or nullopt with `error` set to the problem (without the file's name): "this replay is
// from another version", "the replay is cut short", "the replay is damaged (checksum)", ...
std::optional<File> decode(const std::string& bytes, std::string& error);

// CRC-32 (IEEE), as zlib computes it.
std::uint32_t crc32(const char* data, std::size_t size);

}  // namespace replay
