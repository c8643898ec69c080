/*
 * Keeps a tree of nodes and passes placement, running state and drawing down it. A parent holds a
 * reference to each child, while children, components and listeners point back without owning. The
 * child list is sorted only when read, by z-order and then arrival, and a version number tells a
 * walk in progress that the list has changed. Entering, leaving and cleanup may run code that
 * edits the tree, so those walks hold references and check the state again. Timers and actions are
 * kept by the director's scheduler and action manager, with the node as their key.
 */
#include "engine/scene/Node.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/actions/Action.h"
#include "engine/director/Director.h"
#include "engine/input/Event.h"
#include "engine/scene/Scene.h"

namespace eng {

namespace {
// Shared by all nodes and raised before use, so a later arrival has a higher number and breaks
// ties between equal z-orders.
std::uint64_t g_arrival = 0;
constexpr float kPi = 3.14159265358979323846f;
}  // namespace

Node::Node() = default;

Node::~Node() {
    // Children can outlive the parent if something else holds them, so each loses its back pointer
    // before its reference is given up. The same goes for listeners and components. No onExit or
    // cleanup is run from here.
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    for (EventListener* l : listeners_) l->node_ = nullptr;
    for (Component* c : components_) c->owner_ = nullptr;
}

Node* Node::create() {
    return createWith<Node>();
}

bool Node::init() {
    return true;
}

// ---- hierarchy

void Node::addChild(Node* child) {
    // A null child is passed on with placeholder values, so that the full overload deals with it.
    addChild(child, child ? child->zOrder_ : 0, child ? child->tag_ : kInvalidTag);
}
void Node::addChild(Node* child, int zOrder) {
    addChild(child, zOrder, child ? child->tag_ : kInvalidTag);
}

void Node::addChild(Node* child, int zOrder, int tag) {
    assert(child && "addChild: null child");
    assert(child->parent_ == nullptr && "addChild: the child already has a parent");
    assert(child != this);
    // Asserts vanish in release builds, so this check also turns away a null child or one that
    // already has a parent.
    if (!child || child->parent_) return;
    // This reference is the one detachChild or the destructor gives back. children_ holds raw
    // pointers and does no counting itself.
    child->retain();
    child->parent_ = this;
    child->zOrder_ = zOrder;
    child->tag_ = tag;
    child->arrival_ = ++g_arrival;
    children_.push_back(child);
    ++childrenVersion_;
    childrenDirty_ = true;
    // Entering comes last, so the child's onEnter already sees its parent and its place in the
    // list.
    if (running_) child->onEnter();
}

void Node::detachChild(Node* child, bool cleanup) {
    if (child->leaving_) return;  // removed again while it leaves: the first removal finishes it
    child->leaving_ = true;
    // The child still has its parent while it exits and cleans up; the link is cut only
    // afterwards.
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    child->leaving_ = false;
    // Leaving may have added or removed siblings (or this child): find it again.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    child->parent_ = nullptr;
    children_.erase(it);
    ++childrenVersion_;
    // This may destroy the child, so nothing may touch it after this line.
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    detachChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    removeChild(getChildByTag(tag), cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    // The children there now, the last first; one that is already leaving finishes its own removal.
    std::vector<RefPtr<Node>> kids(children_.rbegin(), children_.rend());
    // An earlier removal may have taken a sibling away or moved it to another parent, so the
    // parent is checked again. The references in kids keep each node valid until then.
    for (auto& k : kids)
        if (k->parent_ == this) detachChild(k.get(), cleanup);
}

// Adding many children costs one sort, at the next read. Children with z 0 (arrival 5), z -1
// (arrival 9) and z 0 (arrival 3) end up as -1, then arrival 3, then arrival 5.
void Node::sortChildren() const {
    if (!childrenDirty_) return;
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->zOrder_ != b->zOrder_) return a->zOrder_ < b->zOrder_;
        return a->arrival_ < b->arrival_;
    });
    // Sorting moves children to other indices, so a walk by index must learn of it just as it does
    // of an added child.
    ++childrenVersion_;
    childrenDirty_ = false;
}

// Returns the live list, not a copy: adding or removing a child invalidates iterators into it.
const std::vector<Node*>& Node::getChildren() const {
    sortChildren();
    return children_;
}

Node* Node::getChildByTag(int tag) const {
    // When several children share a tag, the first in drawing order is returned.
    for (Node* c : getChildren())
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : getChildren())
        if (c->name_ == name) return c;
    return nullptr;
}

// Climbs to the topmost node, which may be this one, and gives null when that root is not a Scene.
Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

// Arrival is kept, so among siblings of the same z the node still sorts by when it was added.
// reorderChild renews it, which puts the child last among its equals even when z does not change.
void Node::setLocalZOrder(int z) {
    if (z == zOrder_) return;
    zOrder_ = z;
    if (parent_) parent_->childrenDirty_ = true;
}

void Node::reorderChild(Node* child, int zOrder) {
    if (!child || child->parent_ != this) return;
    child->zOrder_ = zOrder;
    child->arrival_ = ++g_arrival;
    childrenDirty_ = true;
}

// ---- transform

AffineTransform Node::getNodeToParentTransform() const {
    // The formula turns counterclockwise with y up, hence the minus sign. A rotation of 90 at
    // scale 1 gives a = 0, b = -1, so the x axis points down.
    float rad = -rotation_ * kPi / 180.0f;  // clockwise degrees
    float c = std::cos(rad), s = std::sin(rad);
    Vec2 ap{anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
    AffineTransform t;
    t.a = c * scaleX_;
    t.b = s * scaleX_;
    t.c = -s * scaleY_;
    t.d = c * scaleY_;
    // The anchor is always the pivot for scale and rotation; the flag only decides where it lands.
    // For a 100 by 40 node at (10, 10) with anchor (0.5, 0.5), the pivot is at (10, 10), or at
    // (60, 30) when the anchor is ignored.
    const Vec2 at = anchorIgnoredForPosition_ ? Vec2{position_.x + ap.x, position_.y + ap.y} : position_;
    t.tx = at.x - (t.a * ap.x + t.c * ap.y);
    t.ty = at.y - (t.b * ap.x + t.d * ap.y);
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor multiplies from the left, so a point passes through the node's own transform
    // first and the root's last.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& world) const {
    Vec2 p = convertToNodeSpace(world);
    return {p.x - anchor_.x * contentSize_.width, p.y - anchor_.y * contentSize_.height};
}

Vec2 Node::getWorldPosition() const {
    // A position is given in the parent's space, so the node's own rotation and scale play no
    // part; without a parent it is already the world position.
    if (!parent_) return position_;
    return parent_->convertToWorldSpace(position_);
}

Rect Node::getBoundingBox() const {
    // All four corners are transformed because rotation can make any of them the extreme one: a
    // 100 by 40 node turned by 90 gives a box 40 wide and 100 high, in the parent's space.
    // Children are not included.
    AffineTransform t = getNodeToParentTransform();
    Vec2 pts[4] = {t.apply({0, 0}), t.apply({contentSize_.width, 0}),
                   t.apply({contentSize_.width, contentSize_.height}), t.apply({0, contentSize_.height})};
    float minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
    for (const Vec2& p : pts) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

// ---- life in the running scene

template <class Visit>
void Node::walkChildren(Visit visit) {
    // The usual walk copies no list. If a visit changes the list, the walk starts over on a
    // snapshot, so a child can be visited twice and every visitor must tolerate that: onEnter and
    // onExit test running_, and cleanup may be repeated.
    const std::uint64_t version = childrenVersion_;
    for (std::size_t i = 0; i < children_.size(); ++i) {
        RefPtr<Node> child(children_[i]);
        visit(child.get());
        if (childrenVersion_ != version) {
            std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
            for (auto& k : kids) visit(k.get());
            return;
        }
    }
}

void Node::onEnter() {
    // Set before the walk, so a child added during it is entered by addChild; the running_ test
    // below then keeps it from being entered twice.
    running_ = true;
    // The loop runs over a copy, so a component may remove itself or others from its callback.
    for (Component* c : RefVector<Component>(components_)) c->onEnter();
    // Children may be removed by a child's onEnter.
    walkChildren([this](Node* k) {
        if (k->parent_ == this && !k->running_) k->onEnter();
    });
}

// The reverse of onEnter: children leave first, then components, and the node counts as running
// until both are done.
void Node::onExit() {
    walkChildren([this](Node* k) {
        if (k->parent_ == this && k->running_) k->onExit();
    });
    for (Component* c : RefVector<Component>(components_)) c->onExit();
    running_ = false;
}

// Timers and the per-frame update are separate registrations, so both are removed. Listeners and
// components stay attached.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    unscheduleUpdate();
    walkChildren([](Node* k) { k->cleanup(); });
}

// ---- scheduler

void Node::scheduleUpdate() {
    Director::get().scheduler().scheduleUpdate(this);
}
void Node::unscheduleUpdate() {
    Director::get().scheduler().unscheduleUpdate(this);
}
void Node::update(float) {}

void Node::schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    Director::get().scheduler().schedule(this, std::move(callback), interval, repeat, delay, key);
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    // Delay 0 is passed explicitly, with no limit on repeats.
    schedule(std::move(callback), interval, Scheduler::kRepeatForever, 0, key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    schedule(std::move(callback), 0, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    Director::get().scheduler().unschedule(this, key);
}
bool Node::isScheduled(const std::string& key) const {
    return Director::get().scheduler().isScheduled(this, key);
}
// The per-frame update goes only with unscheduleUpdate.
void Node::unscheduleAllCallbacks() {
    Director::get().scheduler().unscheduleTimers(this);
}

// ---- actions

Action* Node::runAction(Action* action) {
    assert(action);
    Director::get().actionManager().addAction(action, this);
    return action;
}
void Node::stopAllActions() {
    Director::get().actionManager().removeAllActions(this);
}
void Node::stopAction(Action* action) {
    Director::get().actionManager().removeAction(action);
}
void Node::stopActionByTag(int tag) {
    Director::get().actionManager().removeActionByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const {
    return Director::get().actionManager().getActionByTag(tag, this);
}
std::size_t Node::getNumberOfRunningActions() const {
    return Director::get().actionManager().runningActions(this);
}

// ---- listeners

void Node::addEventListener(EventListener* listener) {
    assert(listener && listener->node_ == nullptr);
    listener->node_ = this;
    listeners_.pushBack(listener);
}

void Node::removeEventListener(EventListener* listener) {
    RefPtr<EventListener> hold(listener);  // erasing may drop the last reference
    if (listeners_.eraseObject(listener)) listener->node_ = nullptr;
}

// ---- components

void Node::addComponent(Component* component) {
    assert(component && component->owner_ == nullptr);
    // Names are unique on a node: an old component of the same name goes through its full removal
    // before the new one is attached.
    removeComponent(component->getName());
    component->owner_ = this;
    components_.pushBack(component);
    component->onAdd();
    if (running_) component->onEnter();
}

void Node::removeComponent(const std::string& name) {
    Component* c = getComponent(name);
    if (!c) return;
    // Keeps the component alive through its callbacks and the erase. Both callbacks still see
    // their owner, which is cleared only afterwards.
    RefPtr<Component> hold(c);
    if (running_) c->onExit();
    c->onRemove();
    c->owner_ = nullptr;
    components_.eraseObject(c);
}

Component* Node::getComponent(const std::string& name) const {
    for (Component* c : components_)
        if (c->getName() == name) return c;
    return nullptr;
}

// ---- drawing

void Node::visit(Renderer& renderer, const DrawState& parent) {
    // Hiding a node hides its whole subtree, as the children are never reached.
    if (!visible_) return;
    DrawState state;
    state.world = parent.world * getNodeToParentTransform();
    // Opacity and colour multiply down the tree. Colour is rounded down in 8 bits: a parent's 200
    // with a child's 128 gives 25600 / 255 = 100.
    state.opacity = parent.opacity * (opacity_ / 255.0f);
    state.color = {static_cast<std::uint8_t>(parent.color.r * color_.r / 255),
                   static_cast<std::uint8_t>(parent.color.g * color_.g / 255),
                   static_cast<std::uint8_t>(parent.color.b * color_.b / 255)};
    const auto& kids = getChildren();
    std::size_t i = 0;
    // Relies on the sorted list: children below zero are drawn behind the node, the rest in front.
    // With z -1, 0 and 2 the order is -1, the node itself, 0, 2.
    for (; i < kids.size() && kids[i]->zOrder_ < 0; ++i) kids[i]->visit(renderer, state);
    draw(renderer, state);
    for (; i < kids.size(); ++i) kids[i]->visit(renderer, state);
}

void Node::draw(Renderer&, const DrawState&) {}

// ---- introspection

std::string Node::gameClassName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangled string is allocated with malloc, so it has to go back through free. If
    // demangling fails, the raw type name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Engine classes give an empty string, and describe then leaves out the class entry.
    if (name.rfind("eng::", 0) == 0) return {};
    return name;
}

void Node::describe(nlohmann::ordered_json& out) const {
    out["kind"] = kind();
    std::string cls = gameClassName();
    if (!cls.empty()) out["class"] = cls;
    out["tag"] = tag_;
    if (!name_.empty()) out["name"] = name_;
    out["z"] = zOrder_;
    out["position"] = {position_.x, position_.y};
    Vec2 w = getWorldPosition();
    out["world"] = {w.x, w.y};
    out["scale"] = {scaleX_, scaleY_};
    if (rotation_ != 0) out["rotation"] = rotation_;
    out["visible"] = visible_;
    out["opacity"] = opacity_;
    out["color"] = {color_.r, color_.g, color_.b};
    out["size"] = {contentSize_.width, contentSize_.height};
    // The box in design points, so a script can find a widget by its tag and tap its centre.
    const AffineTransform world = getNodeToWorldTransform();
    const Vec2 corners[] = {world.apply({0, 0}), world.apply({contentSize_.width, 0}),
                            world.apply({0, contentSize_.height}),
                            world.apply({contentSize_.width, contentSize_.height})};
    // Starts from the first corner and widens over all four, so the box stays upright even when
    // the node is rotated.
    float l = corners[0].x, b = corners[0].y, r = l, t = b;
    for (const Vec2& c : corners) {
        l = std::min(l, c.x);
        r = std::max(r, c.x);
        b = std::min(b, c.y);
        t = std::max(t, c.y);
    }
    // Left, bottom, right, top rather than a size: the centre is ((l + r) / 2, (b + t) / 2).
    out["bounds"] = {l, b, r, t};
}

nlohmann::ordered_json Node::dumpTree() const {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    describe(out);
    if (!components_.empty()) {
        auto comps = nlohmann::ordered_json::array();
        for (Component* c : components_) comps.push_back(c->getName());
        out["components"] = comps;
    }
    // Children are listed in drawing order, and a node without any has no "children" entry.
    const auto& kids = getChildren();
    if (!kids.empty()) {
        auto arr = nlohmann::ordered_json::array();
        for (Node* k : kids) arr.push_back(k->dumpTree());
        out["children"] = arr;
    }
    return out;
}

}  // namespace eng
