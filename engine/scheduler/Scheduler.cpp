#include "engine/scheduler/Scheduler.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "engine/scene/Node.h"

namespace eng {

namespace {
// Frame times arrive as floats; a due point this close counts as reached, so that 18 frames of
// 1/60 s fire a 0.3 s timer on the 18th frame and not one frame late.
constexpr double kDueSlack = 1e-6;
}  // namespace

// ---- updates

void Scheduler::scheduleUpdate(Node* target) {
    assert(target);
    if (!target || isUpdateScheduled(target)) return;
    updates_.push_back({target, false, inFrame_});
}

void Scheduler::unscheduleUpdate(Node* target) {
    for (UpdateEntry& e : updates_)
        if (!e.removed && e.target == target) e.removed = true;
    if (depth_ == 0) compact();
}

bool Scheduler::isUpdateScheduled(const Node* target) const {
    return std::any_of(updates_.begin(), updates_.end(),
                       [&](const UpdateEntry& e) { return !e.removed && e.target.get() == target; });
}

// ---- timers

void Scheduler::schedule(Node* target, std::function<void(float)> callback, float interval, unsigned repeat,
                         float delay, const std::string& key) {
    assert(target && callback);
    if (!target || !callback) return;
    // The same key again replaces the timer and starts it afresh.
    for (Timer& t : timers_)
        if (!t.removed && t.target == target && t.key == key) t.removed = true;
    Timer t;
    t.target = target;
    t.key = key;
    t.callback = std::move(callback);
    t.interval = std::max(0.0f, interval);
    t.delay = std::max(0.0f, delay);
    t.repeat = repeat;
    t.fresh = inFrame_;
    timers_.push_back(std::move(t));
    if (depth_ == 0) compact();
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    for (Timer& t : timers_)
        if (!t.removed && t.target == target && t.key == key) t.removed = true;
    if (depth_ == 0) compact();
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    return std::any_of(timers_.begin(), timers_.end(), [&](const Timer& t) {
        return !t.removed && t.target.get() == target && t.key == key;
    });
}

void Scheduler::unscheduleTimers(Node* target) {
    for (Timer& t : timers_)
        if (t.target == target) t.removed = true;
    if (depth_ == 0) compact();
}

void Scheduler::unscheduleAll(Node* target) {
    for (UpdateEntry& e : updates_)
        if (e.target == target) e.removed = true;
    for (Timer& t : timers_)
        if (t.target == target) t.removed = true;
    if (depth_ == 0) compact();
}

// ---- the frame

void Scheduler::update(float dt) {
    inFrame_ = true;
    ++depth_;
    // Entries added by a callback land past these counts and wait for the next frame.
    const std::size_t updateCount = updates_.size();
    for (std::size_t i = 0; i < updateCount; ++i) {
        if (updates_[i].removed || updates_[i].fresh) continue;
        RefPtr<Node> target = updates_[i].target;
        if (target->isActive()) target->update(dt);
    }
    const std::size_t timerCount = timers_.size();
    for (std::size_t i = 0; i < timerCount; ++i) runTimer(i, dt);
    --depth_;
    if (depth_ == 0) {
        inFrame_ = false;
        for (UpdateEntry& e : updates_) e.fresh = false;
        for (Timer& t : timers_) t.fresh = false;
        compact();
    }
}

void Scheduler::runTimer(std::size_t index, float dt) {
    if (timers_[index].removed || timers_[index].fresh) return;
    RefPtr<Node> target = timers_[index].target;
    if (!target->isActive()) return;  // stands still
    timers_[index].elapsed += dt;
    // A long frame may pass several due points; each fires. A zero interval fires once a frame.
    for (;;) {
        Timer& t = timers_[index];
        double wait = t.firstDone ? t.interval : (t.delay > 0 ? t.delay : t.interval);
        if (t.elapsed + kDueSlack < wait) return;
        float passed = static_cast<float>(wait > 0 ? wait : t.elapsed);
        t.elapsed = wait > 0 ? std::max(0.0, t.elapsed - wait) : 0.0;
        t.firstDone = true;
        ++t.fired;
        const bool last = t.repeat != kRepeatForever && t.fired > t.repeat;
        if (last) t.removed = true;
        // The vector may grow while the callback runs; call a copy, re-read the entry after.
        std::function<void(float)> callback = t.callback;
        callback(passed);
        const Timer& after = timers_[index];
        if (after.removed || after.interval <= 0 || !target->isActive()) return;
    }
}

void Scheduler::compact() {
    // Dropping the last reference to a node may run its destructor, which may call back in here;
    // move the dead entries out first so the lists stay whole while they go.
    std::vector<UpdateEntry> deadUpdates;
    auto u = std::stable_partition(updates_.begin(), updates_.end(),
                                   [](const UpdateEntry& e) { return !e.removed; });
    std::move(u, updates_.end(), std::back_inserter(deadUpdates));
    updates_.erase(u, updates_.end());
    std::vector<Timer> deadTimers;
    auto t = std::stable_partition(timers_.begin(), timers_.end(), [](const Timer& e) { return !e.removed; });
    std::move(t, timers_.end(), std::back_inserter(deadTimers));
    timers_.erase(t, timers_.end());
}

std::size_t Scheduler::updateCount() const {
    return static_cast<std::size_t>(
        std::count_if(updates_.begin(), updates_.end(), [](const UpdateEntry& e) { return !e.removed; }));
}

std::size_t Scheduler::timerCount() const {
    return static_cast<std::size_t>(
        std::count_if(timers_.begin(), timers_.end(), [](const Timer& t) { return !t.removed; }));
}

}  // namespace eng
