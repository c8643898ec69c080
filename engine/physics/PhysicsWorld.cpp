/*
 * Runs a Box2D world as a component of a scene and keeps its bodies and the scene's nodes in
 * agreement. Each frame step copies moved nodes into Box2D, advances it in slices, writes the
 * resulting motion back to the nodes and then hands the new contacts to listeners. Box2D's
 * callbacks only filter pairs and queue contacts in Bridge; handlers run after the stepping is
 * over, when bodies may be created and destroyed. Since game code can remove or re-add bodies, the
 * later stages compare serials before using a body they noted earlier.
 */
#include "engine/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "engine/base/Ref.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContactListener.h"
#include "engine/scene/Scene.h"

namespace eng {

namespace {

constexpr float kPtm = PhysicsWorld::kPointsPerMetre;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr float kPi = 3.14159265358979323846f;

b2Vec2 toMetres(Vec2 p) {
    return {p.x / kPtm, p.y / kPtm};
}
Vec2 toPoints(const b2Vec2& p) {
    return {p.x * kPtm, p.y * kPtm};
}

PhysicsBody* bodyOf(b2Fixture* f) {
    return reinterpret_cast<PhysicsBody*>(f->GetUserData().pointer);
}

// The node's angle on screen in Box2D's sense (radians, counter-clockwise): its rotation and its
// parents', without scale or mirroring, so a mirrored sprite keeps its body as it is.
float worldAngle(const Node* node) {
    float degrees = 0;
    // A node turned by 15 under a parent turned by 30 gives 45 degrees, returned as about -0.785.
    for (const Node* n = node; n; n = n->getParent()) degrees += n->getRotation();
    return -degrees * kPi / 180.0f;
}

std::pair<std::uint64_t, std::uint64_t> pairKey(std::uint64_t a, std::uint64_t b) {
    // Puts the smaller serial first, so (7, 3) and (3, 7) are the same key whichever body is named
    // first.
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

// Nodes in drawing order (as Node::visit walks them) that carry a listener.
void collectInDrawingOrder(Node* node, std::vector<RefPtr<PhysicsContactListener>>& out) {
    const auto& kids = node->getChildren();
    std::size_t i = 0;
    // Children with a negative z order come before the node itself. The loop stops at the first
    // other child, so it relies on the children being sorted by z order.
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) collectInDrawingOrder(kids[i], out);
    if (PhysicsContactListener* l = PhysicsContactListener::of(node)) out.emplace_back(l);
    for (; i < kids.size(); ++i) collectInDrawingOrder(kids[i], out);
}

}  // namespace

// A queued contact. The references keep both bodies' memory valid even if a handler removes them,
// and the serials tell whether each is still on the same stay in the world: a body that left and
// rejoined has a new serial, so its old contact is dropped.
struct PhysicsWorld::Pending {
    RefPtr<PhysicsBody> a, b;
    std::uint64_t serialA = 0, serialB = 0;
    bool live(const PhysicsWorld* world) const {
        return a->world_ == world && b->world_ == world && a->serial_ == serialA && b->serial_ == serialB;
    }
};

// Decides which pairs Box2D tracks and queues the contacts that are to be reported. Its callbacks
// run inside Step, while Box2D is locked against creating or destroying bodies, so no game code is
// called from here.
struct PhysicsWorld::Bridge : b2ContactFilter, b2ContactListener {
    b2World world{b2Vec2(0, 0)};
    std::vector<Pending> pending;
    // Pairs (by body serial) that touched when one of them changed shape since the last step.
    std::set<std::pair<std::uint64_t, std::uint64_t>> carried;

    Bridge() {
        world.SetContactFilter(this);
        world.SetContactListener(this);
        world.SetAllowSleeping(false);  // a sleeping body would stop noticing nodes moved onto it
    }

    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        const PhysicsBody* a = bodyOf(fa);
        const PhysicsBody* b = bodyOf(fb);
        // A pair that is only reported still needs a Box2D contact, so it passes here and PreSolve
        // takes away its push.
        return PhysicsBody::reports(*a, *b) || PhysicsBody::pushes(*a, *b);
    }

    void BeginContact(b2Contact* contact) override {
        PhysicsBody* a = bodyOf(contact->GetFixtureA());
        PhysicsBody* b = bodyOf(contact->GetFixtureB());
        if (!PhysicsBody::reports(*a, *b)) return;
        if (carried.count(pairKey(a->serial_, b->serial_))) return;  // touching all along
        // Serials rise with each join, so the lower one belongs to the body that joined first;
        // Box2D's own fixture order does not promise that.
        if (b->serial_ < a->serial_) std::swap(a, b);
        pending.push_back({a, b, a->serial_, b->serial_});
    }

    void PreSolve(b2Contact* contact, const b2Manifold*) override {
        // Box2D enables a contact again on every update, so this has to be repeated each step. The
        // contact still counts as touching.
        if (!PhysicsBody::pushes(*bodyOf(contact->GetFixtureA()), *bodyOf(contact->GetFixtureB())))
            contact->SetEnabled(false);
    }
};

PhysicsWorld::PhysicsWorld() : Component(kComponentName), bridge_(std::make_unique<Bridge>()) {}

PhysicsWorld::~PhysicsWorld() {
    // Must run while bridge_ is still alive: it destroys the Box2D bodies and clears the pointers
    // that the PhysicsBody objects hold into it.
    detachAll();
}

PhysicsWorld* PhysicsWorld::attach(Scene* scene, Vec2 gravity) {
    if (!scene) return nullptr;
    PhysicsWorld* world = of(scene);
    if (!world) {
        world = new PhysicsWorld();
        scene->addComponent(world);
        world->release();  // the scene holds it
        // Nodes already running have had their onEnter, so their bodies are gathered from the tree
        // now.
        if (scene->isRunning()) world->joinTree(scene);
    }
    world->setGravity(gravity);
    return world;
}

PhysicsWorld* PhysicsWorld::of(const Node* node) {
    Scene* scene = node ? node->getScene() : nullptr;
    return scene ? dynamic_cast<PhysicsWorld*>(scene->getComponent(kComponentName)) : nullptr;
}

Scene* PhysicsWorld::getScene() const {
    return dynamic_cast<Scene*>(getOwner());
}

void PhysicsWorld::setGravity(Vec2 gravity) {
    gravity_ = gravity;
    // The default of -980 points becomes -30.625 metres per second squared (980 / 32).
    bridge_->world.SetGravity(toMetres(gravity));
}

void PhysicsWorld::onAdd() {
    // The hook captures a raw this, so onRemove has to take it off the scene.
    if (Scene* scene = getScene()) hookId_ = scene->addPostUpdate([this](float dt) { step(dt); });
}

void PhysicsWorld::onRemove() {
    if (Scene* scene = getScene()) scene->removePostUpdate(hookId_);
    hookId_ = 0;
    detachAll();
}

// ---- bodies

void PhysicsWorld::addBody(PhysicsBody* body) {
    if (body->world_ || !body->getNode()) return;
    Node* node = body->getNode();
    body->world_ = this;
    // Counts from 1, which leaves 0 for a body that has never joined a world.
    body->serial_ = ++nextSerial_;
    body->syncedPosition_ = node->getWorldPosition();
    body->syncedAngle_ = worldAngle(node);

    b2BodyDef def;
    def.type = body->dynamic_ ? b2_dynamicBody : b2_staticBody;
    def.position = toMetres(body->syncedPosition_);
    def.angle = body->syncedAngle_;
    def.linearVelocity = toMetres(body->velocity_);
    def.linearDamping = body->damping_;
    def.fixedRotation = !body->rotation_;
    def.gravityScale = body->gravity_ ? 1.0f : 0.0f;
    def.allowSleep = false;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(body);
    body->b2body_ = bridge_->world.CreateBody(&def);
    createFixture(body);
    bodies_.push_back(body);
}

void PhysicsWorld::createFixture(PhysicsBody* body) {
    // Both shapes are declared outside the branches because def.shape points at one of them until
    // CreateFixture has made its own copy.
    b2CircleShape circle;
    b2PolygonShape box;
    b2FixtureDef def;
    if (body->shape_ == PhysicsBody::Shape::Circle) {
        circle.m_radius = body->radius_ / kPtm;
        circle.m_p = toMetres(body->offset_);
        def.shape = &circle;
    } else {
        // SetAsBox takes half extents: a box of 64 by 32 points is passed as 1 by 0.5 metres.
        box.SetAsBox(body->box_.width / 2 / kPtm, body->box_.height / 2 / kPtm, toMetres(body->offset_), 0);
        def.shape = &box;
    }
    def.density = body->material_.density;
    def.friction = body->material_.friction;
    def.restitution = body->material_.restitution;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(body);
    body->fixture_ = body->b2body_->CreateFixture(&def);
}

void PhysicsWorld::carryTouches(PhysicsBody* body) {
    for (b2ContactEdge* e = body->b2body_->GetContactList(); e; e = e->next) {
        // The contact list also holds pairs whose bounding boxes overlap without the shapes
        // touching; those must still be reported when they do touch.
        if (!e->contact->IsTouching()) continue;
        auto* other = reinterpret_cast<PhysicsBody*>(e->other->GetUserData().pointer);
        bridge_->carried.insert(pairKey(body->serial_, other->serial_));
    }
}

void PhysicsWorld::replaceFixture(PhysicsBody* body) {
    // Has to come first, because destroying the fixture destroys its contacts. createFixture then
    // reads the shape fields that the body has already updated.
    carryTouches(body);
    body->b2body_->DestroyFixture(body->fixture_);
    createFixture(body);
}

void PhysicsWorld::retype(PhysicsBody* body) {
    carryTouches(body);  // Box2D drops the body's contacts when its type changes
    b2Body* b = body->b2body_;
    b->SetType(body->dynamic_ ? b2_dynamicBody : b2_staticBody);
    // Re-placing the body where it is makes the next step find its pairs again at its start.
    b->SetTransform(b->GetPosition(), b->GetAngle());
}

void PhysicsWorld::removeBody(PhysicsBody* body) {
    if (body->world_ != this) return;
    // Takes the fixture and contacts with it. Contacts still queued for this body fail live() from
    // here on, as world_ is cleared below.
    bridge_->world.DestroyBody(body->b2body_);
    body->b2body_ = nullptr;
    body->fixture_ = nullptr;
    body->world_ = nullptr;
    bodies_.erase(std::find(bodies_.begin(), bodies_.end(), body));
}

void PhysicsWorld::detachAll() {
    while (!bodies_.empty()) removeBody(bodies_.back());
}

void PhysicsWorld::joinTree(Node* node) {
    // A node that is not running ends the walk for its whole subtree; bodies there join through
    // onEnter.
    if (!node->isRunning()) return;
    if (PhysicsBody* body = PhysicsBody::of(node)) addBody(body);
    for (Node* child : std::vector<Node*>(node->getChildren())) joinTree(child);
}

// ---- the frame

void PhysicsWorld::step(float dt) {
    if (stepping_) return;
    // A handler may remove the world from its scene; this reference keeps it alive until stepping_
    // is reset.
    RefPtr<PhysicsWorld> hold(this);
    stepping_ = true;
    // A bad frame time becomes 0, and the rest of the frame still runs.
    if (!std::isfinite(dt) || dt < 0) dt = 0;

    // Goes before the snapshot below, so a move made by the game is not taken for motion caused by
    // the step.
    syncFromNodes();
    // Kept between steps with their capacity: a steady frame allocates nothing here.
    std::vector<Vec2>& before = before_;
    std::vector<float>& beforeAngles = beforeAngles_;
    before.clear();
    beforeAngles.clear();
    for (PhysicsBody* body : bodies_) {
        before.push_back(toPoints(body->b2body_->GetPosition()));
        beforeAngles.push_back(body->b2body_->GetAngle());
    }

    // A frame of 0.05 s gives 2 slices of 0.025 s. A frame of 1 s is held to 4 slices of 1/30 s,
    // and the remaining time is dropped. A frame of 0 still makes one call, which lets Box2D
    // update its contacts without moving anything.
    int slices = dt > 0 ? std::min(kMaxSlices, static_cast<int>(std::ceil(dt / kMaxSlice))) : 1;
    float slice = std::min(dt / static_cast<float>(slices), kMaxSlice);
    for (int i = 0; i < slices; ++i) bridge_->world.Step(slice, kVelocityIterations, kPositionIterations);
    // Cleared before game code runs, so pairs carried by a shape swap inside a handler last until
    // the next step.
    bridge_->carried.clear();

    // Nodes are moved before the contacts go out, so handlers see them where the step left them.
    writeBackToNodes(before, beforeAngles);
    dispatchContacts();
    stepping_ = false;
}

void PhysicsWorld::syncFromNodes() {
    for (PhysicsBody* body : bodies_) {
        Node* node = body->getNode();
        Vec2 position = node->getWorldPosition();
        float angle = worldAngle(node);
        // An unmoved node leaves its body alone. A moved one teleports the body, which keeps its
        // velocity.
        if (position == body->syncedPosition_ && angle == body->syncedAngle_) continue;
        body->syncedPosition_ = position;
        body->syncedAngle_ = angle;
        body->b2body_->SetTransform(toMetres(position), angle);
    }
}

void PhysicsWorld::writeBackToNodes(const std::vector<Vec2>& before, const std::vector<float>& beforeAngles) {
    std::vector<Moved> moved;
    moved.swap(moved_);  // reuses the last step's capacity
    // Index i matches the snapshot because nothing joins or leaves bodies_ between taking it and
    // this loop.
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        PhysicsBody* body = bodies_[i];
        if (!body->dynamic_) continue;
        Vec2 now = toPoints(body->b2body_->GetPosition());
        float turn = body->b2body_->GetAngle() - beforeAngles[i];
        if (now == before[i] && turn == 0) continue;
        moved.push_back({body, body->serial_, now, turn});
    }
    // Setting a position may run game code (an overridden setPosition): hold the bodies.
    for (Moved& m : moved) {
        PhysicsBody* body = m.body.get();
        // An earlier setter in this loop may have removed this body, or removed and re-added it.
        if (body->world_ != this || body->serial_ != m.serial) continue;
        Node* node = body->getNode();
        Node* parent = node->getParent();
        node->setPosition(parent ? parent->convertToNodeSpace(m.position) : m.position);
        // Only the change is applied, so the parents' rotation need not be taken out. A turn of
        // +pi/2 lowers the node's rotation by 90 degrees.
        if (m.turn != 0) node->setRotation(node->getRotation() - m.turn * 180.0f / kPi);
        // Read back from the node rather than taken from m.position, so that rounding in the
        // parent conversion does not look like a move by the game in the next step.
        body->syncedPosition_ = node->getWorldPosition();
        body->syncedAngle_ = worldAngle(node);
    }
    // Lets go of the held bodies before the empty list returns to moved_ for the next step.
    moved.clear();
    moved.swap(moved_);
}

void PhysicsWorld::dispatchContacts() {
    std::vector<Pending> pending;
    pending.swap(bridge_->pending);
    Scene* scene = getScene();
    if (!scene) return;
    for (const Pending& p : pending) {
        if (!p.live(this)) continue;
        std::vector<RefPtr<PhysicsContactListener>> listeners;
        // Collected afresh for each contact, since handlers of the one before may have changed the
        // tree.
        collectInDrawingOrder(scene, listeners);
        // Walks the drawing order backwards, so the last drawn hears first, and stops once a
        // handler has taken either body out.
        for (auto it = listeners.rbegin(); it != listeners.rend() && p.live(this); ++it) {
            PhysicsContactListener* l = it->get();
            Node* owner = l->getOwner();
            // The list keeps a listener alive, but an earlier handler may have detached it, paused
            // its node or moved it to another scene.
            if (!owner || !owner->isActive() || owner->getScene() != scene || !l->onContactBegin) continue;
            // Built anew for each listener, so a handler's changes to it do not reach the next
            // one.
            PhysicsContact contact{p.a.get(), p.b.get(), p.a->getNode(), p.b->getNode()};
            // Copied: the handler may replace itself.
            auto handler = l->onContactBegin;
            // Ends this contact only; the next pending one starts again from the topmost listener.
            if (!handler(contact)) break;
        }
    }
}

}  // namespace eng
