// Per-frame updates and timers of nodes, driven by the director with the frame time.
//
// Updates run in the order in which they were switched on. A timer fires first `delay` seconds
// after it was set (or `interval` seconds when delay is 0), then every `interval` seconds,
// `repeat` more times (kRepeatForever: until unscheduled). Work registered
// during a frame starts counting in the next frame, so "once with delay 0" runs on the next frame.
// Work of a node runs only while the node is active (running and not paused); while it is not,
// its timers stand still. Registering or removing work from inside a callback is safe.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace eng {

class Node;

class Scheduler {
public:
    static constexpr unsigned kRepeatForever = ~0u;

    void scheduleUpdate(Node* target);
    void unscheduleUpdate(Node* target);
    bool isUpdateScheduled(const Node* target) const;

    void schedule(Node* target, std::function<void(float)> callback, float interval, unsigned repeat,
                  float delay, const std::string& key);
    void unschedule(Node* target, const std::string& key);
    bool isScheduled(const Node* target, const std::string& key) const;
    // Removes the updates and timers of the target.
    void unscheduleAll(Node* target);
    // Removes the timers of the target; its per-frame update stays where it is in the order.
    void unscheduleTimers(Node* target);

    // Marks the start of a frame, before its actions run: work registered from here on (in an
    // action call-back, say) waits for the next frame. update() marks it too when not called.
    void beginFrame() { inFrame_ = true; }
    // One frame: the updates, then the timers.
    void update(float dt);

    std::size_t updateCount() const;
    std::size_t timerCount() const;

private:
    struct UpdateEntry {
        RefPtr<Node> target;
        bool removed = false;
        bool fresh = false;  // switched on this frame: runs from the next frame
    };
    struct Timer {
        RefPtr<Node> target;
        std::string key;
        std::function<void(float)> callback;
        double interval = 0, delay = 0, elapsed = 0;
        unsigned repeat = 0, fired = 0;
        bool firstDone = false;
        bool removed = false;
        bool fresh = true;  // registered this frame: starts counting next frame
    };

    void compact();
    void runTimer(std::size_t index, float dt);

    std::vector<UpdateEntry> updates_;
    std::vector<Timer> timers_;
    int depth_ = 0;         // > 0 while iterating
    bool inFrame_ = false;  // between beginFrame (or the start of update) and the end of update
};

}  // namespace eng
