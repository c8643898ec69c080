// Touches and keys, and the listeners that nodes carry to hear them.
//
// Listeners have scene-graph priority: the node drawn on top hears first. A one-by-one touch
// listener claims a touch by returning true from onTouchBegan; it then gets that touch's moves and
// its end (or cancel). A swallowing listener that claims a touch keeps it from every listener
// below. A listener hears nothing while its node is not active (not in the running scene, paused,
// or in a covered scene).
#pragma once

#include <functional>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace eng {

class Node;

class Touch : public Ref {
public:
    static Touch* create(int id, Vec2 location);
    int getId() const { return id_; }
    // Design points, origin bottom-left, y up.
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    void moveTo(Vec2 p) {
        previous_ = location_;
        location_ = p;
    }

private:
    Touch() = default;
    int id_ = 0;
    Vec2 location_, previous_, start_;
};

// Passed along with a touch or key; a handler may stop it from reaching later listeners.
class Event {
public:
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

private:
    bool stopped_ = false;
};

class EventListener : public Ref {
public:
    enum class Kind { TouchOneByOne, Keyboard };
    Kind kind() const { return kind_; }
    Node* getNode() const { return node_; }  // non-owning; set while attached
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }

protected:
    explicit EventListener(Kind k) : kind_(k) {}

private:
    friend class Node;
    Kind kind_;
    Node* node_ = nullptr;
    bool enabled_ = true;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    void setSwallowTouches(bool s) { swallow_ = s; }
    bool isSwallowTouches() const { return swallow_; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

private:
    EventListenerTouchOneByOne() : EventListener(Kind::TouchOneByOne) {}
    bool swallow_ = false;
};

// Key codes the hosts send; the game compares none of them (any key release counts).
enum class KeyCode { Unknown = 0, Back = 6, Escape = 6, Menu = 15, Space = 62, Enter = 66 };

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Kind::Keyboard) {}
};

}  // namespace eng
