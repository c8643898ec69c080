#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContactListener.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestSupport.h"

using eng::Node;
using eng::PhysicsBody;
using eng::PhysicsContact;
using eng::PhysicsContactListener;
using eng::PhysicsWorld;
using eng::Size;
using eng::Vec2;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Masks {
    std::uint32_t category = PhysicsBody::kAllBits;
    std::uint32_t collision = PhysicsBody::kAllBits;
    std::uint32_t test = 0;
    int group = 0;
};

// A world without gravity on the running scene, and a listener on the scene that records every
// contact as "nameA+nameB" (names sorted).
class PhysicsTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        world = PhysicsWorld::attach(scene(), {0, 0});
        scene()->addComponent(PhysicsContactListener::create([this](PhysicsContact& c) {
            std::string a = c.nodeA->getName(), b = c.nodeB->getName();
            heard.push_back(a < b ? a + "+" + b : b + "+" + a);
            return true;
        }));
    }

    static PhysicsBody* circle(float radius, Masks m = {}, bool dynamic = true) {
        PhysicsBody* body = PhysicsBody::createCircle(radius);
        body->setCategoryBitmask(m.category);
        body->setCollisionBitmask(m.collision);
        body->setContactTestBitmask(m.test);
        body->setGroup(m.group);
        body->setDynamic(dynamic);
        body->setGravityEnable(false);
        return body;
    }

    Node* add(const std::string& name, Vec2 position, PhysicsBody* body, Node* parent = nullptr) {
        Node* node = Node::create();
        node->setName(name);
        node->setPosition(position);
        if (body) node->addComponent(body);
        (parent ? parent : scene())->addChild(node);
        return node;
    }

    void step(int n = 1) {
        for (int i = 0; i < n; ++i) world->step(kFrame);
    }

    PhysicsWorld* world = nullptr;
    std::vector<std::string> heard;
};

// The pairs the game uses: hero (1, 1, 1) against pickups and obstacles (1, 0, 1).
constexpr Masks kHero{1, 1, 1};
constexpr Masks kObject{1, 0, 1};

TEST_F(PhysicsTest, ContactIsReportedWhenACategoryMeetsTheOtherBodysTestMask) {
    struct Case {
        Masks a, b;
        bool reported;
    };
    const Case cases[] = {
        {kHero, kObject, true},
        {{1, 0, 0}, {1, 0, 1}, true},          // only B tests A
        {{1, 0, 2}, {2, 0, 0}, true},          // only A tests B
        {{1, 0, 1}, {2, 0, 2}, false},         // each tests only its own category
        {{1, 1, 0}, {1, 1, 0}, false},         // pushing pair, nobody tests
        {{}, {}, false},                       // defaults: push, no reports
        {{0, 0, 1}, {0, 0, 1}, false},         // no category at all
        {{1, 1, 1, -1}, {1, 1, 1, -1}, true},  // a shared negative group only stops pushing
    };
    for (const Case& c : cases) {
        heard.clear();
        scene()->removeAllChildren();
        add("a", {100, 100}, circle(10, c.a));
        add("b", {105, 100}, circle(10, c.b));
        step(5);
        EXPECT_EQ(heard.size(), c.reported ? 1u : 0u)
            << "a " << c.a.category << "/" << c.a.test << " b " << c.b.category << "/" << c.b.test;
    }
}

TEST_F(PhysicsTest, APairIsReportedOnceUntilItSeparates) {
    Node* hero = add("hero", {0, 0}, circle(10, kHero));
    PhysicsBody* obstacle = circle(10, kObject, false);
    add("obstacle", {15, 0}, obstacle);
    step(3);
    EXPECT_EQ(heard, std::vector<std::string>{"hero+obstacle"});
    hero->setPosition(100, 0);
    step();
    hero->setPosition(5, 5);
    step(3);
    EXPECT_EQ(heard.size(), 2u);
    // A mask change lets an overlapping pair in from the next step on.
    hero->setPosition(100, 0);
    step();
    obstacle->setCategoryBitmask(2);
    obstacle->setContactTestBitmask(0);
    hero->setPosition(0, 0);
    step(2);
    EXPECT_EQ(heard.size(), 2u);
    obstacle->setCategoryBitmask(1);
    step();
    EXPECT_EQ(heard.size(), 3u);
}

TEST_F(PhysicsTest, ACollisionMaskThatSaysNoNeverMovesAnything) {
    struct Case {
        const char* what;
        Masks a, b;
        bool bDynamic;
        bool moves;
    };
    const Case cases[] = {
        {"game pair, object dynamic", kHero, kObject, true, false},
        {"game pair, object static", kHero, kObject, false, false},
        {"collision 0 on both", {1, 0, 1}, {1, 0, 1}, true, false},
        {"category outside the other's collision mask", {1, 2, 0}, {1, 1, 0}, true, false},
        {"shared negative group", {1, 1, 0, -3}, {1, 1, 0, -3}, true, false},
        {"both push (control)", {1, 1, 0}, {1, 1, 0}, true, true},
        {"shared positive group pushes (control)", {1, 1, 0, 2}, {1, 1, 0, 2}, true, true},
    };
    for (const Case& c : cases) {
        scene()->removeAllChildren();
        Node* a = add("a", {100, 100}, circle(20, c.a));
        Node* b = add("b", {110, 100}, circle(20, c.b, c.bDynamic));
        step(30);
        bool moved = a->getPosition() != Vec2(100, 100) || b->getPosition() != Vec2(110, 100);
        EXPECT_EQ(moved, c.moves) << c.what;
    }
}

TEST_F(PhysicsTest, OnlyWhatTheStepMovesIsWrittenBackToDynamicNodes) {
    world->setGravity({0, -980});
    Node* parent = add("parent", {200, 300}, nullptr);
    parent->setScale(2);
    PhysicsBody* falling = PhysicsBody::createCircle(5);  // defaults: dynamic, gravity on
    Node* faller = add("faller", {10, 10}, falling, parent);
    PhysicsBody* floating = circle(5);
    Node* floater = add("floater", {-100, 0}, floating);
    PhysicsBody* pinned = PhysicsBody::createCircle(5);
    pinned->setDynamic(false);
    Node* fixed = add("fixed", {300, 0}, pinned);
    PhysicsBody* drifting = circle(5);
    drifting->setVelocity({60, 0});
    Node* drifter = add("drifter", {-300, 0}, drifting);

    step(30);
    EXPECT_LT(faller->getPositionY(), 10.0f);
    EXPECT_FLOAT_EQ(faller->getPositionX(), 10.0f);
    // The node moved in its parent's space; the body sits on its world position.
    Vec2 w = faller->getWorldPosition();
    EXPECT_NEAR(falling->getPosition().x, w.x, 1e-3);
    EXPECT_NEAR(falling->getPosition().y, w.y, 1e-3);
    EXPECT_EQ(floater->getPosition(), Vec2(-100, 0));
    EXPECT_EQ(fixed->getPosition(), Vec2(300, 0));
    EXPECT_NEAR(drifter->getPositionX(), -270.0f, 0.5f);
    EXPECT_NEAR(drifting->getVelocity().x, 60.0f, 1e-3);
}

TEST_F(PhysicsTest, BodiesFollowTheirNodesWorldPositions) {
    Node* layer = add("layer", {0, 0}, nullptr);
    Node* hero = add("hero", {10, 0}, circle(5, kHero), layer);
    add("pickup", {500, 400}, circle(5, kObject));
    step();
    EXPECT_TRUE(heard.empty());
    // The parent moves, not the node: the body still goes with it.
    layer->setPosition(490, 400);
    step();
    EXPECT_EQ(heard, std::vector<std::string>{"hero+pickup"});
    EXPECT_EQ(PhysicsBody::of(hero)->getPosition(), Vec2(500, 400));

    // A turned parent turns the offset of its child too (clockwise degrees).
    layer->setPosition(0, 0);
    layer->setRotation(90);
    step();
    Vec2 p = PhysicsBody::of(hero)->getPosition();
    EXPECT_NEAR(p.x, 0.0f, 1e-3);
    EXPECT_NEAR(p.y, -10.0f, 1e-3);
}

TEST_F(PhysicsTest, ReplacingTheShapeChangesWhatTouches) {
    PhysicsBody* hero = circle(5, kHero);
    add("hero", {0, 0}, hero);
    PhysicsBody* box = PhysicsBody::createBox({10, 10});
    box->setCategoryBitmask(1);
    box->setCollisionBitmask(0);
    box->setContactTestBitmask(1);
    box->setDynamic(false);
    add("box", {40, 0}, box);
    step();
    EXPECT_TRUE(heard.empty());

    hero->replaceShapeCircle(40);
    step();
    EXPECT_EQ(heard.size(), 1u);
    hero->replaceShapeCircle(45);  // still touching: not a new contact
    step(2);
    box->setDynamic(true);  // nor is a change of type
    step();
    box->setDynamic(false);
    step();
    EXPECT_EQ(heard.size(), 1u);
    hero->replaceShapeBox({20, 20});  // apart
    step();
    hero->replaceShapeBox({20, 20}, {30, 0});  // the offset brings it back
    step();
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(hero->getShape(), PhysicsBody::Shape::Box);
    hero->replaceShapeCircle(-1);  // ignored
    EXPECT_EQ(hero->getShape(), PhysicsBody::Shape::Box);
}

TEST_F(PhysicsTest, RemovingBodiesAndNodesInsideAListenerIsSafe) {
    Node* hero = add("hero", {0, 0}, circle(10, kHero));
    // Placed so that the pickups never touch one another.
    add("p1", {15, 0}, circle(10, kObject));
    add("p2", {-15, 0}, circle(10, kObject));
    Node* p3 = add("p3", {300, 15}, circle(10, kObject));
    Node* p4 = add("p4", {300, -15}, circle(10, kObject));
    scene()->removeComponent(PhysicsContactListener::kComponentName);

    // The top listener removes what touches the hero: p1's node is destroyed outright, p2's body
    // leaves the world, and p3 or p4 (whichever comes first) takes the hero out of the scene. The
    // listener below must hear none of these contacts.
    std::vector<std::string> top, below;
    Node* upper = add("upper", {0, 0}, nullptr);
    upper->setLocalZOrder(1);
    upper->addComponent(PhysicsContactListener::create([&](PhysicsContact& c) {
        Node* other = c.nodeA == hero ? c.nodeB : c.nodeA;
        const std::string name = other->getName();
        top.push_back(name);
        if (name == "p1") other->removeFromParent();
        if (name == "p2") PhysicsBody::of(other)->removeFromWorld();
        if (name == "p3" || name == "p4") hero->removeFromParent();
        return true;
    }));
    add("lower", {0, 0}, nullptr)->addComponent(PhysicsContactListener::create([&](PhysicsContact& c) {
        below.push_back(c.nodeA->getName() + c.nodeB->getName());
        return true;
    }));
    eng::AutoreleasePool::instance().drain();  // the nodes now live only through the scene
    step();
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<std::string>{"p1", "p2"}));
    EXPECT_EQ(scene()->getChildByName("p1"), nullptr);
    EXPECT_FALSE(PhysicsBody::of(scene()->getChildByName("p2"))->isInWorld());

    p3->setPositionX(0);
    p4->setPositionX(0);  // both touch the hero in the same step
    step();
    step();
    EXPECT_EQ(top.size(), 3u);
    EXPECT_TRUE(below.empty());
    EXPECT_EQ(world->getBodyCount(), 2u);  // p3 and p4
}

TEST_F(PhysicsTest, TheTopmostListenerHearsFirstAndFalseConsumesTheContact) {
    scene()->removeComponent(PhysicsContactListener::kComponentName);
    std::vector<std::string> order;
    std::string consumer;
    auto listen = [&](Node* node) {
        std::string name = node->getName();
        node->addComponent(PhysicsContactListener::create([&order, &consumer, name](PhysicsContact&) {
            order.push_back(name);
            return name != consumer;
        }));
    };
    Node* a = add("A", {0, 0}, nullptr);
    Node* a1 = add("A1", {0, 0}, nullptr, a);
    a1->setLocalZOrder(-1);
    Node* a2 = add("A2", {0, 0}, nullptr, a);
    a2->setLocalZOrder(1);
    Node* b = add("B", {0, 0}, nullptr);
    b->setLocalZOrder(1);
    Node* paused = add("P", {0, 0}, nullptr, a);
    paused->pause();
    scene()->setName("S");
    for (Node* n : {static_cast<Node*>(scene()), a, a1, a2, b, paused}) listen(n);

    Node* hero = add("hero", {0, 0}, circle(10, kHero));
    add("pickup", {5, 0}, circle(10, kObject));
    step();
    EXPECT_EQ(order, (std::vector<std::string>{"B", "A2", "A", "A1", "S"}));

    order.clear();
    consumer = "A2";
    hero->setPositionX(500);
    step();
    hero->setPositionX(0);
    step();
    EXPECT_EQ(order, (std::vector<std::string>{"B", "A2"}));
}

TEST_F(PhysicsTest, TheWorldStepsWithTheFramesOfItsScene) {
    EXPECT_EQ(PhysicsWorld::attach(scene(), {0, -10}), world);
    EXPECT_EQ(world->getGravity(), Vec2(0, -10));
    EXPECT_EQ(PhysicsWorld::attach(nullptr), nullptr);
    Node* hero = add("hero", {0, 0}, circle(10, kHero));
    add("pickup", {5, 0}, circle(10, kObject));
    EXPECT_EQ(PhysicsWorld::of(hero), world);
    EXPECT_EQ(PhysicsBody::of(hero)->getWorld(), world);
    frames(1);
    EXPECT_EQ(heard.size(), 1u);

    // A body leaves the world with its node and joins again when it comes back.
    eng::RefPtr<Node> keep(hero);
    hero->removeFromParent();
    EXPECT_FALSE(PhysicsBody::of(hero)->isInWorld());
    EXPECT_EQ(world->getBodyCount(), 1u);
    scene()->addChild(hero);
    frames(1);
    EXPECT_EQ(heard.size(), 2u);
    // Replacing the body component swaps it in the world.
    hero->addComponent(circle(12, kHero));
    EXPECT_EQ(world->getBodyCount(), 2u);

    // Without its world the scene's bodies are out and the frames go on.
    scene()->removeComponent(PhysicsWorld::kComponentName);
    EXPECT_EQ(PhysicsWorld::of(hero), nullptr);
    EXPECT_FALSE(PhysicsBody::of(hero)->isInWorld());
    frames(2);
    EXPECT_EQ(heard.size(), 2u);
}

TEST(PhysicsBodyTest, CreationRejectsShapesWithoutASize) {
    EXPECT_EQ(PhysicsBody::createCircle(0), nullptr);
    EXPECT_EQ(PhysicsBody::createCircle(-3), nullptr);
    EXPECT_EQ(PhysicsBody::createCircle(std::nanf("")), nullptr);
    EXPECT_EQ(PhysicsBody::createBox({10, 0}), nullptr);
    EXPECT_EQ(PhysicsBody::createCircle(5, {}, {INFINITY, 0}), nullptr);
    PhysicsBody* body = PhysicsBody::createBox({20, 10}, {0, 0.5f, 0.5f}, {1, 2});
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->getBoxSize(), Size(20, 10));
    EXPECT_EQ(body->getOffset(), Vec2(1, 2));
    EXPECT_EQ(body->getMaterial().restitution, 0.5f);
    EXPECT_FALSE(body->isInWorld());
    EXPECT_EQ(body->getContactTestBitmask(), 0u);
    EXPECT_EQ(body->getCollisionBitmask(), PhysicsBody::kAllBits);
    eng::AutoreleasePool::instance().drain();
}

}  // namespace
