/*
 * Delivers touches and keys to the listeners in a scene, walking the nodes from front to back. A
 * beginning touch is offered to each listener in turn, and those that accept are stored in claims_
 * under the touch id. Later phases go straight to the stored listeners without another walk.
 * Handlers may change the scene while this runs, so listeners are held by reference and tested
 * again just before each call.
 */
#include "engine/input/EventDispatcher.h"

#include <utility>

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace eng {

namespace {

// Reverse drawing order: the children drawn after the node (z >= 0) from the last, the node
// itself, then the children drawn before it (z < 0) from the last.
void gather(Node* node, EventListener::Kind kind, std::vector<EventListener*>& out) {
    const std::vector<Node*>& kids = node->getChildren();
    // Relies on children sorted by z, negatives first. For z values -1, 0 and 2 the split is 1,
    // and the visits go 2, 0, the node, -1.
    std::size_t split = 0;
    while (split < kids.size() && kids[split]->getLocalZOrder() < 0) ++split;
    for (std::size_t i = kids.size(); i-- > split;) gather(kids[i], kind, out);
    // An inactive node loses only its own listeners here; its children are still visited and
    // judged for themselves.
    if (node->isActive())
        for (EventListener* l : node->getEventListeners())
            if (l->kind() == kind && l->isEnabled()) out.push_back(l);
    for (std::size_t i = split; i-- > 0;) gather(kids[i], kind, out);
}

// A handler earlier in the same dispatch may have removed, disabled or paused a listener's node.
bool canHear(const EventListener* l) {
    return l->isEnabled() && l->getNode() && l->getNode()->isActive();
}

using Held = std::vector<RefPtr<EventListener>>;

// Holding references keeps a listener alive for the whole loop even if a handler detaches it.
Held hold(const std::vector<EventListener*>& listeners) {
    return Held(listeners.begin(), listeners.end());
}

}  // namespace

std::vector<EventListener*> EventDispatcher::collect(Scene* scene, EventListener::Kind kind) {
    std::vector<EventListener*> out;
    if (scene) gather(scene, kind, out);
    return out;
}

void EventDispatcher::dispatchTouch(Scene* scene, Phase phase, int id, Vec2 location) {
    if (!enabled_) return;
    if (phase == Phase::Began) {
        // The id is still claimed, so the earlier touch is cancelled first and its listeners can
        // finish before the new one starts.
        if (claims_.count(id)) dispatchTouch(scene, Phase::Cancelled, id, location);  // a lost end
        Claim claim;
        claim.touch = Touch::create(id, location);
        Event event;
        for (const RefPtr<EventListener>& l : hold(collect(scene, EventListener::Kind::TouchOneByOne))) {
            if (!canHear(l.get())) continue;
            auto* touchListener = static_cast<EventListenerTouchOneByOne*>(l.get());
            if (touchListener->onTouchBegan && touchListener->onTouchBegan(claim.touch.get(), &event)) {
                claim.listeners.push_back(l);
                if (touchListener->isSwallowTouches()) break;
            }
            if (event.isStopped()) break;
        }
        // An unclaimed touch leaves no entry, so its later phases return early at the lookup
        // below.
        if (!claim.listeners.empty()) claims_[id] = std::move(claim);
        return;
    }

    auto it = claims_.find(id);
    if (it == claims_.end()) return;
    Claim claim;
    if (phase == Phase::Moved) {
        claim = it->second;  // a copy: a handler may end or cancel touches meanwhile
    } else {
        // Taken out of the map before any handler runs, so a handler that cancels all touches does
        // not reach this one again.
        claim = std::move(it->second);
        claims_.erase(it);
    }
    // An unchanged location is skipped, since moveTo would overwrite the previous position with
    // the current one.
    if (location != claim.touch->getLocation()) claim.touch->moveTo(location);
    Event event;
    for (const RefPtr<EventListener>& l : claim.listeners) {
        if (!canHear(l.get())) continue;
        auto* touchListener = static_cast<EventListenerTouchOneByOne*>(l.get());
        const auto& handler = phase == Phase::Moved   ? touchListener->onTouchMoved
                              : phase == Phase::Ended ? touchListener->onTouchEnded
                                                      : touchListener->onTouchCancelled;
        if (handler) handler(claim.touch.get(), &event);
        if (event.isStopped()) break;
    }
}

void EventDispatcher::dispatchKey(Scene* scene, bool pressed, KeyCode code) {
    if (!enabled_) return;
    Event event;
    for (const RefPtr<EventListener>& l : hold(collect(scene, EventListener::Kind::Keyboard))) {
        if (!canHear(l.get())) continue;
        auto* keys = static_cast<EventListenerKeyboard*>(l.get());
        const auto& handler = pressed ? keys->onKeyPressed : keys->onKeyReleased;
        if (handler) handler(code, &event);
        if (event.isStopped()) break;
    }
}

// Does not look at enabled_, so claimed touches can be cancelled even while dispatching is
// switched off.
void EventDispatcher::cancelAllTouches() {
    std::map<int, Claim> claims;
    // Emptying claims_ first means that handlers which begin or end touches cannot disturb this
    // loop.
    claims.swap(claims_);
    for (auto& [id, claim] : claims) {
        // A fresh event for each touch, so stopping one cancel does not hold back the others.
        Event event;
        for (const RefPtr<EventListener>& l : claim.listeners) {
            if (!canHear(l.get())) continue;
            auto* touchListener = static_cast<EventListenerTouchOneByOne*>(l.get());
            if (touchListener->onTouchCancelled) touchListener->onTouchCancelled(claim.touch.get(), &event);
            if (event.isStopped()) break;
        }
    }
}

}  // namespace eng
