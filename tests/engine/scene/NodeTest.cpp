/*
 * Tests how a tree of nodes orders its children, finds them, places them in the world and starts
 * or stops their work as they enter and leave the running scene. Ordering and transforms are
 * checked from tables, where each row builds a fresh parent and compares one result. The other
 * tests hang nodes below the scene, change the tree directly or from a callback, run frames and
 * compare logs and counts. Single-letter names let a list of children or a log be written as a
 * short string such as "badc". Tests that look at a node after its removal hold it in a RefPtr
 * first.
 */
#include "engine/scene/Node.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace eng;

// A node with hooks for its per-frame update.
class Probe : public Node {
public:
    static Probe* create(char name) {
        auto* p = new Probe();
        p->setName(std::string(1, name));
        return finishCreate(p, p->init());
    }
    // The time step is ignored, and a probe without a hook does nothing.
    void update(float) override {
        if (onUpdate) onUpdate();
    }
    // Held inside the node, so a hook that removes its own node relies on that node outliving the
    // call.
    std::function<void()> onUpdate;
};

class NodeTest : public test::EngineTest {
protected:
    // Joins the children's names in list order, so "badc" means b comes first; a node without
    // children gives an empty string.
    static std::string order(const Node* parent) {
        std::string out;
        for (const Node* c : parent->getChildren()) out += c->getName();
        return out;
    }
    static Node* named(char name) {
        Node* n = Node::create();
        n->setName(std::string(1, name));
        return n;
    }
};

// One row: children added in turn, an optional change afterwards, and the order expected at the
// end.
struct OrderCase {
    const char* name;
    std::vector<std::pair<char, int>> adds;  // name, z
    // Null when the order after the adds is itself the thing tested.
    std::function<void(Node*)> then;
    const char* expected;
};

// In the first row z sorts b (-1) before a and d (both 0) and c (1) last; a stays ahead of d
// because it arrived earlier. In the second row a keeps z 0, yet reorderChild counts as a new
// arrival, so it moves behind b and c.
const OrderCase kOrderCases[] = {
    {"z first, then arrival", {{'a', 0}, {'b', -1}, {'c', 1}, {'d', 0}}, nullptr, "badc"},
    {"reorder sends it after its equals",
     {{'a', 0}, {'b', 0}, {'c', 0}},
     [](Node* p) { p->reorderChild(p->getChildByName("a"), 0); },
     "bca"},
    {"a new z re-sorts",
     {{'a', 0}, {'b', 0}},
     [](Node* p) { p->getChildByName("a")->setLocalZOrder(1); },
     "ba"},
    {"removal keeps the rest in order",
     {{'a', 2}, {'b', 1}, {'c', 0}},
     [](Node* p) { p->removeChild(p->getChildByName("b")); },
     "ca"},
};

TEST_F(NodeTest, ChildrenAreOrderedByZThenArrival) {
    for (const OrderCase& c : kOrderCases) {
        SCOPED_TRACE(c.name);
        Node* parent = Node::create();
        // The adds run in the order listed, which is what decides between equal z values.
        for (auto [name, z] : c.adds) parent->addChild(named(name), z);
        if (c.then) c.then(parent);
        EXPECT_EQ(order(parent), c.expected);
    }
}

// The children end up as y, z, x, because x has the higher z although it was added first. Tag 5 is
// on both x and y, so a search by arrival would give x and a search in draw order gives y.
TEST_F(NodeTest, LookupByTagAndNameTakesTheFirstDrawn) {
    Node* parent = Node::create();
    scene()->addChild(parent);
    parent->addChild(named('x'), 1, 5);
    parent->addChild(named('y'), 0, 5);
    parent->addChild(named('z'), 0, 6);
    EXPECT_EQ(parent->getChildByTag(5)->getName(), "y");
    EXPECT_EQ(parent->getChildByTag(7), nullptr);
    EXPECT_EQ(parent->getChildByName("z")->getTag(), 6);
    EXPECT_EQ(parent->getChildByName("nope"), nullptr);
    EXPECT_EQ(parent->getChildByTag(6)->getScene(), scene());
    // Only the first match goes: y is removed, while x keeps the same tag and stays.
    parent->removeChildByTag(5);
    EXPECT_EQ(order(parent), "zx");
}

// Removing without cleanup suspends timers and actions for the whole subtree, and adding the child
// back resumes them. Removing with cleanup discards them, so a later return to the scene starts
// nothing.
TEST_F(NodeTest, RemovalStopsWorkOnlyWithCleanup) {
    Node* parent = Node::create();
    scene()->addChild(parent);
    Node* child = Node::create();
    Node* grandchild = Node::create();
    child->addChild(grandchild);
    parent->addChild(child);
    EXPECT_TRUE(grandchild->isRunning());
    int ticks = 0;
    grandchild->schedule([&](float) { ++ticks; }, 0, "tick");
    child->runAction(MoveBy::create(1, {60, 0}));

    // Keeps the child alive while it has no parent; it is read and added back after each removal.
    RefPtr<Node> hold(child);
    parent->removeChild(child, false);
    EXPECT_FALSE(child->isRunning());
    EXPECT_FALSE(grandchild->isRunning());
    frames(5);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(child->getPositionX(), 0);
    // The action is still registered although it made no progress in the five frames.
    EXPECT_EQ(child->getNumberOfRunningActions(), 1u);

    parent->addChild(child);  // picks up where it was
    frames(3);
    EXPECT_EQ(ticks, 3);
    // 60 units in one second is one unit a frame, so three frames give 3. Had the five frames
    // outside the scene counted, it would be 8.
    EXPECT_FLOAT_EQ(child->getPositionX(), 3);

    parent->removeChild(child, true);
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    // The timer belongs to the grandchild, so this shows that cleanup reaches below the removed
    // node.
    EXPECT_FALSE(grandchild->isScheduled("tick"));
    parent->addChild(child);
    frames(3);
    EXPECT_EQ(ticks, 3);
}

// A parent with the given transform and one child; `local` is a point in the child's space and
// `world` is where it must land.
struct TransformCase {
    const char* name;
    Vec2 parentPos;
    // The scale applies to both axes, and the rotation is in degrees.
    float scale, rotation;
    // A fraction of `size`: 0.5 of 100 by 50 puts the anchor at (50, 25), so a parent at (200,
    // 200) has its corner at (150, 175).
    Vec2 anchor;
    Size size;
    Vec2 childPos, local, world;
};

// In the scale row the local point counts before scaling: x is (10 + 1) * 2 + 100 = 122 and y is
// 10 * 2 + 50 = 70. In the last row the child sits on the parent's anchor and so lands on (200,
// 200); its local (5, 0) doubles to 10 and turns clockwise to (0, -10), giving (200, 190).
const TransformCase kTransformCases[] = {
    {"translation", {100, 50}, 1, 0, {}, {}, {10, 10}, {0, 0}, {110, 60}},
    {"scale", {100, 50}, 2, 0, {}, {}, {10, 10}, {1, 0}, {122, 70}},
    {"rotation is clockwise", {0, 0}, 1, 90, {}, {}, {10, 0}, {0, 0}, {0, -10}},
    {"anchor in the middle", {200, 200}, 1, 0, {0.5f, 0.5f}, {100, 50}, {0, 0}, {0, 0}, {150, 175}},
    {"all of them", {200, 200}, 2, 90, {0.5f, 0.5f}, {100, 50}, {50, 25}, {5, 0}, {200, 190}},
};

TEST_F(NodeTest, WorldTransformAndPointConversion) {
    for (const TransformCase& c : kTransformCases) {
        SCOPED_TRACE(c.name);
        Node* parent = Node::create();
        parent->setPosition(c.parentPos);
        parent->setScale(c.scale);
        parent->setRotation(c.rotation);
        parent->setAnchorPoint(c.anchor);
        parent->setContentSize(c.size);
        Node* child = Node::create();
        child->setPosition(c.childPos);
        parent->addChild(child);
        Vec2 w = child->convertToWorldSpace(c.local);
        EXPECT_NEAR(w.x, c.world.x, 1e-3f);
        EXPECT_NEAR(w.y, c.world.y, 1e-3f);
        // Starts from the table's world point and not from `w`, so an error in the forward
        // conversion cannot cancel itself out here.
        Vec2 back = child->convertToNodeSpace(c.world);
        EXPECT_NEAR(back.x, c.local.x, 1e-3f);
        EXPECT_NEAR(back.y, c.local.y, 1e-3f);
        Vec2 wp = child->getWorldPosition();
        Vec2 origin = child->convertToWorldSpace({0, 0});
        EXPECT_NEAR(wp.x, origin.x, 1e-3f);
        EXPECT_NEAR(wp.y, origin.y, 1e-3f);
    }
}

TEST_F(NodeTest, AnchorPointSpaceAndBoundingBox) {
    Node* n = Node::create();
    n->setContentSize({100, 50});
    n->setAnchorPoint({0.5f, 0.5f});
    n->setPosition(200, 200);
    n->setScale(2);
    // Measured from the anchor instead of the bottom-left corner. The node has no parent, so its
    // position is also the anchor's world point and the result is zero.
    Vec2 ar = n->convertToNodeSpaceAR({200, 200});
    EXPECT_NEAR(ar.x, 0, 1e-4f);
    EXPECT_NEAR(ar.y, 0, 1e-4f);
    // Doubled, the box is 200 by 100 and centred on (200, 200), so its corner is at (100, 150).
    EXPECT_EQ(n->getBoundingBox(), Rect(100, 150, 200, 100));
}

// A layer is placed by its bottom-left corner and scales about its middle: a panel layer popping
// in grows from the centre of the screen, and at full size sits where it always did.
TEST_F(NodeTest, LayersArePlacedByTheirCornerAndScaleAboutTheirMiddle) {
    const Size visible = Director::get().getVisibleSize();
    Layer* layer = Layer::create();
    EXPECT_EQ(layer->getBoundingBox(), Rect(0, 0, visible.width, visible.height));
    layer->setScale(0.5f);
    // Half of each dimension is lost, split evenly between both sides, which moves the corner in
    // by a quarter.
    EXPECT_EQ(layer->getBoundingBox(),
              Rect(visible.width / 4, visible.height / 4, visible.width / 2, visible.height / 2));
    // Back to full size first, since at any other scale the corner of the box would not equal the
    // position.
    layer->setScale(1);
    layer->setPosition(10, 20);
    EXPECT_EQ(layer->getBoundingBox(), Rect(10, 20, visible.width, visible.height));
    EXPECT_EQ(layer->convertToWorldSpace({0, 0}), Vec2(10, 20));
}

// Removes nodes while the scheduler is in the middle of calling them: once from an update, once
// from a timer. The log must read "ab": c was still due in that frame but has left the tree, and
// no probe runs in the two later frames.
TEST_F(NodeTest, RemovingNodesFromCallbacksIsSafe) {
    Node* parent = Node::create();
    scene()->addChild(parent);
    std::string log;
    std::vector<Probe*> probes;
    for (char name : {'a', 'b', 'c'}) {
        Probe* p = Probe::create(name);
        parent->addChild(p);
        p->scheduleUpdate();
        p->onUpdate = [&log, name] { log += name; };
        probes.push_back(p);
    }
    // b empties its parent, itself included, in the middle of the update pass.
    probes[1]->onUpdate = [&log, parent] {
        log += 'b';
        parent->removeAllChildren();
    };
    // A timer of a child removes the child's parent from the scene.
    Node* branch = Node::create();
    scene()->addChild(branch);
    Node* leaf = Node::create();
    branch->addChild(leaf);
    leaf->scheduleOnce([branch](float) { branch->removeFromParent(); }, 0, "drop");
    // Taken once everything is built, so the difference at the end counts just the objects
    // destroyed by the frames.
    long before = Ref::liveCount();
    frames(3);
    EXPECT_EQ(log, "ab");
    EXPECT_EQ(scene()->getChildrenCount(), 1u);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(Director::get().scheduler().updateCount(), 0u);
    EXPECT_EQ(Ref::liveCount(), before - 5);  // three probes, the branch and its leaf
}

// A component that runs a hook when its node leaves the running scene.
class ExitHook : public Component {
public:
    explicit ExitHook(std::function<void()> hook) : Component("exit"), hook_(std::move(hook)) {}
    // Runs synchronously inside the removal, while the parent is still working on its list of
    // children.
    void onExit() override {
        if (hook_) hook_();
    }

private:
    std::function<void()> hook_;
};

TEST_F(NodeTest, LeavingNodesMayRemoveOrAddSiblings) {
    struct Case {
        const char* name;
        std::function<void(Node* parent)> onExit;  // run while 'b' leaves
        const char* left;                          // parent's children afterwards
    };
    // The children are a, b, c with z 0, 1, 2. An index found before b's exit hook runs does not
    // stay valid: once a is gone, b moves from place 1 to 0, and erasing place 1 would take c.
    const Case cases[] = {
        {"a sibling drawn before it", [](Node* p) { p->removeChild(p->getChildByName("a")); }, "c"},
        {"a sibling drawn after it", [](Node* p) { p->removeChild(p->getChildByName("c")); }, "a"},
        {"every sibling", [](Node* p) { p->removeAllChildren(); }, ""},
        {"a new sibling", [](Node* p) { p->addChild(named('d'), -1); }, "dac"},
        {"itself again", [](Node* p) { p->getChildByName("b")->removeFromParent(); }, "ac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* parent = Node::create();
        scene()->addChild(parent);
        parent->addChild(named('a'), 0);
        Node* b = named('b');
        parent->addChild(b, 1);
        parent->addChild(named('c'), 2);
        RefPtr<ExitHook> hook(new ExitHook([&] { c.onExit(parent); }));
        // Gives up the reference that came with `new`, leaving the one held by the RefPtr.
        hook->release();
        b->addComponent(hook.get());
        parent->removeChild(b);
        EXPECT_EQ(order(parent), c.left);
        // Takes this row's parent out of the scene before the next row builds its own.
        parent->removeFromParent();
    }
}

// The children of a node that leaves the scene leave with it, even when one of them, leaving,
// removes a sibling and adds another (added while the node still runs, the new one entered).
TEST_F(NodeTest, ChildrenChangedWhileTheirParentLeavesAllLeave) {
    Node* parent = Node::create();
    scene()->addChild(parent);
    for (char name : {'a', 'b', 'c'}) parent->addChild(named(name));
    Node* b = parent->getChildByName("b");
    RefPtr<ExitHook> hook(new ExitHook([parent] {
        parent->removeChild(parent->getChildByName("c"));
        parent->addChild(named('d'));
    }));
    hook->release();
    b->addComponent(hook.get());
    // Keeps the parent alive after it leaves the scene, so that its children can be inspected.
    RefPtr<Node> held(parent);
    parent->removeFromParent();
    EXPECT_EQ(order(parent), "abd");
    for (Node* child : parent->getChildren()) {
        SCOPED_TRACE(child->getName());
        // The case at risk is d, which entered during the walk; a walk over the list as it stood
        // at the start would leave it running.
        EXPECT_FALSE(child->isRunning());
    }
}

TEST_F(NodeTest, RunningAndVisibilityFollowTheTree) {
    Node* holder = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    holder->addChild(a);
    holder->addChild(b);
    // Scheduled before the holder is in the scene, so it first comes due in the frame run below.
    a->scheduleOnce([b](float) { b->removeFromParent(); }, 0, "t");
    scene()->addChild(holder);
    EXPECT_TRUE(a->isRunning() && b->isRunning());
    b->setVisible(false);
    // Held here because b is removed by the timer and `under` is examined after that.
    RefPtr<Node> under = Node::create();
    b->addChild(under.get());
    // Visibility does not affect running: a node under a hidden parent still enters the scene.
    EXPECT_TRUE(under->isRunning());
    EXPECT_FALSE(under->isVisibleInTree());
    EXPECT_TRUE(a->isVisibleInTree());
    frames(1);
    EXPECT_EQ(holder->getChildrenCount(), 1u);
    EXPECT_FALSE(under->isRunning());
}

}  // namespace
