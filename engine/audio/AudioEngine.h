// The game's sound: one background track and any number of short effects, played through
// SDL_mixer, or through a null backend when there is no sound device (headless runs, CI).
//
// Files are asset paths resolved through FileSystem. A file that is missing or does not decode
// makes its request a no-op and is reported once. Whatever the backend, the trace records
// {"event":"sound","file":F} for each effect that starts, {"event":"music","action":A,"file":F}
// for each request on the track (A is play, pause, resume, rewind or stop) and
// {"event":"effects","action":A} for the requests on all effects (pause, resume, stop).
// Depends on the base module and SDL2_mixer; knows nothing of the game's sound ids or switches.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct SDL_Thread;

namespace eng {

class AudioBackend;

class AudioEngine {
public:
    static AudioEngine& get();

    // Starts the SDL backend when `allowDevice` is true and a device opens, the null backend
    // otherwise (with one line saying why, if a device was wanted). Calling it again restarts.
    void init(bool allowDevice);
    // The same on a thread of its own, so that the search for a sound device (ALSA on a machine
    // without one takes a tenth of a second) overlaps the window's creation; every other call waits
    // for it to finish. Meanwhile the caller must not start or stop SDL subsystems.
    void initInBackground(bool allowDevice);
    // Stops everything and forgets loaded and failed files. Requests after it go to a null backend.
    void shutdown();
    bool hasDevice() const;
    // "sdl:<driver>" or "null".
    std::string backendName() const;

    void preloadBackgroundMusic(const std::string& path);
    // Replaces the current track; `loop` repeats it forever.
    void playBackgroundMusic(const std::string& path, bool loop);
    // These act on the current track and do nothing when there is none.
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // Back to the start; a paused track stays paused.
    void rewindBackgroundMusic();
    void stopBackgroundMusic();
    // True while a track plays: started, not paused, not stopped, not run out.
    bool isBackgroundMusicPlaying() const;

    void preloadEffect(const std::string& path);
    // Plays the effect once. Returns an id for it, or -1 when nothing started.
    int playEffect(const std::string& path);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();

    // True when the file at `file` (a path on disk, not an asset path) decodes as a sound; else
    // false with the reason in `error`. Works with or without init().
    static bool canDecode(const std::string& file, std::string* error = nullptr);

    // Loads held back (the web page, whose sound files arrive after the first frame): while on,
    // preloads are queued and no file is read; an effect asked for meanwhile does not play, and the
    // track asked for (with its pauses and resumes) starts once it is loaded. Switched off, the
    // queue stays; loadDeferred() then loads one queued file a call (the track first). The trace
    // records every request as it comes.
    void deferLoads(bool on);
    // Starts with loads deferred and the silent backend; the device (when `allowDevice`) opens
    // when deferLoads(false) is called, before any file is loaded: opening it is part of a slow
    // start that the files would not be there for anyway.
    void initLater(bool allowDevice);
    bool loadsDeferred() const { return deferring_; }
    // Loads the next queued file; false when none was left.
    bool loadDeferred();

    ~AudioEngine();

private:
    AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    AudioBackend& backend();
    static std::unique_ptr<AudioBackend> openBackend(bool allowDevice);
    // Waits for initInBackground.
    void settle() const;
    bool prepare(const std::string& path, bool music);
    void traceMusic(const char* action) const;
    void traceEffects(const char* action) const;

    // Written by starting_ until it is joined (by settle(), which makes the silent fallback).
    mutable std::unique_ptr<AudioBackend> backend_;
    // An SDL thread, so that SDL frees what it keeps for the thread (its error message) at its end.
    mutable SDL_Thread* starting_ = nullptr;
    std::string startError_;  // why the device search failed
    std::set<std::string> failed_;
    std::set<std::string> readyEffects_, readyMusic_;  // loaded by the backend in use
    std::string track_;
    bool deferring_ = false;
    bool deviceLater_ = false;                          // initLater: the device opens when loads resume
    std::vector<std::pair<std::string, bool>> queued_;  // path, music
    struct HeldTrack {
        std::string path;
        bool loop = false, paused = false;
    };
    std::optional<HeldTrack> heldTrack_;  // asked for while loads were deferred
};

}  // namespace eng
