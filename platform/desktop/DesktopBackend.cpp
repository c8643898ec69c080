#include "platform/desktop/DesktopBackend.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdio>

#include "engine/director/Director.h"
#include "engine/files/FileSystem.h"
#include "platform/desktop/VideoDriver.h"

namespace host {

namespace {

// The display on which `r`'s top-left corner lies (at least half of a small square of it), or -1:
// a window left on a screen that is gone is not put back there.
int displayOf(const SDL_Rect& r) {
    constexpr int kVisible = 64;
    const int displays = SDL_GetNumVideoDisplays();
    for (int i = 0; i < displays; ++i) {
        SDL_Rect b;
        if (SDL_GetDisplayBounds(i, &b) != 0) continue;
        SDL_Rect part{r.x, r.y, std::min(r.w, kVisible), std::min(r.h, kVisible)}, cut;
        if (SDL_IntersectRect(&part, &b, &cut) && cut.w >= std::min(r.w, kVisible) / 2 &&
            cut.h >= std::min(r.h, kVisible) / 2)
            return i;
    }
    return -1;
}

}  // namespace

bool DesktopBackend::open(const std::function<void()>& videoStarted, const std::optional<WindowPlace>& place,
                          std::string* error) {
    if (!openVideo(SDL_GetHint(SDL_HINT_VIDEODRIVER))) return false;
    if (videoStarted) videoStarted();
    // Pads: their subsystem may be missing (no joystick support) and the game plays on without.
    padsStarted_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    // A window as tall as fits on the screen, at the 9:16 of the design area.
    int height = 960;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 100)
        height = std::max(kMinHeight, std::min(960, usable.h * 9 / 10));
    int width = height * 540 / 960;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (place) {
        const SDL_Rect r{place->x, place->y, std::max(kMinWidth, place->width),
                         std::max(kMinHeight, place->height)};
        if (const int display = displayOf(r); display >= 0) {
            x = r.x;
            y = r.y;
            width = r.w;
            height = r.h;
            // A window left on a bigger screen than this one is no bigger than this one's room.
            if (SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.w >= kMinWidth &&
                usable.h >= kMinHeight) {
                width = std::min(width, usable.w);
                height = std::min(height, usable.h);
            }
        }
    }
    window_ = SDL_CreateWindow("Bamboo Climb", x, y, width, height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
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
    // After the renderer: an OpenGL renderer makes the window anew, without its size hints.
    SDL_SetWindowMinimumSize(window_, kMinWidth, kMinHeight);
    setIcon();
    noteWindowed();
    if (place && place->fullscreen) setFullscreen(true);
    SDL_RendererInfo info;
    vsync_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
    return true;
}

DesktopBackend::~DesktopBackend() {
    input_.closePads();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (padsStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void DesktopBackend::setIcon() {
    // The icon is the game's own asset; without it the window keeps the system's (said once).
    auto bytes = eng::FileSystem::get().readBytes(kIconAsset);
    SDL_Surface* icon = nullptr;
    if (bytes && !bytes->empty()) {
        SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
        if (rw) icon = IMG_Load_RW(rw, 1);
    }
    if (!icon) {
        std::fprintf(stderr, "bamboo-climb: %s: cannot read the window's icon\n", kIconAsset);
        return;
    }
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
}

eng::Size DesktopBackend::frameSize() {
    int w = 540, h = 960;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

bool DesktopBackend::fullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void DesktopBackend::setFullscreen(bool on) {
    if (!window_ || on == fullscreen()) return;
    if (on) noteWindowed();
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void DesktopBackend::noteWindowed() {
    // Only a plain window's place is kept: fullscreen and maximised are states, not places.
    if (!window_ || (SDL_GetWindowFlags(window_) &
                     (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) != 0)
        return;
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
    // The place is the window's inside; a window is put where its frame begins (otherwise it
    // would creep down by its title bar at every start).
    int top = 0, left = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) == 0) {
        windowed_.x -= left;
        windowed_.y -= top;
    }
}

WindowPlace DesktopBackend::place() const {
    WindowPlace p = windowed_;
    p.fullscreen = fullscreen();
    return p;
}

bool DesktopBackend::pollEvents(eng::Application& app) {
    SDL_Event e;
    const std::uint64_t now = SDL_GetTicks64();
    auto toDesignFn = [this](int x, int y) { return toDesign(x, y); };
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) return false;
        switch (input_.handle(e, toDesignFn, now)) {
            case DesktopInput::Result::ToggleFullscreen:
                setFullscreen(!fullscreen());
                continue;
            case DesktopInput::Result::Done:
                continue;
            case DesktopInput::Result::NotInput:
                break;
        }
        if (e.type != SDL_WINDOWEVENT) continue;
        switch (e.window.event) {
            case SDL_WINDOWEVENT_MOVED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                noteWindowed();
                break;
            // Minimised or hidden (unmapped) is the background; restored or shown the
            // foreground. A window manager sends both of a pair: the game hears one.
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                if (!background_) {
                    background_ = true;
                    app.applicationDidEnterBackground();
                }
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
                if (background_) {
                    background_ = false;
                    app.applicationWillEnterForeground();
                }
                break;
            default:
                break;
        }
    }
    input_.tick(now);
    return true;
}

SDL_Surface* DesktopBackend::capture() {
    // Read the letterboxed design area back and scale it to 540 × 960.
    eng::Viewport v = eng::Director::get().viewport();
    SDL_Rect area{static_cast<int>(v.offsetX), static_cast<int>(v.offsetY), static_cast<int>(540 * v.scale),
                  static_cast<int>(960 * v.scale)};
    if (area.w <= 0 || area.h <= 0) return nullptr;
    SDL_Surface* raw = SDL_CreateRGBSurfaceWithFormat(0, area.w, area.h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
    bool ok = raw && shot &&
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

eng::Vec2 DesktopBackend::toDesign(int x, int y) const {
    // Mouse coordinates are in window units; the renderer may have more pixels (high DPI).
    int ww = 1, wh = 1, pw = 1, ph = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &pw, &ph);
    float sx = static_cast<float>(pw) / static_cast<float>(ww),
          sy = static_cast<float>(ph) / static_cast<float>(wh);
    return eng::Director::get().pixelsToDesign({static_cast<float>(x) * sx, static_cast<float>(y) * sy});
}

std::unique_ptr<DesktopBackend> openDesktopWindow(const std::function<void()>& videoStarted,
                                                  const std::optional<WindowPlace>& place,
                                                  std::string* error) {
    auto backend = std::make_unique<DesktopBackend>();
    std::string why;
    if (!backend->open(videoStarted, place, &why)) {
        if (error)
            *error = why;
        else if (!why.empty())
            std::fprintf(stderr, "%s\n", why.c_str());
        return nullptr;
    }
    return backend;
}

std::unique_ptr<Backend> createDesktopBackend(const std::function<void()>& videoStarted, std::string* error) {
    return openDesktopWindow(videoStarted, std::nullopt, error);
}

}  // namespace host
