/*
 * Creates a node component that carries a contact-begin callback, and finds that component on a
 * node by name. PhysicsWorld collects these components through of() and runs their callbacks
 * itself.
 */
#include "engine/physics/PhysicsContactListener.h"

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

namespace eng {

PhysicsContactListener::PhysicsContactListener() : Component(kComponentName) {}

PhysicsContactListener* PhysicsContactListener::create(BeginHandler onBegin) {
    auto* l = new PhysicsContactListener();
    l->onContactBegin = std::move(onBegin);
    return finishCreate(l, true);
}

PhysicsContactListener* PhysicsContactListener::of(const Node* node) {
    return node ? dynamic_cast<PhysicsContactListener*>(node->getComponent(kComponentName)) : nullptr;
}

}  // namespace eng
