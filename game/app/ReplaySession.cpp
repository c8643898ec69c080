/*
 * Records runs and plays them back through filters on seeds, input and the app's background
 * switches. A run goes from Idle to Built to Entered; its end leads back to Idle, or in playback
 * to Ended or OutOfStep. frame_ counts the frame loops since the scene entered and is the clock
 * inputs are stored and injected by, so the host must bracket its loops with beginFrame and
 * endFrame. Runs are recorded in Keep mode too, for takeReplay. A race only swaps the seeds drawn:
 * its input is the player's, and it is recorded like other runs.
 */
#include "game/app/ReplaySession.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>

#include "engine/base/Clock.h"
#include "engine/base/Trace.h"
#include "engine/director/Director.h"
#include "game/app/GameData.h"
#include "game/app/HostBridge.h"

namespace replay {

namespace {

Record fromSnapshot(const GameData::Snapshot& s) {
    Record r;
    r.money = s.money;
    r.props = s.props;
    r.ranking = s.ranking;
    r.teach = s.teach;
    r.isFirst = s.isFirst;
    return r;
}

GameData::Snapshot toSnapshot(const Record& r) {
    GameData::Snapshot s;
    s.money = r.money;
    s.props = r.props;
    s.ranking = r.ranking;
    s.teach = r.teach;
    s.isFirst = r.isFirst;
    return s;
}

void trace(const char* state, const Run& run, std::int64_t frame) {
    auto& t = eng::Trace::get();
    if (!t.enabled()) return;
    t.emit("replay", {{"state", state},
                      {"frame", frame},
                      {"distance", run.distance},
                      {"coins", run.coins},
                      {"frames", run.frames}});
}

}  // namespace

Session& Session::get() {
    static Session session;
    return session;
}

void Session::record(const std::string& path) {
    stop();
    file_ = File{};
    encoded_.clear();
    recordOn(path);
}

// Leaves file_ and encoded_ as they are, so that endWatch can resume a recording with its earlier
// runs.
void Session::recordOn(const std::string& path) {
    mode_ = Mode::Record;
    path_ = path;
    listen();
}

void Session::listen() {
    eng::sys::setSeedFilter([this](long made) { return seed(made); });
    // Folds touches and keys into one call. A key's phase becomes 1 for pressed and 0 for
    // released, the values beginFrame reads back.
    eng::Director::get().setInputFilter([this](const eng::Director::Input& in) {
        return input(in.touch, in.touch ? static_cast<int>(in.phase) : (in.pressed ? 1 : 0),
                     in.touch ? in.id : static_cast<int>(in.code), in.location.x, in.location.y);
    });
    HostBridge::setLifecycleFilter([this](bool background) { return lifecycle(background); });
}

void Session::play(const Run& run, const std::string& name) {
    stop();
    mode_ = Mode::Play;
    path_ = name;
    // Set after stop, which clears run_.
    run_ = run;
    eng::sys::setSeedFilter([this](long made) { return seed(made); });
    // True only while beginFrame injects, so live input and live background switches are held off
    // the played run.
    eng::Director::get().setInputFilter([this](const eng::Director::Input&) { return injecting_; });
    HostBridge::setLifecycleFilter([this](bool) { return injecting_; });
}

void Session::watch(const Run& run, const std::string& name) {
    // The runs recorded so far stay in file_ and encoded_ while the watch plays.
    if (!watching_) heldRecording_ = mode_ == Mode::Record ? path_ : std::string();
    // play goes through stop, which clears watching_ and the controls. So the flag is set
    // afterwards, and setWatchControls has to be called after watch. When one watch replaces
    // another, watching_ is still true above and the held recording's path is kept.
    play(run, name);
    watching_ = true;
    // Replaces the filter play has just set: live input still doesn't reach the game, but goes to
    // the controls.
    eng::Director::get().setInputFilter([this](const eng::Director::Input& in) {
        if (injecting_) return true;
        if (controls_) controls_(in);
        return false;
    });
}

void Session::setWatchControls(std::function<void(const eng::Director::Input&)> controls) {
    controls_ = std::move(controls);
}

void Session::endWatch() {
    if (!watching_) return;
    const std::string held = std::move(heldRecording_);
    heldRecording_.clear();
    stop();
    // The record was the replay's, in memory only: the player's own comes back from the store.
    GameData::release();
    if (!held.empty()) recordOn(held);
}

// Back to Off from whatever mode. path_, file_ and encoded_ are left alone, so finished runs
// outlive a watch, while a run still in progress is dropped with run_.
void Session::stop() {
    watching_ = false;
    controls_ = {};
    eng::sys::setSeedFilter({});
    race_ = Run{};
    racePending_ = raceOn_ = false;
    raceSeed_ = raceCourse_ = raceOther_ = 0;
    courseDraw_ = false;
    entered_ = nullptr;
    eng::Director::get().setInputFilter({});
    HostBridge::setLifecycleFilter({});
    mode_ = Mode::Off;
    state_ = State::Idle;
    run_ = Run{};
    nextSeed_ = nextInput_ = 0;
    frame_ = 0;
    // inFrame_ is the host's frame loop, not the mode's: a watch may start inside a frame.
    enteredInFrame_ = injecting_ = false;
    problem_.clear();
    ended_.reset();
}

void Session::beginFrame() {
    inFrame_ = true;
    if (mode_ != Mode::Play || state_ != State::Entered) return;
    // The failing frame itself is still played: with frames = 300, inputs are injected at frame
    // 300 and the replay is given up at 301.
    if (frame_ > static_cast<std::int64_t>(run_.frames)) {
        outOfStep(run_.frames);  // the run should have failed by now
        return;
    }
    using Phase = eng::EventDispatcher::Phase;
    auto& director = eng::Director::get();
    injecting_ = true;
    while (nextInput_ < run_.inputs.size() && run_.inputs[nextInput_].frame == frame_) {
        // Moved on before the event is sent, so that if the event ends the run, runEnded finds
        // this input counted.
        const Input& in = run_.inputs[nextInput_++];
        switch (in.kind) {
            case Input::Kind::Touch:
                director.handleTouch(static_cast<Phase>(in.phase), in.id, {in.x, in.y});
                break;
            case Input::Kind::Key:
                director.handleKey(in.phase == 1, static_cast<eng::KeyCode>(in.id));
                break;
            case Input::Kind::Background:
                HostBridge::enterBackground();
                break;
            case Input::Kind::Foreground:
                HostBridge::enterForeground();
                break;
        }
    }
    injecting_ = false;
}

void Session::endFrame() {
    inFrame_ = false;
    if (state_ != State::Entered) return;
    // A scene entered in mid-loop leaves frame_ at 0 through this call, and the next loop is frame
    // 0; one entered between loops has its frame 0 in the very next loop.
    if (enteredInFrame_)
        enteredInFrame_ = false;  // the loop the scene entered in is not one of the run's
    else
        ++frame_;
}

void Session::runBuilt() {
    ended_.reset();
    // A pending race is used up by this one run, and dropped without effect if a replay is
    // playing.
    raceOn_ = racePending_ && mode_ != Mode::Play;
    racePending_ = false;
    raceSeed_ = raceCourse_ = raceOther_ = 0;
    if (!raceOn_) race_ = Run{};
    if (mode_ == Mode::Off || mode_ == Mode::Keep) {
        // Again for each run: a director made afresh (as tests do) has no filter.
        mode_ = Mode::Keep;
        listen();
    }
    if (mode_ == Mode::Play) {
        // Playback doesn't return to Idle by itself, so a run built after the first leaves the
        // session as it is.
        if (state_ != State::Idle) return;  // only the first run plays back
        GameData::getInstance()->beginPlayback(toSnapshot(run_.record));
    } else {
        // Also discards a run that was built but never ended.
        run_ = Run{};
        run_.record = fromSnapshot(GameData::getInstance()->snapshot());
    }
    // From here seeds are recorded or played back, before the scene enters, since building the run
    // may draw some. Inputs wait for Entered.
    state_ = State::Built;
    frame_ = 0;
    nextSeed_ = nextInput_ = 0;
}

void Session::runEntered(eng::Scene* scene) {
    if (state_ != State::Built) return;
    state_ = State::Entered;
    entered_ = scene;
    frame_ = 0;
    // Makes endFrame skip the rest of the current loop, if there is one.
    enteredInFrame_ = inFrame_;
    if (mode_ != Mode::Play) {
        run_.enteredInFrame = inFrame_;
    } else if (run_.enteredInFrame && !inFrame_ && scene) {
        // Entered inside a frame loop, the recorded run's scene had the rest of that loop: its
        // after-update step once.
        scene->runPostUpdate(static_cast<float>(eng::Director::get().getAnimationInterval()));
    }
    // Where the run's frames start in the trace: the next frame loop is its frame 0.
    auto& t = eng::Trace::get();
    if (t.enabled() && mode_ != Mode::Keep)
        t.emit("replay", {{"state", mode_ == Mode::Record ? "recording" : "playing"}, {"inFrame", inFrame_}});
}

void Session::runEnded(int distance, int coins) {
    raceOn_ = false;  // draws after the failure are the game's own
    if (state_ != State::Entered) return;
    if (mode_ != Mode::Play) {
        run_.distance = distance;
        run_.coins = coins;
        run_.frames = static_cast<std::uint32_t>(frame_);
        // A host that does not count its frame loops (frame_ stays 0) makes no replay to keep.
        if (frame_ > 0) ended_ = run_;
        if (mode_ == Mode::Keep) {
            state_ = State::Idle;
            return;
        }
        file_.runs.push_back(run_);
        // Only the new run is encoded; writeFile puts the bytes of all runs so far behind a fresh
        // header.
        encoded_ += encodeRun(run_);
        state_ = State::Idle;
        writeFile();
        return;
    }
    // Result, failing frame, and the numbers of seeds and inputs used must all agree: the same
    // distance with one seed left over still counts as out of step.
    if (frame_ != static_cast<std::int64_t>(run_.frames) || distance != run_.distance ||
        coins != run_.coins || nextSeed_ != run_.seeds.size() || nextInput_ != run_.inputs.size()) {
        // Reports the earlier frame: a run of 300 frames that fails at 250 says 250.
        outOfStep(std::min<std::int64_t>(frame_, run_.frames));
        return;
    }
    state_ = State::Ended;
    trace("ended", run_, frame_);
}

void Session::heroFrame(const eng::Scene* scene, const HeroFrame& frame) {
    // Only while recording, in Record or Keep, and only for the scene that entered, so that
    // another scene's hero adds nothing to the track.
    if (mode_ != Mode::Play && mode_ != Mode::Off && state_ == State::Entered && scene == entered_)
        run_.track.push_back(frame);
}

void Session::raceNext(Run best) {
    if (mode_ == Mode::Play) return;
    // Only stored here: the seeds are swapped once runBuilt turns raceOn_ on.
    race_ = std::move(best);
    racePending_ = true;
    raceOn_ = false;
    courseDraw_ = false;
    if (mode_ == Mode::Off) eng::sys::setSeedFilter([this](long made) { return seed(made); });
}

std::optional<std::int64_t> Session::raceSeed(bool course) {
    const std::vector<std::int64_t>& seeds = race_.seeds;
    // Without a kind for each seed, as in a layout-1 run, the seeds are handed out in plain order
    // for both kinds of draw.
    if (race_.courseDraws.size() != seeds.size()) {
        if (raceSeed_ < seeds.size()) return seeds[raceSeed_++];
        return std::nullopt;
    }
    // Each kind has its own position. With kinds course, other, course, the course draws take
    // seeds 0 and 2 and the other draw takes 1, so extra sound draws can't shift the course. When
    // a kind runs out, the draw keeps its own seed.
    std::size_t& at = course ? raceCourse_ : raceOther_;
    while (at < seeds.size() && race_.courseDraws[at] != course) ++at;
    if (at < seeds.size()) return seeds[at++];
    return std::nullopt;
}

long Session::seed(long made) {
    const bool course = courseDraw_;
    // The mark holds for one draw, so it is cleared whether or not a run is on.
    courseDraw_ = false;
    // Swapped before recording, so run_ holds the seeds really used and the raced run replays
    // without the race.
    if (raceOn_)
        if (auto taken = raceSeed(course)) made = static_cast<long>(*taken);
    if (state_ != State::Built && state_ != State::Entered) return made;
    if (mode_ != Mode::Play) {
        run_.seeds.push_back(made);
        run_.courseDraws.push_back(course);
        return made;
    }
    // The first draw too many ends the playback; later draws keep their own seeds.
    if (nextSeed_ >= run_.seeds.size()) {
        outOfStep(frame_);
        return made;
    }
    return static_cast<long>(run_.seeds[nextSeed_++]);
}

bool Session::input(bool touch, int phase, int id, float x, float y) {
    // Input outside a run or during a transition is let through but not recorded.
    if (state_ != State::Entered || eng::Director::get().isInTransition()) return true;
    Input in;
    in.frame = static_cast<std::uint32_t>(frame_);
    in.kind = touch ? Input::Kind::Touch : Input::Kind::Key;
    in.phase = static_cast<std::uint8_t>(phase);
    in.id = id;
    in.x = touch ? x : 0;
    in.y = touch ? y : 0;
    run_.inputs.push_back(in);
    return true;
}

bool Session::lifecycle(bool background) {
    if (state_ == State::Entered) {
        Input in;
        in.frame = static_cast<std::uint32_t>(frame_);
        // The other fields keep their defaults; decodeBody refuses a phase other than 0 for these
        // kinds.
        in.kind = background ? Input::Kind::Background : Input::Kind::Foreground;
        run_.inputs.push_back(in);
    }
    return true;
}

// Hands the last finished run out once: a second call gives "". If distance or coins don't match,
// nothing is given and the run stays for a later call.
std::string Session::takeReplay(int distance, int coins) {
    if (!ended_ || ended_->distance != distance || ended_->coins != coins) return {};
    File file;
    file.runs.push_back(std::move(*ended_));
    ended_.reset();
    return encode(file);
}

void Session::outOfStep(std::int64_t frame) {
    // Only the first mismatch is reported. The new state also stops the injected inputs, the
    // recorded seeds and the frame count.
    if (state_ == State::OutOfStep) return;
    state_ = State::OutOfStep;
    problem_ = "this replay went out of step at frame " + std::to_string(frame);
    std::fprintf(stderr, "bamboo-climb: %s: %s\n", path_.c_str(), problem_.c_str());
    trace("out of step", run_, frame);
}

void Session::writeFile() {
    namespace fs = std::filesystem;
    const std::string header = encodeHeader(file_.simulation, file_.runs.size());
    // Written beside the target and then renamed over it, so a failed write leaves the earlier
    // replay in place.
    const fs::path tmp = path_ + ".tmp";
    bool ok = false;
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(header.data(), static_cast<std::streamsize>(header.size()));
        out.write(encoded_.data(), static_cast<std::streamsize>(encoded_.size()));
        out.flush();
        // Read after the flush, so that it covers buffered bytes too. The block's end closes the
        // file before the rename.
        ok = static_cast<bool>(out);
    }
    std::error_code ec;
    if (ok) fs::rename(tmp, path_, ec);
    if (!ok || ec) {
        fs::remove(tmp, ec);
        // Later failures are silent, since this runs after each recorded run.
        if (!writeFailed_) std::fprintf(stderr, "bamboo-climb: %s: cannot write the replay\n", path_.c_str());
        writeFailed_ = true;
    }
}

}  // namespace replay
