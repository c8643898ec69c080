/*
 * Holds a node's collision shape, motion settings and masks, and keeps a Box2D body and fixture in
 * line with them while the body is in a world. A setter stores its value in a field first and then
 * tells Box2D or the world if the body is there, so settings made outside a world take effect when
 * PhysicsWorld::addBody builds the Box2D body from those fields. onEnter joins the world; onExit,
 * onRemove and the destructor leave it through removeFromWorld.
 */
#include "engine/physics/PhysicsBody.h"

#include <box2d/box2d.h>

#include <cmath>

#include "engine/base/Ref.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"

namespace eng {

namespace {

constexpr float kPtm = PhysicsWorld::kPointsPerMetre;

// The finite test is there for infinity, which is greater than 0; NaN already fails the
// comparison.
bool positive(float v) {
    return std::isfinite(v) && v > 0;
}
bool finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

PhysicsBody::PhysicsBody() : Component(kComponentName) {}

PhysicsBody::~PhysicsBody() {
    // The world's list and Box2D's user data hold raw pointers to this body, so it has to leave
    // before its memory goes.
    removeFromWorld();
}

PhysicsBody* PhysicsBody::createCircle(float radius, const PhysicsMaterial& material, Vec2 offset) {
    auto* body = new PhysicsBody();
    return finishCreate(body, body->initShape(Shape::Circle, radius, {}, material, offset));
}

PhysicsBody* PhysicsBody::createBox(Size size, const PhysicsMaterial& material, Vec2 offset) {
    auto* body = new PhysicsBody();
    return finishCreate(body, body->initShape(Shape::Box, 0, size, material, offset));
}

PhysicsBody* PhysicsBody::of(const Node* node) {
    return node ? dynamic_cast<PhysicsBody*>(node->getComponent(kComponentName)) : nullptr;
}

bool PhysicsBody::initShape(Shape shape, float radius, Size box, const PhysicsMaterial& material,
                            Vec2 offset) {
    bool sized = shape == Shape::Circle ? positive(radius) : positive(box.width) && positive(box.height);
    // Every check comes before the first assignment, so a rejected replacement leaves the old
    // shape and its fixture as they were.
    if (!sized || !finite(offset)) return false;
    if (!std::isfinite(material.density) || material.density < 0 || !std::isfinite(material.friction) ||
        !std::isfinite(material.restitution))
        return false;
    shape_ = shape;
    radius_ = radius;
    box_ = box;
    offset_ = offset;
    material_ = material;
    return true;
}

// ---- shape

void PhysicsBody::replaceShape(Shape shape, float radius, Size box, Vec2 offset) {
    if (!initShape(shape, radius, box, material_, offset)) return;
    if (world_) world_->replaceFixture(this);
}

void PhysicsBody::replaceShapeCircle(float radius, Vec2 offset) {
    replaceShape(Shape::Circle, radius, {}, offset);
}

void PhysicsBody::replaceShapeBox(Size size, Vec2 offset) {
    replaceShape(Shape::Box, 0, size, offset);
}

// ---- motion

void PhysicsBody::setDynamic(bool dynamic) {
    // retype makes Box2D rebuild the body's contacts, so an unchanged value stops here.
    if (dynamic == dynamic_) return;
    dynamic_ = dynamic;
    if (world_) world_->retype(this);
}

void PhysicsBody::setGravityEnable(bool enable) {
    gravity_ = enable;
    if (b2body_) b2body_->SetGravityScale(enable ? 1.0f : 0.0f);
}

void PhysicsBody::setRotationEnable(bool enable) {
    rotation_ = enable;
    if (b2body_) b2body_->SetFixedRotation(!enable);
}

void PhysicsBody::setLinearDamping(float damping) {
    if (!std::isfinite(damping) || damping < 0) return;
    damping_ = damping;
    if (b2body_) b2body_->SetLinearDamping(damping);
}

void PhysicsBody::setVelocity(Vec2 velocity) {
    if (!finite(velocity)) return;
    velocity_ = velocity;
    if (b2body_) b2body_->SetLinearVelocity({velocity.x / kPtm, velocity.y / kPtm});
}

Vec2 PhysicsBody::getVelocity() const {
    // Box2D's velocity is not copied into velocity_, so a body that leaves a world reports the
    // last value set and starts with it on joining again.
    if (!b2body_) return velocity_;
    const b2Vec2& v = b2body_->GetLinearVelocity();
    return {v.x * kPtm, v.y * kPtm};
}

// ---- masks

void PhysicsBody::refilter() {
    // Out of a world the stored masks are enough; in one, Box2D asks ShouldCollide again for this
    // fixture's pairs in the next step.
    if (!fixture_) return;
    fixture_->Refilter();
}

void PhysicsBody::setGroup(int group) {
    group_ = group;
    refilter();
}

void PhysicsBody::setCategoryBitmask(std::uint32_t bits) {
    category_ = bits;
    refilter();
}

void PhysicsBody::setCollisionBitmask(std::uint32_t bits) {
    collision_ = bits;
    refilter();
}

void PhysicsBody::setContactTestBitmask(std::uint32_t bits) {
    contactTest_ = bits;
    refilter();
}

bool PhysicsBody::reports(const PhysicsBody& a, const PhysicsBody& b) {
    return (a.category_ & b.contactTest_) != 0 || (b.category_ & a.contactTest_) != 0;
}

bool PhysicsBody::pushes(const PhysicsBody& a, const PhysicsBody& b) {
    // Groups -1 and -1 stop here, while -1 and -2 go on to the masks.
    if (a.group_ < 0 && a.group_ == b.group_) return false;
    return (a.category_ & b.collision_) != 0 && (b.category_ & a.collision_) != 0;
}

// ---- world

Vec2 PhysicsBody::getPosition() const {
    if (b2body_) return {b2body_->GetPosition().x * kPtm, b2body_->GetPosition().y * kPtm};
    return getOwner() ? getOwner()->getWorldPosition() : Vec2{};
}

void PhysicsBody::removeFromWorld() {
    // removeBody clears world_, so a second call, such as onRemove after onExit, does nothing.
    if (world_) world_->removeBody(this);
}

void PhysicsBody::onEnter() {
    if (world_) return;
    if (PhysicsWorld* world = PhysicsWorld::of(getOwner())) world->addBody(this);
}

void PhysicsBody::onExit() {
    removeFromWorld();
}

void PhysicsBody::onRemove() {
    removeFromWorld();
}

}  // namespace eng
