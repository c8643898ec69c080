#include "engine/actions/ActionManager.h"

#include <algorithm>
#include <iterator>

#include "engine/scene/Node.h"

namespace eng {

void ActionManager::addAction(Action* action, Node* target) {
    assert(action && target);
    if (!action || !target) return;
    // An action runs on one node at a time; running it again restarts nothing.
    bool running = std::any_of(entries_.begin(), entries_.end(),
                               [&](const Entry& e) { return !e.removed && e.action == action; });
    assert(!running && "addAction: the action is already running");
    if (running) return;
    // It starts now, from where the node is now (a move computes its path here), and takes its
    // first step in the next frame's action pass.
    entries_.push_back({target, action, false, true});
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    for (Entry& e : entries_) {
        if (e.removed || e.action != action) continue;
        e.removed = true;
        if (e.started) e.action->stop();
        break;
    }
    if (depth_ == 0) compact();
}

void ActionManager::removeAllActions(Node* target) {
    for (Entry& e : entries_) {
        if (e.removed || e.target != target) continue;
        e.removed = true;
        if (e.started) e.action->stop();
    }
    if (depth_ == 0) compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    for (Entry& e : entries_) {
        if (e.removed || e.target != target || e.action->getTag() != tag) continue;
        e.removed = true;
        if (e.started) e.action->stop();
        break;
    }
    if (depth_ == 0) compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    for (const Entry& e : entries_)
        if (!e.removed && e.target.get() == target && e.action->getTag() == tag) return e.action.get();
    return nullptr;
}

std::size_t ActionManager::runningActions(const Node* target) const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return !e.removed && e.target.get() == target;
    }));
}

std::size_t ActionManager::totalActions() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.removed; }));
}

void ActionManager::update(float dt) {
    ++depth_;
    // Actions added by a call-back land past this count and take their first step next frame.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (entries_[i].removed) continue;
        RefPtr<Node> target = entries_[i].target;
        RefPtr<Action> action = entries_[i].action;
        if (!target->isActive()) continue;
        if (!entries_[i].started) {
            entries_[i].started = true;
            action->startWithTarget(target.get());
        }
        action->step(dt);
        // The list may have grown during the step: index again.
        Entry& e = entries_[i];
        if (!e.removed && action->isDone()) {
            e.removed = true;
            action->stop();
        }
    }
    --depth_;
    if (depth_ == 0) compact();
}

void ActionManager::compact() {
    if (std::none_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.removed; })) return;
    // Dropping the last reference to a node may run code that calls back in here; move the dead
    // entries out first so the list stays whole while they go. The list of the dead keeps its
    // capacity from one compaction to the next.
    std::vector<Entry> dead;
    dead.swap(spare_);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].removed) {
            dead.push_back(std::move(entries_[i]));
        } else {
            if (kept != i) entries_[kept] = std::move(entries_[i]);
            ++kept;
        }
    }
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(kept), entries_.end());
    dead.clear();
    if (dead.capacity() > spare_.capacity()) spare_.swap(dead);
}

}  // namespace eng
