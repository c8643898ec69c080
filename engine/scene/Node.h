// The scene graph node: transform, appearance, children, timers, actions, listeners, components.
//
// A parent holds one reference to each child. Children are drawn (and hear touches) in the order
// of their z-order, then of their arrival; children with a negative z-order are drawn before
// their parent. Opacity and colour cascade: a node is drawn with its own values multiplied by its
// ancestors'. Everything a node schedules runs only while it is in the running scene and not
// paused. Removing or adding nodes from a timer, an action call-back or an event handler is safe.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/RefVector.h"
#include "engine/scene/Component.h"

namespace eng {

class Action;
class EventListener;
class Renderer;
class Scene;

// What a parent passes down while drawing.
struct DrawState {
    AffineTransform world;  // node space to design space
    float opacity = 1.0f;   // 0..1, cascaded
    Color3B color;          // cascaded tint
};

class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    static Node* create();
    virtual bool init();

    // ---- hierarchy
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int zOrder);
    virtual void addChild(Node* child, int zOrder, int tag);
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    void removeAllChildren(bool cleanup = true);
    // Direct child by tag or name (the first in drawing order), or null.
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Children in drawing order.
    const std::vector<Node*>& getChildren() const;
    std::size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }  // non-owning
    // The scene this node is in (walking up the parents), or null.
    Scene* getScene() const;
    void reorderChild(Node* child, int zOrder);

    // ---- identity
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return zOrder_; }

    // ---- transform
    virtual void setPosition(const Vec2& p) { position_ = p; }
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setAnchorPoint(const Vec2& a) { anchor_ = a; }
    const Vec2& getAnchorPoint() const { return anchor_; }
    // When set, the position places the bottom-left corner whatever the anchor point, which is
    // then only the centre of scaling and rotation (full-screen layers grow from the middle).
    void setAnchorIgnoredForPosition(bool ignored) { anchorIgnoredForPosition_ = ignored; }
    bool isAnchorIgnoredForPosition() const { return anchorIgnoredForPosition_; }
    virtual void setContentSize(const Size& s) { contentSize_ = s; }
    const Size& getContentSize() const { return contentSize_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) {
        scaleX_ = sx;
        scaleY_ = sy;
    }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Degrees, clockwise.
    void setRotation(float degrees) { rotation_ = degrees; }
    float getRotation() const { return rotation_; }
    // Mirrors what the node itself draws (not its children).
    void setFlippedX(bool f) { flipX_ = f; }
    void setFlippedY(bool f) { flipY_ = f; }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }

    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToWorldSpace(const Vec2& local) const { return getNodeToWorldTransform().apply(local); }
    Vec2 convertToNodeSpace(const Vec2& world) const { return getWorldToNodeTransform().apply(world); }
    // The point relative to the anchor point instead of the bottom-left corner.
    Vec2 convertToNodeSpaceAR(const Vec2& world) const;
    Vec2 getWorldPosition() const;
    // The node's rectangle in its parent's space (axis-aligned hull).
    Rect getBoundingBox() const;

    // ---- appearance
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // True when this node and all its ancestors are visible.
    bool isVisibleInTree() const;
    virtual void setOpacity(std::uint8_t o) { opacity_ = o; }
    std::uint8_t getOpacity() const { return opacity_; }
    virtual void setColor(const Color3B& c) { color_ = c; }
    const Color3B& getColor() const { return color_; }

    // ---- life in the running scene
    virtual void onEnter();
    virtual void onExit();
    bool isRunning() const { return running_; }
    // Stops every action and timer of this node and its descendants.
    virtual void cleanup();
    // Pauses and resumes this node's updates, timers, actions and listeners (not its children's).
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }
    // True when the node's scheduled work may run: it is running and not paused.
    bool isActive() const { return running_ && !paused_; }

    // ---- scheduler (see Scheduler for the timing rules)
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);
    void schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();

    // ---- actions
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // ---- listeners (input; see EventDispatcher)
    void addEventListener(EventListener* listener);
    void removeEventListener(EventListener* listener);
    const RefVector<EventListener>& getEventListeners() const { return listeners_; }

    // ---- components
    void addComponent(Component* component);
    void removeComponent(const std::string& name);
    Component* getComponent(const std::string& name) const;
    const RefVector<Component>& getComponents() const { return components_; }

    // ---- drawing
    // Draws this node and its children; skipped entirely when invisible.
    virtual void visit(Renderer& renderer, const DrawState& parent);
    // Draws what the node itself shows, in node space mapped by state.world.
    virtual void draw(Renderer& renderer, const DrawState& state);

    // ---- introspection (scene dumps)
    // Engine kind ("Node", "Sprite", "Label", ...).
    virtual const char* kind() const { return "Node"; }
    // The class name when it is one of the game's (not the engine's), else empty.
    std::string gameClassName() const;
    // Fills the node's own fields; dumpTree adds the children.
    virtual void describe(nlohmann::ordered_json& out) const;
    nlohmann::ordered_json dumpTree() const;

public:
    Node();

protected:
    ~Node() override;

    void sortChildren() const;

private:
    friend class Scene;
    void detachChild(Node* child, bool cleanup);
    // Calls visit(child) on each child, holding it meanwhile, without copying the list (a frame
    // that removes a node allocates nothing). When a visit adds, removes or reorders children, the
    // walk goes on over a copy of the list as it is then, from its start: a visit must be harmless
    // to repeat (the callers' check a flag or are).
    template <class Visit>
    void walkChildren(Visit visit);

    Node* parent_ = nullptr;               // non-owning
    mutable std::vector<Node*> children_;  // each holds one reference
    mutable bool childrenDirty_ = false;
    mutable std::uint64_t childrenVersion_ = 0;  // moves whenever children_ changes (adds, removals, sorts)
    std::uint64_t arrival_ = 0;

    int tag_ = kInvalidTag;
    std::string name_;
    int zOrder_ = 0;

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool flipX_ = false, flipY_ = false;
    bool anchorIgnoredForPosition_ = false;

    bool visible_ = true;
    std::uint8_t opacity_ = 255;
    Color3B color_;

    bool running_ = false;
    bool paused_ = false;
    bool leaving_ = false;  // being removed from its parent

    RefVector<EventListener> listeners_;
    RefVector<Component> components_;
};

}  // namespace eng
