// The physics world of one scene, on Box2D. Depends on the scene graph; does no drawing and keeps
// no bodies alive (their nodes own them).
//
// A frame, while the scene runs (a post-update hook, after the actions, updates and timers):
//   1. every body takes its node's world position and angle, if the node moved since they last
//      agreed (the game moves nodes; the node is the truth);
//   2. the world steps by the frame time (in slices of at most 1/30 s, up to 4 of them);
//   3. a dynamic body that the step itself moved (gravity, velocity, a push) moves its node, in
//      the node's parent space; bodies the step left alone never touch their nodes;
//   4. the contacts that began during the step go to the contact listeners (see
//      PhysicsContactListener), each pair once until it separates.
// Box2D works in metres; the world converts at kPointsPerMetre.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Component.h"

namespace eng {

class Node;
class PhysicsBody;
class Scene;

class PhysicsWorld : public Component {
public:
    static constexpr const char* kComponentName = "PhysicsWorld";
    static constexpr float kPointsPerMetre = 32.0f;
    static constexpr float kMaxSlice = 1.0f / 30.0f;
    static constexpr int kMaxSlices = 4;

    // Gives the scene its world (a component of the scene) and returns it; a scene that has one
    // keeps it and only takes the new gravity. Null for a null scene.
    static PhysicsWorld* attach(Scene* scene, Vec2 gravity = {0, -980});
    // The world of the node's scene, or null.
    static PhysicsWorld* of(const Node* node);

    // Points per second squared.
    void setGravity(Vec2 gravity);
    Vec2 getGravity() const { return gravity_; }

    // One frame as described above; the scene's hook calls it. Ignored while already stepping.
    void step(float dt);

    Scene* getScene() const;
    std::size_t getBodyCount() const { return bodies_.size(); }

    void onAdd() override;
    void onRemove() override;

private:
    friend class PhysicsBody;
    struct Bridge;  // the Box2D side: world, contact filter and listener
    struct Pending;

    PhysicsWorld();
    ~PhysicsWorld() override;

    void addBody(PhysicsBody* body);
    void removeBody(PhysicsBody* body);
    void createFixture(PhysicsBody* body);
    void replaceFixture(PhysicsBody* body);
    void retype(PhysicsBody* body);
    // Remembers the pairs the body touches now, so that Box2D re-creating its contacts in the next
    // step does not report them again.
    void carryTouches(PhysicsBody* body);
    void detachAll();
    void joinTree(Node* node);
    void syncFromNodes();
    void writeBackToNodes(const std::vector<Vec2>& before, const std::vector<float>& beforeAngles);
    void dispatchContacts();

    std::unique_ptr<Bridge> bridge_;
    Vec2 gravity_;
    std::vector<PhysicsBody*> bodies_;  // non-owning: each body takes itself out
    // Scratch lists of a step, kept with their capacity.
    struct Moved {
        RefPtr<PhysicsBody> body;
        std::uint64_t serial;
        Vec2 position;
        float turn;  // radians, counter-clockwise
    };
    std::vector<Vec2> before_;
    std::vector<float> beforeAngles_;
    std::vector<Moved> moved_;
    int hookId_ = 0;
    bool stepping_ = false;
    std::uint64_t nextSerial_ = 0;
};

}  // namespace eng
