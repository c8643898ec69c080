/*
 * Plays one background track and many effects through a replaceable backend, and traces the
 * requests. Playing and preloading pass through a load step that remembers, per path, whether the
 * file loaded or failed, so each file is read and reported at most once per start. The backend may
 * be opened at once, on a thread or later; code that touches it joins the thread first. While
 * loads are deferred, preloads wait in a queue and the latest requested track is held aside, until
 * repeated calls load them one by one.
 */
#include "engine/audio/AudioEngine.h"

#include <SDL.h>

#include <utility>

#include "engine/audio/Mixer.h"
#include "engine/audio/null/NullAudioBackend.h"
#include "engine/audio/sdl/SdlAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/files/FileSystem.h"

namespace eng {

AudioEngine& AudioEngine::get() {
    static AudioEngine engine;
    return engine;
}

AudioEngine::AudioEngine() = default;
// The start-up thread writes into this object, so it must be joined before the members go.
AudioEngine::~AudioEngine() {
    settle();
}

std::unique_ptr<AudioBackend> AudioEngine::openBackend(bool allowDevice) {
    std::unique_ptr<AudioBackend> backend;
    if (allowDevice) {
        std::string error;
        backend = SdlAudioBackend::open(&error);
        if (!backend) log::problem("audio: no sound device (" + error + "); the game plays silently");
    }
    if (!backend) backend = std::make_unique<NullAudioBackend>();
    return backend;
}

void AudioEngine::init(bool allowDevice) {
    shutdown();
    backend_ = openBackend(allowDevice);
}

void AudioEngine::initInBackground(bool allowDevice) {
    shutdown();
    if (!allowDevice) {
        backend_ = openBackend(false);
        return;
    }
    // The thread only searches for the device. The silent fallback sets an SDL hint, which SDL does
    // not guard against a window being made meanwhile: settle() makes it, on the caller's thread.
    auto run = [](void* self) -> int {
        // SDL takes a plain function pointer, so the lambda captures nothing and the engine
        // arrives through the data argument.
        auto* engine = static_cast<AudioEngine*>(self);
        engine->backend_ = SdlAudioBackend::open(&engine->startError_);
        return 0;
    };
    // Cleared before the thread exists, since from then on the string belongs to the thread until
    // the join.
    startError_.clear();
    starting_ = SDL_CreateThread(run, "bc-audio-start", this);
    if (!starting_) backend_ = openBackend(true);  // no thread: here, then
}

// Clears the handle as it joins, so later calls return at once. A null backend after the join
// means that the search failed, and the reason can then be read without a race.
void AudioEngine::settle() const {
    if (!starting_) return;
    SDL_WaitThread(std::exchange(starting_, nullptr), nullptr);
    if (backend_) return;
    log::problem("audio: no sound device (" + startError_ + "); the game plays silently");
    backend_ = std::make_unique<NullAudioBackend>();
}

// Joining comes first: a thread still running could otherwise store a backend after the reset. The
// ready sets describe only the backend being dropped, so they go with it, and failed files get
// another try.
void AudioEngine::shutdown() {
    settle();
    backend_.reset();
    failed_.clear();
    readyEffects_.clear();
    readyMusic_.clear();
    track_.clear();
    queued_.clear();
    heldTrack_.reset();
    deferring_ = false;
    deviceLater_ = false;
}

// Never null: a request before any init, or after shutdown, gets a silent backend made on the
// spot.
AudioBackend& AudioEngine::backend() {
    settle();
    if (!backend_) backend_ = std::make_unique<NullAudioBackend>();
    return *backend_;
}

bool AudioEngine::hasDevice() const {
    settle();
    return backend_ && backend_->hasDevice();
}

std::string AudioEngine::backendName() const {
    return hasDevice() ? "sdl:" + mixer::driverName() : "null";
}

// Ready paths are kept apart for music and effects because the backend loads them differently, but
// failures are shared: a path that failed as music is refused as an effect too.
bool AudioEngine::prepare(const std::string& path, bool music) {
    // A sound played again is found here: no path is resolved, nothing allocated.
    std::set<std::string>& ready = music ? readyMusic_ : readyEffects_;
    if (ready.count(path)) return true;
    if (failed_.count(path)) return false;
    auto file = FileSystem::get().resolve(path);
    if (!file) {
        log::problem(path, FileSystem::isSafeRelative(path) ? "sound file not found"
                                                            : "sound path leaves the asset folder");
        failed_.insert(path);
        return false;
    }
    std::string error;
    bool ok = music ? backend().loadMusic(path, *file, &error) : backend().loadEffect(path, *file, &error);
    if (!ok) {
        log::problem(path, "sound file does not decode (" + (error.empty() ? "unknown error" : error) + ")");
        failed_.insert(path);
    } else {
        ready.insert(path);
    }
    return ok;
}

// Records the current track's name, so callers set it before tracing a play and clear it only
// after tracing a stop.
void AudioEngine::traceMusic(const char* action) const {
    Trace& trace = Trace::get();
    if (trace.enabled()) trace.emit("music", {{"action", action}, {"file", track_}});
}

void AudioEngine::traceEffects(const char* action) const {
    Trace& trace = Trace::get();
    if (trace.enabled()) trace.emit("effects", {{"action", action}});
}

void AudioEngine::initLater(bool allowDevice) {
    // This runs shutdown, which clears both flags, so they are set after it.
    init(false);
    deviceLater_ = allowDevice;
    deferring_ = true;
}

void AudioEngine::deferLoads(bool on) {
    deferring_ = on;
    if (on || !deviceLater_) return;
    deviceLater_ = false;
    // Nothing was loaded into the silent backend meanwhile, and the held track waits in heldTrack_.
    settle();
    backend_.reset();  // the silent backend lets go of the mixer before the device takes it
    backend_ = openBackend(true);
}

// True means that a request was taken off, even if its file failed. For example, with a held track
// and one queued preload, two calls return true and the third false.
bool AudioEngine::loadDeferred() {
    if (heldTrack_) {
        HeldTrack held = std::move(*heldTrack_);
        heldTrack_.reset();
        if (prepare(held.path, true) && backend().playMusic(held.path, held.loop)) {
            if (held.paused) backend().pauseMusic();
        } else if (track_ == held.path) {
            // The track never started, so later pauses and stops must find none.
            track_.clear();
        }
        return true;
    }
    if (queued_.empty()) return false;
    auto [path, music] = std::move(queued_.front());
    queued_.erase(queued_.begin());
    prepare(path, music);
    return true;
}

void AudioEngine::preloadBackgroundMusic(const std::string& path) {
    if (deferring_) {
        queued_.emplace_back(path, true);
        return;
    }
    prepare(path, true);
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    if (deferring_) {
        // With a track already held, the backend was stopped earlier and has nothing to replace.
        if (!track_.empty() && !heldTrack_) backend().stopMusic();  // replaced, even before it loads
        heldTrack_ = HeldTrack{path, loop, false};
        track_ = path;
        traceMusic("play");
        return;
    }
    // A track still waiting from the deferral would otherwise start over this one at the next
    // deferred load.
    heldTrack_.reset();
    if (!prepare(path, true) || !backend().playMusic(path, loop)) return;
    track_ = path;
    traceMusic("play");
}

void AudioEngine::pauseBackgroundMusic() {
    if (track_.empty()) return;
    if (heldTrack_)
        heldTrack_->paused = true;
    else
        backend().pauseMusic();
    traceMusic("pause");
}

void AudioEngine::resumeBackgroundMusic() {
    if (track_.empty()) return;
    if (heldTrack_)
        heldTrack_->paused = false;
    else
        backend().resumeMusic();
    traceMusic("resume");
}

void AudioEngine::rewindBackgroundMusic() {
    if (track_.empty()) return;
    if (!heldTrack_) backend().rewindMusic();  // a held track starts from its beginning
    traceMusic("rewind");
}

void AudioEngine::stopBackgroundMusic() {
    if (track_.empty()) return;
    if (heldTrack_)
        heldTrack_.reset();
    else
        backend().stopMusic();
    traceMusic("stop");
    track_.clear();
}

bool AudioEngine::isBackgroundMusicPlaying() const {
    settle();
    return backend_ && backend_->isMusicPlaying();
}

void AudioEngine::preloadEffect(const std::string& path) {
    if (deferring_) {
        queued_.emplace_back(path, false);
        return;
    }
    prepare(path, false);
}

int AudioEngine::playEffect(const std::string& path) {
    // Effects loaded before the deferral began still play.
    if (deferring_ && !readyEffects_.count(path)) return -1;  // its file may not be there yet
    if (!prepare(path, false)) return -1;
    int id = backend().playEffect(path);
    if (id < 0) return -1;
    Trace& trace = Trace::get();
    if (trace.enabled()) trace.emit("sound", {{"file", path}});
    return id;
}

void AudioEngine::pauseAllEffects() {
    backend().pauseEffects();
    traceEffects("pause");
}

void AudioEngine::resumeAllEffects() {
    backend().resumeEffects();
    traceEffects("resume");
}

void AudioEngine::stopAllEffects() {
    backend().stopEffects();
    traceEffects("stop");
}

// Works on the shared mixer without touching the engine's state. The reason is collected locally
// because the caller may pass null, and a success empties the caller's string.
bool AudioEngine::canDecode(const std::string& file, std::string* error) {
    std::string why;
    bool ok = mixer::openForDecoding(&why) && mixer::probe(file, &why);
    if (error) *error = ok ? "" : (why.empty() ? "unknown error" : why);
    return ok;
}

}  // namespace eng
