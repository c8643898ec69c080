/*
 * Turns a filled-in BodyDef into a physics body with its settings applied before the caller
 * attaches it.
 */
#include "game/objects/BodyDef.h"

namespace {
const eng::PhysicsMaterial kMaterial{0, 0.5f, 0.5f};
}  // namespace

eng::PhysicsBody* BodyDef::create() const {
    // Only the chosen shape's measure is read: a box ignores radius, a circle ignores box.
    eng::PhysicsBody* body = shape == eng::PhysicsBody::Shape::Box
                                 ? eng::PhysicsBody::createBox(box, kMaterial)
                                 : eng::PhysicsBody::createCircle(radius, kMaterial);
    if (!body) return nullptr;
    body->setDynamic(dynamic);
    body->setGravityEnable(gravity);
    body->setRotationEnable(rotation);
    body->setGroup(group);
    body->setCategoryBitmask(category);
    body->setCollisionBitmask(collision);
    body->setContactTestBitmask(contactTest);
    return body;
}
