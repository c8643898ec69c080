// Records the runs the game plays into a replay file, or plays one recorded run back (the format:
// game/app/ReplayFormat.h). The host says when a frame's updates run; the game scene says when a
// run is built, when it enters, and how it ended; the session watches the input the host hands the
// director, the two lifecycle calls and every random draw's seed.
//
// A run's frames count the director's frame loops from the first one after the game scene entered
// (an input is written down with the frame it reaches the game before). Its seeds are those drawn
// from its scene's building to its failure. Inputs that come while a fade still blocks input are
// not written (they reach nothing).
//
// Neither recording to a file nor playing back, the session keeps the run being played all the
// same (from the first run built), so that the bank can store its replay with the ranking.
//
// Playing back, the record becomes the recorded one in memory only (nothing is banked), live input
// and the host's lifecycle calls are dropped, the recorded inputs are handed in at their frames and
// the draws take the recorded seeds. The run must fail on its recorded frame with its recorded
// distance and coins; otherwise the playback says "this replay went out of step at frame N" and
// hands in nothing more.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/director/Director.h"
#include "game/app/ReplayFormat.h"

namespace eng {
class Scene;
}

namespace replay {

class Session {
public:
    static Session& get();

    // Host: from now on, each run that ends is added to `path` (the whole file written again, to a
    // temporary file renamed over it). The file's name appears in the messages.
    void record(const std::string& path);
    // Host: play `run` back as the next run built (the host starts on the game scene).
    void play(const Run& run, const std::string& name);
    // Host: back to neither, the filters removed.
    void stop();

    // Game: play `run` back inside the game as the next run built (a ranked run watched from the
    // board, the menu's demo). As play, but a recording going on is held and goes on after
    // endWatch, and live input is handed to the watch's controls (setWatchControls) instead of
    // the game: none of it is dispatched. Called again while watching, it starts the run afresh.
    void watch(const Run& run, const std::string& name);
    // Game: what sees each live touch and key while watching (the watch's own buttons). It must
    // not call watch or endWatch itself: it runs inside the director's input call. Empty: live
    // input is dropped.
    void setWatchControls(std::function<void(const eng::Director::Input&)> controls);
    // Game: the watch is over: the record is read from the store again (it was only in memory)
    // and a held recording goes on; otherwise back to neither.
    void endWatch();
    bool watching() const { return watching_; }
    // Playback: the run being played, and the name its messages give it.
    const Run& played() const { return run_; }
    const std::string& name() const { return path_; }

    // Host: around each director frame loop; the player hands in the frame's inputs in beginFrame.
    void beginFrame();
    void endFrame();

    // Game scene: built (before its layers), entered, failed with its result.
    void runBuilt();
    void runEntered(eng::Scene* scene);
    void runEnded(int distance, int coins);
    // Game scene: the hero after a frame in which the run moved; the recorded run keeps it (its
    // track, what a ghost of it draws) when `scene` is the one that entered (not the one a fade
    // is leaving).
    void heroFrame(const eng::Scene* scene, const HeroFrame& frame);

    // Game: the next run built races `best`: from its building to its failure its random draws
    // take best's seeds, in order, each kind its own (courseDraw; then their own once those are
    // used up), so that it climbs best's course, and its scene draws best's hero (racing()). It is recorded
    // as any run. Not while a replay plays back.
    void raceNext(Run best);
    // Course: the next random draw chooses a chunk. The recorder writes each draw's kind; a race
    // gives a chunk's draw the best run's next chunk seed and any other draw its next other seed,
    // so the race climbs the best run's chunks whatever its touches (the jump and landing sounds
    // draw seeds too). A best run of layout 1, which has no kinds, gives its seeds in plain order.
    void courseDraw() { courseDraw_ = true; }
    // The run the run built last races, or null.
    const Run* racing() const { return raceOn_ ? &race_ : nullptr; }

    bool recording() const { return mode_ == Mode::Record; }
    bool playing() const { return mode_ == Mode::Play; }
    // Playback: the run failed as recorded.
    bool ended() const { return state_ == State::Ended; }
    // Playback: the one-line problem ("this replay went out of step at frame N"), or "".
    const std::string& problem() const { return problem_; }
    // Record: a write of the file failed (said on stderr once).
    bool writeFailed() const { return writeFailed_; }
    // The runs recorded so far.
    const File& recorded() const { return file_; }
    // The bank: the replay file (one run) of the run that ended last, when it was played live (not
    // played back), its frames were counted by the host and it ended with `distance` and `coins`;
    // otherwise "". Each run's replay is handed out once.
    std::string takeReplay(int distance, int coins);

private:
    enum class Mode { Off, Keep, Record, Play };  // Keep: as Record, without a file
    enum class State { Idle, Built, Entered, Ended, OutOfStep };
    void listen();                           // the filters that record
    void recordOn(const std::string& path);  // the filters of a recording into path, file_ as it is
    long seed(long made);
    // A race's seed for a draw of that kind, or none left.
    std::optional<std::int64_t> raceSeed(bool course);
    bool input(bool touch, int phase, int id, float x, float y);
    bool lifecycle(bool background);
    void outOfStep(std::int64_t frame);
    void writeFile();

    Mode mode_ = Mode::Off;
    State state_ = State::Idle;
    std::string path_;
    File file_;
    std::string encoded_;  // the runs of file_ as they stand in the file
    Run run_;              // the run being recorded or played
    std::size_t nextSeed_ = 0, nextInput_ = 0;
    std::int64_t frame_ = 0;  // the run's frame the next frame loop is
    bool inFrame_ = false;
    bool enteredInFrame_ = false;  // the scene entered inside a frame loop (that loop is not counted)
    bool injecting_ = false;
    bool writeFailed_ = false;
    std::string problem_;
    std::optional<Run> ended_;  // the last live run that ended, until the bank takes it
    // Watching inside the game: its controls, and the recording held meanwhile (its file's name).
    bool watching_ = false;
    std::function<void(const eng::Director::Input&)> controls_;
    std::string heldRecording_;
    const eng::Scene* entered_ = nullptr;  // the scene of the run, compared only
    Run race_;  // the run raced: pending until the next run is built, then that run's
    bool racePending_ = false, raceOn_ = false;
    std::size_t raceSeed_ = 0;  // the next of race_'s seeds a draw takes (no kinds recorded)
    std::size_t raceCourse_ = 0, raceOther_ = 0;  // where to look for the next of each kind
    bool courseDraw_ = false;                     // the draw to come chooses a chunk
};

}  // namespace replay
