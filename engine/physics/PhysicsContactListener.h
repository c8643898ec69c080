// Hears the contacts that begin in the physics world of the listener's scene.
//
// Added to a node as a component: node->addComponent(PhysicsContactListener::create(handler)).
// Listeners hear with scene-graph priority: the node drawn on top hears first. A handler that
// returns true passes the contact on to the next listener; false consumes it (listeners below do
// not hear it). Only listeners on running, unpaused nodes hear. A handler may remove bodies,
// nodes and listeners: a body that left the world is not reported any more, even to the
// listeners that have not heard the contact yet.
#pragma once

#include <functional>

#include "engine/scene/Component.h"

namespace eng {

class Node;
class PhysicsBody;

// One pair of bodies that started touching. `a` is the body that joined the world first.
struct PhysicsContact {
    PhysicsBody* a = nullptr;
    PhysicsBody* b = nullptr;
    Node* nodeA = nullptr;
    Node* nodeB = nullptr;
};

class PhysicsContactListener : public Component {
public:
    static constexpr const char* kComponentName = "PhysicsContactListener";
    using BeginHandler = std::function<bool(PhysicsContact&)>;

    static PhysicsContactListener* create(BeginHandler onBegin = {});
    // The listener a node carries, or null.
    static PhysicsContactListener* of(const Node* node);

    BeginHandler onContactBegin;

private:
    PhysicsContactListener();
};

}  // namespace eng
