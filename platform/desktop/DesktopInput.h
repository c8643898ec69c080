// The desktop game's keys, pads and mouse, as the game hears them.
//
//   Space, Up, W              a touch in the run on no button: a jump, or a turn-back in mid-air
//   P                         the pause button, or the pause panel's continue
//   Return, keypad Enter      the topmost panel's main button (continue, got it, results, play again,
//                             play in the menu)
//   Escape, the back key      the back key (pressed and released with the key)
//   F11, Alt+Return           fullscreen on or off (the window's own)
//   pad A                     the main button where a panel shows one, else a jump
//   pad Start                 as P
//   pad B                     the back key
//   left mouse button         touches (id 0), as before
//
// Any other key reaches the game as nothing (so in the menu only Escape asks to exit). Key repeats
// are ignored; a key or pad button acts when it goes down, the back key also when it comes up.
// Pads are SDL game controllers, opened as they are plugged in (also those present at start) and
// closed as they are pulled out. The mouse lights up the button under it (Widget hover), and in a
// run the cursor hides after two seconds without movement until the mouse moves again.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace eng {
class Scene;
namespace ui {
class Widget;
}
}  // namespace eng

namespace host {

enum class DesktopAction { None, Back, Jump, MainButton, Pause, JumpOrMain, Fullscreen };

// What a key going down means (F11 and Alt+Return: the window's fullscreen).
DesktopAction keyAction(SDL_Keycode key, std::uint16_t mods);
// What a pad button means.
DesktopAction padAction(std::uint8_t button);

class DesktopInput {
public:
    // Turns window units into design points.
    using ToDesign = std::function<eng::Vec2(int x, int y)>;
    enum class Result { NotInput, Done, ToggleFullscreen };
    static constexpr std::uint64_t kCursorHideMs = 2000;
    static constexpr std::uint64_t kHoverRecheckMs = 100;

    DesktopInput();
    ~DesktopInput();
    DesktopInput(const DesktopInput&) = delete;
    DesktopInput& operator=(const DesktopInput&) = delete;

    // Delivers one SDL event to the game when it is input. `nowMs` is SDL_GetTicks64's time.
    Result handle(const SDL_Event& e, const ToDesign& toDesign, std::uint64_t nowMs);
    // Once a pass of the frame loop: the hover follows scene changes under a still pointer; in a
    // run the cursor hides after kCursorHideMs without movement, elsewhere it shows.
    void tick(std::uint64_t nowMs);

    // Closes every open pad (before the pads' subsystem stops).
    void closePads();

    std::size_t padCount() const { return pads_.size(); }
    bool cursorHidden() const { return cursorHidden_; }
    eng::ui::Widget* hovered() const { return hovered_.get(); }

private:
    void act(DesktopAction action);
    void hover(eng::Vec2 design);
    void clearHover();
    void showCursor(bool show);

    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    bool pressed_ = false;
    bool pointerIn_ = false;
    eng::Vec2 pointer_;
    eng::Scene* hoverScene_ = nullptr;  // the scene the hover was found in; only compared
    eng::RefPtr<eng::ui::Widget> hovered_;
    std::uint64_t lastMotionMs_ = 0;
    std::uint64_t hoverMs_ = 0;
    bool cursorHidden_ = false;
};

}  // namespace host
