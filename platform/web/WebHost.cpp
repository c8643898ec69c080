#include "platform/web/WebHost.h"

#include <emscripten.h>

#include <algorithm>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/director/Director.h"
#include "engine/render/ImageDecoder.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "game/app/ReplaySession.h"
#include "platform/common/Host.h"
#include "platform/web/PageBridge.h"

namespace host::web {

namespace {

WebHost* theHost = nullptr;

}  // namespace

WebHost* WebHost::get() {
    return theHost;
}

bool WebHost::start(const Options& options) {
    // Touches come as finger events; the mouse events SDL would make of them are not wanted.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        page::failed(std::string("cannot open the canvas: ") + SDL_GetError());
        return false;
    }
    // Resizable: the canvas follows the size the page gives it, in device pixels.
    window_ = SDL_CreateWindow("Bamboo Climb", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 540, 960,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    // Without WebGL the software renderer draws into the canvas.
    if (window_ && !sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!sdlRenderer_) {
        page::failed(std::string("cannot draw in the canvas: ") + SDL_GetError());
        return false;
    }
    renderer_ = std::make_unique<eng::Renderer>(sdlRenderer_);
    // A phone's screen is all game: the backdrop reaches into the strips beside or above the
    // design area.
    renderer_->setDrawsStrips(true);
    // Less to blend: large images draw only their parts that are not wholly transparent.
    renderer_->setDrawsVisibleSpans(true);

    // The trace goes to a page that asked for it (?trace); any page gets the panels shown and
    // hidden (it puts its fullscreen switch beside the settings).
    traceWanted_ = page::traceWanted();
    eng::Trace::get().capture(&trace_);
    eng::sys::setVirtualClock(options.clock);
    eng::sys::setRandomSeed(options.seed);

    auto& director = eng::Director::get();
    int w = 540, h = 960;
    SDL_GetRendererOutputSize(sdlRenderer_, &w, &h);
    director.setFrameSize({static_cast<float>(w), static_cast<float>(h)});
    director.setRenderer(renderer_.get());
    eng::Trace::get().setFrame(0);
    // No threads to decode images on: each waits until it is first drawn or the frames have time,
    // so the first frame decodes only what it shows.
    eng::ImageDecoder::get().deferWithoutWorkers(true);
    HostBridge::setHost(this);
    // The sounds and a run's files come in a pack the page fetches after these: until it is in,
    // nothing reads them (the menu never does), and the sound device waits too.
    laterArrived_ = page::laterAssetsMounted();
    laterFollowed_ = laterArrived_;
    if (!laterArrived_) startSoundLater(options);
    app_ = createApplication(options);
    HostBridge::setApplication(app_.get());
    if (!app_ || !app_->applicationDidFinishLaunching()) {
        drainTrace();
        page::failed("the game did not start");
        return false;
    }
    if (!laterArrived_) {
        laterFlow_.wrap(GameFlow::get());
        GameFlow::set(&laterFlow_);
    }
    if (drainTrace()) page::syncSaves();
    theHost = this;
    // An animation frame waits for the display, as a present with vsync does.
    pacer_ = std::make_unique<FramePacer>(
        [] { return static_cast<FramePacer::Nanos>(emscripten_get_now() * 1e6); },
        director.getAnimationInterval(), true);
    page::started();
    return true;
}

void WebHost::tick() {
    if (quit_) return;
    // With a display faster than 60 Hz some animation frames run no game frame; a slow page
    // catches up a few at once.
    const int frames = pacer_->framesDue();
    if (frames == 0) return;

    // The first frame shows before anything that can wait (the later files, spare-time work).
    // Following them opens the sound device: the held sounds load from the next animation frame.
    const bool followedNow = frame_ > 0 && followLaterAssets();
    pollEvents();
    bool saved = false;
    for (int i = 0; i < frames && !quit_; ++i) {
        // Only the last frame of a catch-up is drawn.
        runFrame(i == frames - 1);
        saved = drainTrace() || saved;
    }
    if (saved) page::syncSaves();
    // In the frame's spare time, after it: one held sound, else one image nothing has drawn yet (a
    // hidden panel's, the run's), each a few milliseconds.
    if (frame_ > 1 && !followedNow && (!laterFollowed_ || !eng::AudioEngine::get().loadDeferred()))
        eng::ImageDecoder::get().decodeNext();
}

bool WebHost::followLaterAssets() {
    if (laterFollowed_ || !laterArrived_) return false;
    laterFollowed_ = true;
    eng::AudioEngine::get().deferLoads(false);
    laterFlow_.release();
    return true;
}

void WebHost::LaterFlow::release() {
    ready_ = true;
    if (heldRun_ && inner_) inner_->toNewRun(*heldRun_);
    if (heldWatch_ && inner_) inner_->toWatch(Watch::Board, *heldWatch_);
    heldRun_.reset();
    heldWatch_.reset();
}

void WebHost::LaterFlow::toWatch(Watch from, float fade) {
    if (ready_) {
        if (inner_) inner_->toWatch(from, fade);
    } else if (from == Watch::Board) {
        heldWatch_ = fade;
    }
}

void WebHost::LaterFlow::toRanking(float fade) {
    if (inner_) inner_->toRanking(fade);
}

void WebHost::LaterFlow::toMenu(float fade) {
    if (inner_) inner_->toMenu(fade);
}

void WebHost::LaterFlow::toNewRun(float fade) {
    if (!ready_)
        heldRun_ = fade;
    else if (inner_)
        inner_->toNewRun(fade);
}

bool WebHost::LaterFlow::prefetchRun(int step) {
    if (step < last_) skipped_ = 0;  // a new menu counts from 0 again
    last_ = step;
    if (!ready_) {
        ++skipped_;
        return true;
    }
    return inner_ && inner_->prefetchRun(step - skipped_);
}

void WebHost::runFrame(bool draw) {
    auto& director = eng::Director::get();
    eng::Trace::get().setFrame(frame_);
    int w = 540, h = 960;
    SDL_GetRendererOutputSize(sdlRenderer_, &w, &h);
    director.setFrameSize({static_cast<float>(w), static_cast<float>(h)});
    director.setDrawsFrames(draw);
    bool drawn = draw && !director.isAnimationStopped();
    // The session counts the frames of the run being played, so that its replay can be banked.
    auto& session = replay::Session::get();
    session.beginFrame();
    director.mainLoop(static_cast<float>(director.getAnimationInterval()));
    session.endFrame();
    if (drawn) SDL_RenderPresent(sdlRenderer_);
    if (eng::Scene* scene = director.getRunningScene()) {
        std::string name = scene->gameClassName();
        if (name.empty()) name = scene->kind();
        if (name != sceneName_) page::scene(sceneName_ = name);
    }
    eng::sys::advanceFrame();
    ++frame_;
}

bool WebHost::drainTrace() {
    for (const auto& event : trace_) {
        if (traceWanted_) {
            page::trace(event.dump(-1, ' ', false, eng::Trace::Json::error_handler_t::replace));
        } else if (event.value("event", "") == "panel") {
            page::panel(event.value("name", ""), event.value("show", false));
        }
    }
    trace_.clear();
    const std::uint64_t writes = eng::KeyValueStore::get().writeCount();
    const bool saved = writes != syncedWrites_;
    syncedWrites_ = writes;
    return saved;
}

void WebHost::pollEvents() {
    using Phase = eng::EventDispatcher::Phase;
    auto& d = eng::Director::get();
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                    mousePressed_ = true;
                    d.handleTouch(Phase::Began, 0, toDesign(e.button.x, e.button.y));
                }
                break;
            case SDL_MOUSEMOTION:
                if (mousePressed_ && e.motion.which != SDL_TOUCH_MOUSEID)
                    d.handleTouch(Phase::Moved, 0, toDesign(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && mousePressed_ &&
                    e.button.which != SDL_TOUCH_MOUSEID) {
                    mousePressed_ = false;
                    d.handleTouch(Phase::Ended, 0, toDesign(e.button.x, e.button.y));
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Finger positions are fractions of the canvas.
                int id = fingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
                if (id < 0) break;
                eng::Vec2 p =
                    toDesign(e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh));
                Phase phase = e.type == SDL_FINGERDOWN ? Phase::Began
                              : e.type == SDL_FINGERUP ? Phase::Ended
                                                       : Phase::Moved;
                d.handleTouch(phase, id, p);
                if (e.type == SDL_FINGERUP) fingers_.erase(e.tfinger.fingerId);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
                    d.handleKey(e.type == SDL_KEYDOWN, eng::KeyCode::Back);
                break;
            default:
                // The page's visibility is told by the page itself (setHidden), at once, not here
                // a frame later.
                break;
        }
    }
}

int WebHost::fingerSlot(SDL_FingerID finger, bool claim) {
    if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
    if (!claim) return -1;
    // The lowest touch id no finger holds; the mouse counts as touch 0 while pressed.
    for (int id = 0;; ++id) {
        bool taken = id == 0 && mousePressed_;
        for (const auto& [f, slot] : fingers_) taken = taken || slot == id;
        if (!taken) return fingers_[finger] = id;
    }
}

eng::Vec2 WebHost::toDesign(float windowX, float windowY) const {
    // Pointer positions are in CSS pixels; the canvas has device pixels.
    int ww = 1, wh = 1, pw = 1, ph = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(sdlRenderer_, &pw, &ph);
    float sx = static_cast<float>(pw) / static_cast<float>(std::max(ww, 1)),
          sy = static_cast<float>(ph) / static_cast<float>(std::max(wh, 1));
    return eng::Director::get().pixelsToDesign({windowX * sx, windowY * sy});
}

void WebHost::setHidden(bool hidden) {
    if (hidden == hidden_ || !app_) return;
    hidden_ = hidden;
    if (hidden)
        HostBridge::enterBackground();
    else
        HostBridge::enterForeground();
    // The time spent hidden is no game time.
    if (!hidden) pacer_->restart();
    if (drainTrace()) page::syncSaves();
}

void WebHost::quit() {
    if (quit_) return;
    quit_ = true;
    emscripten_cancel_main_loop();
    drainTrace();
    eng::Director::reset();
    HostBridge::setApplication(nullptr);
    HostBridge::setHost(nullptr);
    app_.reset();
    eng::TextureCache::get().releaseGpu();
    eng::AudioEngine::get().shutdown();
    eng::KeyValueStore::get().close();
    drainTrace();
    eng::Trace::get().capture(nullptr);
    theHost = nullptr;
    page::syncSaves();
}

void WebHost::callGameExit() {
    page::askExit();
}

}  // namespace host::web
