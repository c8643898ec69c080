// Actions: changes of a node over frame time (move, scale, fade), instants (call-back, show, hide,
// remove) and their compositions (sequence, spawn, repeat).
//
// A timed action ends exactly on its end value; a zero duration completes on its first step; a
// frame longer than what is left never overshoots (t is clamped), and in a sequence the time left
// over flows into the next action. Moves are relative to the position at each step, so a move
// adds up with other position changes made while it runs (a climb plus a jump). An action starts
// (a move takes its path) when it is run, a sequence's first action with it and each later one when
// the one before ends, so a leg chained from a call-back starts where the last leg ended.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace eng {

class Node;

class Action : public Ref {
public:
    // Called once when the action starts on a node.
    virtual void startWithTarget(Node* target);
    // Advances by dt seconds of frame time; returns the seconds it used (≤ dt).
    virtual float step(float dt) = 0;
    virtual bool isDone() const = 0;
    virtual void stop() { target_ = nullptr; }
    virtual float duration() const { return 0; }

    Node* getTarget() const { return target_; }  // non-owning
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

protected:
    Action() = default;
    Node* target_ = nullptr;
    int tag_ = -1;
};

// An action with a duration, driven by update(t) with t from 0 to 1.
class ActionInterval : public Action {
public:
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    bool isDone() const override { return done_; }
    float duration() const override { return duration_; }
    float elapsed() const { return elapsed_; }

protected:
    explicit ActionInterval(float duration) : duration_(duration < 0 ? 0 : duration) {}
    virtual void update(float t) = 0;

    float duration_;
    float elapsed_ = 0;
    double time_ = 0;  // elapsed_, summed without float drift
    bool done_ = false;
    bool firstStep_ = true;
};

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;

protected:
    MoveBy(float duration, Vec2 delta) : ActionInterval(duration), delta_(delta) {}
    void update(float t) override;
    Vec2 delta_, start_, previous_;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;

private:
    MoveTo(float duration, Vec2 end) : MoveBy(duration, {}), end_(end) {}
    Vec2 end_;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;

private:
    ScaleTo(float d, float sx, float sy) : ActionInterval(d), endX_(sx), endY_(sy) {}
    void update(float t) override;
    float startX_ = 1, startY_ = 1, endX_, endY_;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    void startWithTarget(Node* target) override;

private:
    RotateBy(float d, float deg) : ActionInterval(d), delta_(deg) {}
    void update(float t) override;
    float start_ = 0, delta_;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, std::uint8_t opacity);
    void startWithTarget(Node* target) override;

protected:
    FadeTo(float d, std::uint8_t o) : ActionInterval(d), end_(o) {}
    void update(float t) override;
    std::uint8_t start_ = 255, end_;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);

private:
    explicit FadeIn(float d) : FadeTo(d, 255) {}
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);

private:
    explicit FadeOut(float d) : FadeTo(d, 0) {}
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);

private:
    explicit DelayTime(float d) : ActionInterval(d) {}
    void update(float) override {}
};

// Runs its actions one after the other.
class Sequence : public Action {
public:
    static Sequence* create(std::initializer_list<Action*> actions);
    static Sequence* create(const std::vector<Action*>& actions);
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    bool isDone() const override { return index_ >= actions_.size(); }
    void stop() override;
    float duration() const override;

private:
    Sequence() = default;
    std::vector<RefPtr<Action>> actions_;
    std::size_t index_ = 0;
    bool currentStarted_ = false;
};

// Runs its actions at the same time; done when all are.
class Spawn : public Action {
public:
    static Spawn* create(std::initializer_list<Action*> actions);
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    bool isDone() const override;
    void stop() override;
    float duration() const override;

private:
    Spawn() = default;
    std::vector<RefPtr<Action>> actions_;
};

// Restarts its inner action each time it finishes, until stopped.
class RepeatForever : public Action {
public:
    static RepeatForever* create(Action* inner);
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    bool isDone() const override { return false; }
    void stop() override;

private:
    RepeatForever() = default;
    RefPtr<Action> inner_;
};

// Instant actions: done on their first step, using no time.
class ActionInstant : public Action {
public:
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    bool isDone() const override { return done_; }

protected:
    virtual void execute() = 0;
    bool done_ = false;
};

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);

private:
    void execute() override;
    std::function<void()> fn_;
};

class Show : public ActionInstant {
public:
    static Show* create();

private:
    void execute() override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();

private:
    void execute() override;
};

// Removes the target from its parent (with cleanup).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create();

private:
    void execute() override;
};

}  // namespace eng
