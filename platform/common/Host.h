// The frame loop both hosts share: options, asset roots, trace, virtual clock, input script,
// screenshots and scene dumps around the director's frames.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "engine/base/Geometry.h"
#include "engine/director/Application.h"
#include "game/app/HostBridge.h"
#include "platform/common/FramePacer.h"
#include "platform/common/Options.h"

namespace host {

// The name every host gives the game (eng::setAppName), first thing: the prefix of its diagnostic
// lines, its save folder.
inline constexpr const char* kAppName = "bamboo-climb";

// What differs between the window and the offscreen surface.
class Backend {
public:
    virtual ~Backend() = default;
    virtual SDL_Renderer* renderer() = 0;
    // Size of the drawing area in pixels.
    virtual eng::Size frameSize() = 0;
    // Delivers pending window input to the director and the application; false when the user quit.
    virtual bool pollEvents(eng::Application& app) = 0;
    // The design area as drawn this frame, 540 × 960 RGBA (caller frees), or null.
    virtual SDL_Surface* capture() = 0;
    virtual void present() = 0;
    // A real-time host runs whole game frames of real time (FramePacer); headless runs its frames
    // back to back.
    virtual bool realTime() const { return false; }
    // The present waits for the display's refresh.
    virtual bool vsync() const { return false; }
    // A host nobody watches draws only the frames it captures.
    virtual bool drawsOnlyCapturedFrames() const { return false; }
    // The window is minimised or hidden: a real-time host runs no frame and draws nothing until it
    // is shown again, blocking in waitForEvents meanwhile.
    virtual bool hidden() const { return false; }
    // Blocks until window input is waiting (left for pollEvents), costing no processor time.
    virtual void waitForEvents() {}
    // The monotonic clock a real-time host paces itself by, and its sleep.
    virtual FramePacer::Nanos now() { return FramePacer::steadyNow(); }
    virtual void sleepFor(FramePacer::Nanos nanos) {
        std::this_thread::sleep_for(std::chrono::nanoseconds(nanos));
    }
};

// The game's application object, or the engine test card (--start card), after
// startGameServices unless the card.
std::unique_ptr<eng::Application> createApplication(const Options& options);
// What the host activity does before the game starts: the save store, the sound device (unless
// startSound began its search), and the host's sound switch.
void startGameServices(const Options& options);
// The application object alone (the services started already, or the test card).
std::unique_ptr<eng::Application> createApplicationOnly(const Options& options);

// Sets the asset roots: the --assets folders first, then the game's own assets folder (beside the
// executable; for an installed one, bin/bamboo-climb, its share/bamboo-climb/assets alone; else the
// source checkout's). False, with one line on stderr, when an installed game's assets are missing.
bool setAssetRoots(const Options& options, const char* argv0);

// Runs the game until the frame count is reached or the user quits. Returns the exit code. The
// game's requests go to `answer` when given; otherwise the window quits when the game asks to exit,
// and the headless host traces the request and goes on.
// `beforeFrame`, when given, is called before each frame's updates (after its script events) with
// the frame number; it may deliver input of its own, and ends the run by returning false. The soak
// and lifecycle drivers play through it.
using FrameHook = std::function<bool(std::int64_t frame)>;
int runHost(const Options& options, Backend& backend, HostBridge::Host* answer = nullptr,
            const FrameHook& beforeFrame = {});

std::unique_ptr<Backend> createHeadlessBackend();
// The headless host whole: SDL started on its dummy drivers, the headless backend, runHost, SDL
// stopped. Returns the exit code (1, with one line on stderr, when SDL or the renderer fails).
int runHeadless(const Options& options, HostBridge::Host* answer = nullptr);
// Sets every pixel's alpha of an RGBA32 surface to opaque.
void makeOpaque(SDL_Surface* shot);
// Null when no window can be opened, with a message on stderr, or in `error` when given (a line
// for the caller to print; a failure to start SDL's video is printed at once). `videoStarted`, when
// given, is called once SDL's video subsystem is up, before the window and its renderer are made.
std::unique_ptr<Backend> createDesktopBackend(const std::function<void()>& videoStarted = {},
                                              std::string* error = nullptr);
// Starts the sound device's search on a thread of its own (AudioEngine::initInBackground), for the
// next createApplication to take instead of searching itself.
void startSound(const Options& options);
// Sound whose files arrive later (the web page): the device opens and the files load only once
// AudioEngine::deferLoads(false) says they are there (AudioEngine::initLater), for the next
// createApplication to take.
void startSoundLater(const Options& options);

}  // namespace host

namespace host {
// --dump-chunk: prints the records of one chunk file as JSON; 0 on success, 1 with a message.
int dumpChunk(const std::string& path);
// --preview ASSET --out PNG: draws one layout, scene file, chunk, image or armature movement
// (ARMATURE#N, at the movement's middle frame) alone into a PNG; 0 on success, 1 with a message.
int previewAsset(const std::string& asset, const std::string& out);
// --check-assets: checks every asset the game names; prints one line per problem and returns 1, or
// prints "N assets ok" and returns 0.
int checkAssets();
// --export-replay RANK FILE: writes the replay of ranked run RANK (from 1) of the save (--save, or
// the user's) to FILE; 0 on success, 1 with one line when the save or the run's replay is missing
// or FILE cannot be written. Opens no window; the save is opened as the game opens it at start (a
// broken one is set aside there too) and nothing is written to it.
int exportReplay(const Options& options);
}  // namespace host
