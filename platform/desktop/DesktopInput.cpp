#include "platform/desktop/DesktopInput.h"

#include "engine/director/Director.h"
#include "engine/ui/WidgetQuery.h"
#include "game/app/HostBridge.h"

namespace host {

DesktopAction keyAction(SDL_Keycode key, std::uint16_t mods) {
    switch (key) {
        case SDLK_SPACE:
        case SDLK_UP:
        case SDLK_w:
            return DesktopAction::Jump;
        case SDLK_p:
            return DesktopAction::Pause;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return (mods & KMOD_ALT) ? DesktopAction::Fullscreen : DesktopAction::MainButton;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return DesktopAction::Back;
        case SDLK_F11:
            return DesktopAction::Fullscreen;
        default:
            return DesktopAction::None;
    }
}

DesktopAction padAction(std::uint8_t button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return DesktopAction::JumpOrMain;
        case SDL_CONTROLLER_BUTTON_START:
            return DesktopAction::Pause;
        case SDL_CONTROLLER_BUTTON_B:
            return DesktopAction::Back;
        default:
            return DesktopAction::None;
    }
}

DesktopInput::DesktopInput() = default;

DesktopInput::~DesktopInput() {
    closePads();
    if (cursorHidden_) SDL_ShowCursor(SDL_ENABLE);
}

void DesktopInput::closePads() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
    pads_.clear();
}

void DesktopInput::act(DesktopAction action) {
    switch (action) {
        case DesktopAction::Jump:
            HostBridge::command(HostBridge::Command::Jump);
            break;
        case DesktopAction::MainButton:
            HostBridge::command(HostBridge::Command::MainButton);
            break;
        case DesktopAction::Pause:
            HostBridge::command(HostBridge::Command::Pause);
            break;
        case DesktopAction::JumpOrMain:
            if (!HostBridge::command(HostBridge::Command::MainButton))
                HostBridge::command(HostBridge::Command::Jump);
            break;
        case DesktopAction::Back:  // pressed and released by the caller
        case DesktopAction::Fullscreen:
        case DesktopAction::None:
            break;
    }
}

DesktopInput::Result DesktopInput::handle(const SDL_Event& e, const ToDesign& toDesign, std::uint64_t nowMs) {
    using Phase = eng::EventDispatcher::Phase;
    auto& d = eng::Director::get();
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) {
                pressed_ = true;
                clearHover();
                d.handleTouch(Phase::Began, 0, toDesign(e.button.x, e.button.y));
            }
            return Result::Done;
        case SDL_MOUSEMOTION: {
            lastMotionMs_ = nowMs;
            showCursor(true);
            const eng::Vec2 p = toDesign(e.motion.x, e.motion.y);
            if (pressed_)
                d.handleTouch(Phase::Moved, 0, p);
            else
                hover(p);
            return Result::Done;
        }
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && pressed_) {
                pressed_ = false;
                const eng::Vec2 p = toDesign(e.button.x, e.button.y);
                d.handleTouch(Phase::Ended, 0, p);
                hover(p);
            }
            return Result::Done;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) return Result::Done;
            const DesktopAction a = keyAction(e.key.keysym.sym, e.key.keysym.mod);
            if (a == DesktopAction::Back) {
                d.handleKey(e.type == SDL_KEYDOWN, eng::KeyCode::Back);
                return Result::Done;
            }
            if (e.type == SDL_KEYUP) return Result::Done;
            if (a == DesktopAction::Fullscreen) return Result::ToggleFullscreen;
            act(a);
            return Result::Done;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const DesktopAction a = padAction(e.cbutton.button);
            if (a == DesktopAction::Back)
                d.handleKey(e.type == SDL_CONTROLLERBUTTONDOWN, eng::KeyCode::Back);
            else if (e.type == SDL_CONTROLLERBUTTONDOWN)
                act(a);
            return Result::Done;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // The index of a pad plugged in: opened at once, so it plays from its first button.
            if (SDL_IsGameController(e.cdevice.which)) {
                if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                    if (pads_.count(id))
                        SDL_GameControllerClose(pad);  // SDL counts opens: this one is not needed
                    else
                        pads_[id] = pad;
                }
            }
            return Result::Done;
        case SDL_CONTROLLERDEVICEREMOVED:
            // The instance id of a pad pulled out.
            if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
                SDL_GameControllerClose(it->second);
                pads_.erase(it);
            }
            return Result::Done;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) {
                pointerIn_ = false;
                clearHover();
            }
            return Result::NotInput;
        default:
            return Result::NotInput;
    }
}

void DesktopInput::hover(eng::Vec2 design) {
    pointerIn_ = true;
    pointer_ = design;
    eng::Scene* scene = eng::Director::get().getRunningScene();
    hoverScene_ = scene;
    eng::ui::Widget* w =
        scene && !eng::Director::get().isInTransition() ? eng::ui::topmostAt(scene, design) : nullptr;
    if (w == hovered_.get()) return;
    if (hovered_) hovered_->setHovered(false);
    hovered_ = w;
    if (w) w->setHovered(true);
}

void DesktopInput::clearHover() {
    if (hovered_) hovered_->setHovered(false);
    hovered_ = nullptr;
    hoverScene_ = nullptr;
}

void DesktopInput::showCursor(bool show) {
    if (show == !cursorHidden_) return;
    cursorHidden_ = !show;
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void DesktopInput::tick(std::uint64_t nowMs) {
    auto& d = eng::Director::get();
    // Buttons appear and panels pop in under a pointer that rests: its widget is looked for again
    // now and then, and at once when the scene changes.
    if (pointerIn_ && !pressed_ &&
        (d.getRunningScene() != hoverScene_ || nowMs - hoverMs_ >= kHoverRecheckMs)) {
        hoverMs_ = nowMs;
        hover(pointer_);
    }
    if (HostBridge::isPlaying()) {
        if (!cursorHidden_ && nowMs - lastMotionMs_ >= kCursorHideMs) showCursor(false);
    } else {
        showCursor(true);
    }
}

}  // namespace host
