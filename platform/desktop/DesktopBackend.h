// The desktop window: a resizable window showing the design area letterboxed, vsync, input through
// DesktopInput (mouse, keys, pads), F11 and Alt+Return toggling desktop fullscreen, minimising or
// hiding the window as going to the background (the loop then waits on the event queue).
//
// The window opens where it was left (WindowPlace; a place on no display, or none, gives a window as
// tall as fits, centred), no smaller than half the design area, with the game's icon.
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/common/Host.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/DesktopSettings.h"

namespace host {

class DesktopBackend : public Backend {
public:
    // The smallest window: half the design area, where every text still reads.
    static constexpr int kMinWidth = 270, kMinHeight = 480;
    // The window's icon, an asset.
    static constexpr const char* kIconAsset = "icon/bamboo-climb.png";

    // On failure `error` says why, for the caller to print once the sound search (which holds
    // stderr back while it probes the device) is over.
    bool open(const std::function<void()>& videoStarted, const std::optional<WindowPlace>& place,
              std::string* error);
    ~DesktopBackend() override;

    SDL_Renderer* renderer() override { return renderer_; }
    eng::Size frameSize() override;
    bool pollEvents(eng::Application& app) override;
    SDL_Surface* capture() override;
    void present() override { SDL_RenderPresent(renderer_); }
    bool hidden() const override { return background_; }
    // Sleeps in the display connection until the window server sends something (SDL blocks on its
    // socket: no timer, no polling); the event stays queued for pollEvents.
    void waitForEvents() override { SDL_WaitEvent(nullptr); }
    bool realTime() const override { return true; }
    bool vsync() const override { return vsync_; }

    SDL_Window* window() const { return window_; }
    DesktopInput& input() { return input_; }
    bool fullscreen() const;
    void setFullscreen(bool on);
    // Where the window is now: its windowed place and size (kept while fullscreen) and whether it
    // is fullscreen.
    WindowPlace place() const;

private:
    eng::Vec2 toDesign(int x, int y) const;
    void noteWindowed();
    void setIcon();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool background_ = false;
    bool vsync_ = false;
    bool padsStarted_ = false;
    WindowPlace windowed_;
    DesktopInput input_;
};

// The window, or null (with `error` set as in createDesktopBackend).
std::unique_ptr<DesktopBackend> openDesktopWindow(const std::function<void()>& videoStarted,
                                                  const std::optional<WindowPlace>& place,
                                                  std::string* error);

}  // namespace host
