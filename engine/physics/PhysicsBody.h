// The physics body of one node: a single circle or box shape, the body's motion settings and the
// masks that decide what it touches. Units are design points, seconds and degrees like the rest of
// the engine; the world converts to metres on its own.
//
// A body is a component: node->addComponent(PhysicsBody::createCircle(25)). It joins the world of
// its node's scene when the node enters the running scene and leaves it when the node exits, when
// the component is removed, or on removeFromWorld(). While in the world it follows its node's world
// position and angle every frame (see PhysicsWorld for when physics writes back to the node).
//
// Masks (32 bits each):
//   reported  when (categoryA & contactTestB) || (categoryB & contactTestA)
//   pushing   when (categoryA & collisionB) && (categoryB & collisionA), unless both bodies share
//             the same negative group: those never push each other (groups 0 and above change
//             nothing). A collision mask of 0 never moves anything.
// Two bodies that are both static never touch (neither can move by itself).
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/Component.h"

class b2Body;
class b2Fixture;

namespace eng {

class Node;
class PhysicsWorld;

struct PhysicsMaterial {
    float density = 1.0f;  // 0 gives a dynamic body the unit mass
    float restitution = 0.0f;
    float friction = 0.2f;
};

class PhysicsBody : public Component {
public:
    static constexpr const char* kComponentName = "PhysicsBody";
    static constexpr std::uint32_t kAllBits = 0xFFFFFFFFu;

    enum class Shape { Circle, Box };

    // Null when the radius or the size is not a positive finite number.
    static PhysicsBody* createCircle(float radius, const PhysicsMaterial& material = {}, Vec2 offset = {});
    static PhysicsBody* createBox(Size size, const PhysicsMaterial& material = {}, Vec2 offset = {});
    // The body a node carries, or null.
    static PhysicsBody* of(const Node* node);

    // ---- shape (offset: from the node's anchor point, in points; the node's scale is not applied)
    Shape getShape() const { return shape_; }
    float getRadius() const { return radius_; }  // circles
    Size getBoxSize() const { return box_; }     // boxes
    Vec2 getOffset() const { return offset_; }
    const PhysicsMaterial& getMaterial() const { return material_; }
    // Swap the shape at any time, keeping the material and every setting. Pairs that still touch
    // after the swap are not reported again; pairs that start touching because of it are, after
    // the next step. Bad sizes are ignored.
    void replaceShapeCircle(float radius, Vec2 offset = {});
    void replaceShapeBox(Size size, Vec2 offset = {});

    // ---- motion (defaults: dynamic, gravity on, rotation on, no damping, at rest)
    void setDynamic(bool dynamic);
    bool isDynamic() const { return dynamic_; }
    void setGravityEnable(bool enable);
    bool isGravityEnabled() const { return gravity_; }
    void setRotationEnable(bool enable);
    bool isRotationEnabled() const { return rotation_; }
    void setLinearDamping(float damping);
    float getLinearDamping() const { return damping_; }
    // Points per second.
    void setVelocity(Vec2 velocity);
    Vec2 getVelocity() const;

    // ---- identity and masks (defaults: tag 0, group 0, category all, collision all, test none)
    // A mask or group change applies from the next step on; a pair already reported is not
    // reported again before it separates.
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setGroup(int group);
    int getGroup() const { return group_; }
    void setCategoryBitmask(std::uint32_t bits);
    std::uint32_t getCategoryBitmask() const { return category_; }
    void setCollisionBitmask(std::uint32_t bits);
    std::uint32_t getCollisionBitmask() const { return collision_; }
    void setContactTestBitmask(std::uint32_t bits);
    std::uint32_t getContactTestBitmask() const { return contactTest_; }

    // The rules above, for any two bodies.
    static bool reports(const PhysicsBody& a, const PhysicsBody& b);
    static bool pushes(const PhysicsBody& a, const PhysicsBody& b);

    // ---- world
    // Non-owning: the node that carries the body, or null once detached.
    Node* getNode() const { return getOwner(); }
    // Non-owning: the world the body is in now, or null.
    PhysicsWorld* getWorld() const { return world_; }
    bool isInWorld() const { return world_ != nullptr; }
    // Where the body is, in world points (its node's anchor point when they agree).
    Vec2 getPosition() const;
    // Leaves the world now: no more contacts, pending ones included. The body joins again the next
    // time its node enters a scene with a world.
    void removeFromWorld();

    void onEnter() override;
    void onExit() override;
    void onRemove() override;

private:
    friend class PhysicsWorld;
    PhysicsBody();
    ~PhysicsBody() override;
    bool initShape(Shape shape, float radius, Size box, const PhysicsMaterial& material, Vec2 offset);
    void replaceShape(Shape shape, float radius, Size box, Vec2 offset);
    void refilter();

    Shape shape_ = Shape::Circle;
    float radius_ = 0;
    Size box_;
    Vec2 offset_;
    PhysicsMaterial material_;

    bool dynamic_ = true;
    bool gravity_ = true;
    bool rotation_ = true;
    float damping_ = 0;
    Vec2 velocity_;  // kept while out of the world

    int tag_ = 0;
    int group_ = 0;
    std::uint32_t category_ = kAllBits;
    std::uint32_t collision_ = kAllBits;
    std::uint32_t contactTest_ = 0;

    // Owned by the world while the body is in it.
    PhysicsWorld* world_ = nullptr;  // non-owning
    b2Body* b2body_ = nullptr;
    b2Fixture* fixture_ = nullptr;
    std::uint64_t serial_ = 0;  // new each time the body joins a world
    Vec2 syncedPosition_;       // the node's world position when body and node last agreed
    float syncedAngle_ = 0;     // radians, counter-clockwise
};

}  // namespace eng
