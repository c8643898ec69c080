/*
 * Passes requests between the game and its host through two non-owning pointers, either of which
 * may be null. Host commands become synthetic touches sent through the director, so they take the
 * same path as a finger. Lifecycle calls pass an optional filter before they reach the
 * application.
 */
#include "game/app/HostBridge.h"

#include <optional>

#include "engine/director/Application.h"
#include "engine/director/Director.h"
#include "engine/ui/WidgetQuery.h"
#include "game/app/SceneBase.h"

namespace {
HostBridge::Host* g_host = nullptr;         // non-owning
eng::Application* g_application = nullptr;  // non-owning

// The game scene, while no suspending panel's snapshot runs over it.
bool takesJumps(eng::Scene* scene) {
    // The cast gives null for a null scene or one not derived from SceneBase; both count as taking
    // no jumps.
    auto* base = dynamic_cast<SceneBase*>(scene);
    return base && base->takesJumps();
}

std::function<bool(bool)> g_lifecycleFilter;
}  // namespace

void HostBridge::setHost(Host* host) {
    g_host = host;
}

HostBridge::Host* HostBridge::getHost() {
    return g_host;
}

void HostBridge::setApplication(eng::Application* app) {
    g_application = app;
}

void HostBridge::callGameExit() {
    if (g_host) g_host->callGameExit();
}

bool HostBridge::isPlaying() {
    auto& director = eng::Director::get();
    return !director.isAnimationStopped() && takesJumps(director.getRunningScene());
}

bool HostBridge::command(Command command) {
    using Phase = eng::EventDispatcher::Phase;
    auto& director = eng::Director::get();
    eng::Scene* scene = director.getRunningScene();
    // No touch is made while the animation is stopped or a transition runs.
    if (!scene || director.isAnimationStopped() || director.isInTransition()) return false;
    std::optional<eng::Vec2> at;
    if (command == Command::Jump) {
        // Only the run itself jumps: over a suspending panel the running scene is its snapshot.
        if (!takesJumps(scene)) return false;
        // A point on no button, so that the touch is not taken as a press.
        at = eng::ui::freePoint(scene, director.getVisibleSize());
    } else {
        const unsigned role =
            command == Command::Pause ? eng::ui::Widget::kPauseButton : eng::ui::Widget::kMainButton;
        at = eng::ui::pressPoint(scene, eng::ui::topmostWithRole(scene, role));
    }
    // Empty when no suitable point was found; the host then learns that the command did nothing.
    if (!at) return false;
    // A touch of its own (the mouse and the screen use 0), pressed and released at once.
    constexpr int kKeyTouch = 7;
    director.handleTouch(Phase::Began, kKeyTouch, *at);
    director.handleTouch(Phase::Ended, kKeyTouch, *at);
    return true;
}

void HostBridge::setLifecycleFilter(std::function<bool(bool background)> filter) {
    g_lifecycleFilter = std::move(filter);
}

void HostBridge::enterBackground() {
    // The filter is asked even when no application is set, so it still sees the event.
    if (g_lifecycleFilter && !g_lifecycleFilter(true)) return;
    if (g_application) g_application->applicationDidEnterBackground();
}

void HostBridge::enterForeground() {
    if (g_lifecycleFilter && !g_lifecycleFilter(false)) return;
    if (g_application) g_application->applicationWillEnterForeground();
}
