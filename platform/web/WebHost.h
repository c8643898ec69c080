// The web host: the game in a browser page, built with Emscripten (scripts/web, docs/hosts.md).
//
// The browser drives the frames (emscripten_set_main_loop); the host runs one game frame of 1/60 s
// per 1/60 s of page time, whatever the display's refresh rate (FramePacer, as the window does). The mouse
// and touches on the canvas are touches, Escape is the back key, the page's visibility is the background and
// foreground events, and the canvas fills the page with the design area shown whole (show-all). Saves live in
// the browser's storage (IDBFS mounted at /save), synced after each frame that committed a write.
// The game's exit request goes to the page, which asks the player. Everything the page sees goes
// through PageBridge.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Trace.h"
#include "engine/director/Application.h"
#include "engine/render/Renderer.h"
#include "game/app/GameFlow.h"
#include "game/app/HostBridge.h"
#include "platform/common/FramePacer.h"
#include "platform/common/Options.h"

namespace host::web {

class WebHost : public HostBridge::Host {
public:
    // The one host of the page (null before start() succeeds).
    static WebHost* get();

    // Opens the canvas and starts the game; false (with a message) when it cannot.
    bool start(const Options& options);
    // One call of the browser's animation frame.
    void tick();
    // The page became hidden (true) or visible again (false).
    void setHidden(bool hidden);
    // Stops the frame loop and closes the save store: the player left.
    void quit();
    // The page has written the later pack's files into /assets (the run's images, the chunks, the
    // sounds); until then sounds are held back and a run waits (the menu needs none of them).
    void laterAssetsArrived() { laterArrived_ = true; }
    // The game asks to exit: the page shows its prompt.
    void callGameExit() override;

private:
    // The scene changes while the later pack is on its way: the menu and its panels work, reading
    // ahead for the first run waits, and a run asked for starts once the files are there.
    class LaterFlow final : public GameFlow {
    public:
        void wrap(GameFlow* inner) { inner_ = inner; }
        // The files are there: a run held back starts.
        void release();
        void toMenu(float fade) override;
        void toNewRun(float fade) override;
        // A watch from the board waits for the files as a run does (the session swallows input
        // meanwhile); the idle demo's is not held: the menu sees no scene come and ends it.
        void toWatch(Watch from, float fade) override;
        void toRanking(float fade) override;
        bool prefetchRun(int step) override;

    private:
        GameFlow* inner_ = nullptr;
        bool ready_ = false;
        std::optional<float> heldRun_;    // its fade
        std::optional<float> heldWatch_;  // a board's watch, its fade
        int skipped_ = 0, last_ = -1;     // read-ahead steps asked for while waiting
    };

    void pollEvents();
    // Once the page has the later pack in: sounds load (one file a frame), a held run starts; true
    // in the call that did so.
    bool followLaterAssets();
    void runFrame(bool draw);
    // Hands the frame's trace events to the page (when it asked for them); true when a save has
    // reached the file since the last call.
    bool drainTrace();
    eng::Vec2 toDesign(float windowX, float windowY) const;
    int fingerSlot(SDL_FingerID finger, bool claim);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<eng::Renderer> renderer_;
    std::unique_ptr<eng::Application> app_;
    std::vector<eng::Trace::Json> trace_;
    // The store's write count when the saves were last synced to the browser's storage.
    std::uint64_t syncedWrites_ = 0;
    std::int64_t frame_ = 0;
    std::unique_ptr<FramePacer> pacer_;
    bool mousePressed_ = false;
    bool hidden_ = false;
    bool quit_ = false;
    std::map<SDL_FingerID, int> fingers_;
    LaterFlow laterFlow_;
    bool laterArrived_ = false, laterFollowed_ = true;
    bool traceWanted_ = false;  // the page takes every trace event, not only the panels
    std::string sceneName_;  // the running scene's name as last told to the page  // finger -> touch id given
                             // to the director
};

}  // namespace host::web
