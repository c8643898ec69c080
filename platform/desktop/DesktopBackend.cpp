// The desktop host: a resizable window showing the design area letterboxed, vsync, the mouse (and
// touchscreens, through SDL's mouse emulation) as touches, Escape and the back key as key events,
// minimising or hiding the window as going to the background (the loop then waits on the event
// queue).
#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/director/Director.h"
#include "platform/common/Host.h"
#include "platform/desktop/VideoDriver.h"

namespace host {

namespace {

class DesktopBackend : public Backend {
public:
    // On failure `error` says why, for the caller to print once the sound search (which holds
    // stderr back while it probes the device) is over.
    bool open(const std::function<void()>& videoStarted, std::string* error) {
        if (!openVideo(SDL_GetHint(SDL_HINT_VIDEODRIVER))) return false;
        if (videoStarted) videoStarted();
        // A window as tall as fits on the screen, at the 9:16 of the design area.
        int height = 960;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 100)
            height = std::min(960, usable.h * 9 / 10);
        int width = height * 540 / 960;
        window_ = SDL_CreateWindow("Bamboo Climb", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                   height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) {
            *error = std::string("bamboo-climb: cannot open a window: ") + SDL_GetError();
            return false;
        }
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) {
            *error = std::string("bamboo-climb: cannot draw in the window: ") + SDL_GetError();
            return false;
        }
        SDL_RendererInfo info;
        vsync_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
        return true;
    }
    ~DesktopBackend() override {
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    SDL_Renderer* renderer() override { return renderer_; }
    eng::Size frameSize() override {
        int w = 540, h = 960;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        return {static_cast<float>(w), static_cast<float>(h)};
    }

    bool pollEvents(eng::Application& app) override {
        using Phase = eng::EventDispatcher::Phase;
        auto& d = eng::Director::get();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    return false;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.button == SDL_BUTTON_LEFT) {
                        pressed_ = true;
                        d.handleTouch(Phase::Began, 0, toDesign(e.button.x, e.button.y));
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if (pressed_) d.handleTouch(Phase::Moved, 0, toDesign(e.motion.x, e.motion.y));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.button == SDL_BUTTON_LEFT && pressed_) {
                        pressed_ = false;
                        d.handleTouch(Phase::Ended, 0, toDesign(e.button.x, e.button.y));
                    }
                    break;
                case SDL_KEYDOWN:
                case SDL_KEYUP:
                    if (!e.key.repeat &&
                        (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
                        d.handleKey(e.type == SDL_KEYDOWN, eng::KeyCode::Back);
                    break;
                case SDL_WINDOWEVENT:
                    // Minimised or hidden (unmapped) is the background; restored or shown the
                    // foreground. A window manager sends both of a pair: the game hears one.
                    if ((e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                         e.window.event == SDL_WINDOWEVENT_HIDDEN) &&
                        !background_) {
                        background_ = true;
                        app.applicationDidEnterBackground();
                    } else if ((e.window.event == SDL_WINDOWEVENT_RESTORED ||
                                e.window.event == SDL_WINDOWEVENT_SHOWN) &&
                               background_) {
                        background_ = false;
                        app.applicationWillEnterForeground();
                    }
                    break;
                default:
                    break;
            }
        }
        return true;
    }

    SDL_Surface* capture() override {
        // Read the letterboxed design area back and scale it to 540 × 960.
        eng::Viewport v = eng::Director::get().viewport();
        SDL_Rect area{static_cast<int>(v.offsetX), static_cast<int>(v.offsetY),
                      static_cast<int>(540 * v.scale), static_cast<int>(960 * v.scale)};
        if (area.w <= 0 || area.h <= 0) return nullptr;
        SDL_Surface* raw = SDL_CreateRGBSurfaceWithFormat(0, area.w, area.h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
        bool ok =
            raw && shot &&
            SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_RGBA32, raw->pixels, raw->pitch) == 0 &&
            SDL_BlitScaled(raw, nullptr, shot, nullptr) == 0;
        if (raw) SDL_FreeSurface(raw);
        if (!ok && shot) {
            SDL_FreeSurface(shot);
            shot = nullptr;
        }
        if (shot) makeOpaque(shot);
        return shot;
    }

    void present() override { SDL_RenderPresent(renderer_); }

    bool hidden() const override { return background_; }
    // Sleeps in the display connection until the window server sends something (SDL blocks on its
    // socket: no timer, no polling); the event stays queued for pollEvents.
    void waitForEvents() override { SDL_WaitEvent(nullptr); }

    bool realTime() const override { return true; }
    bool vsync() const override { return vsync_; }

private:
    eng::Vec2 toDesign(int x, int y) const {
        // Mouse coordinates are in window units; the renderer may have more pixels (high DPI).
        int ww = 1, wh = 1, pw = 1, ph = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GetRendererOutputSize(renderer_, &pw, &ph);
        float sx = static_cast<float>(pw) / static_cast<float>(ww),
              sy = static_cast<float>(ph) / static_cast<float>(wh);
        return eng::Director::get().pixelsToDesign({static_cast<float>(x) * sx, static_cast<float>(y) * sy});
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool pressed_ = false;
    bool background_ = false;
    bool vsync_ = false;
};

}  // namespace

std::unique_ptr<Backend> createDesktopBackend(const std::function<void()>& videoStarted, std::string* error) {
    auto backend = std::make_unique<DesktopBackend>();
    std::string why;
    if (!backend->open(videoStarted, &why)) {
        if (error)
            *error = why;
        else if (!why.empty())
            std::fprintf(stderr, "%s\n", why.c_str());
        return nullptr;
    }
    return backend;
}

}  // namespace host
