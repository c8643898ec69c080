// Delivers touches and keys to the listeners of the running scene, topmost node first.
#pragma once

#include <map>
#include <vector>

#include "engine/input/Event.h"

namespace eng {

class Scene;

class EventDispatcher {
public:
    enum class Phase { Began, Moved, Ended, Cancelled };

    // While disabled (a scene fade), every touch and key is dropped.
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }

    void dispatchTouch(Scene* scene, Phase phase, int id, Vec2 location);
    void dispatchKey(Scene* scene, bool pressed, KeyCode code);
    // Cancels every touch in progress (the scene is changing).
    void cancelAllTouches();

    // Listeners of the active nodes of `scene`, topmost first.
    static std::vector<EventListener*> collect(Scene* scene, EventListener::Kind kind);

private:
    struct Claim {
        RefPtr<Touch> touch;
        std::vector<RefPtr<EventListener>> listeners;
    };
    bool enabled_ = true;
    std::map<int, Claim> claims_;
};

}  // namespace eng
