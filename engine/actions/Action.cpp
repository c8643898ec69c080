#include "engine/actions/Action.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace eng {

namespace {
// Frame times are floats; an action this close to its end ends in this frame, so that 30 frames
// of 1/60 s finish a 0.5 s move on the 30th frame.
constexpr double kEndSlack = 1e-6;

float lerp(float a, float b, float t) {
    return t >= 1 ? b : a + (b - a) * t;
}
}  // namespace

void Action::startWithTarget(Node* target) {
    target_ = target;
}

// ---- timed actions

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    time_ = 0;
    done_ = false;
    firstStep_ = true;
}

float ActionInterval::step(float dt) {
    if (done_) return 0;
    dt = std::max(0.0f, dt);
    firstStep_ = false;
    if (duration_ <= 0) {
        done_ = true;
        update(1);
        return 0;
    }
    float used = dt;
    double left = duration_ - time_;
    if (dt + kEndSlack >= left) {
        used = static_cast<float>(std::min<double>(dt, std::max(0.0, left)));
        time_ = duration_;
        done_ = true;
    } else {
        time_ += dt;
    }
    elapsed_ = static_cast<float>(time_);
    update(done_ ? 1.0f : static_cast<float>(time_ / duration_));
    return used;
}

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    return finishCreate(new MoveBy(duration, delta), true);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (!target_) return;
    // Whatever else moved the node since the last step moves the path along with it.
    start_ += target_->getPosition() - previous_;
    Vec2 p = t >= 1 ? start_ + delta_ : start_ + delta_ * t;
    target_->setPosition(p);
    previous_ = p;
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return finishCreate(new MoveTo(duration, position), true);
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    delta_ = end_ - start_;
}

ScaleTo* ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}
ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    return finishCreate(new ScaleTo(duration, sx, sy), true);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (target_) target_->setScale(lerp(startX_, endX_, t), lerp(startY_, endY_, t));
}

RotateBy* RotateBy::create(float duration, float degrees) {
    return finishCreate(new RotateBy(duration, degrees), true);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (target_) target_->setRotation(lerp(start_, start_ + delta_, t));
}

FadeTo* FadeTo::create(float duration, std::uint8_t opacity) {
    return finishCreate(new FadeTo(duration, opacity), true);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    float o = lerp(start_, end_, t);
    target_->setOpacity(static_cast<std::uint8_t>(std::clamp(std::lround(o), 0L, 255L)));
}

FadeIn* FadeIn::create(float duration) {
    return finishCreate(new FadeIn(duration), true);
}
FadeOut* FadeOut::create(float duration) {
    return finishCreate(new FadeOut(duration), true);
}
DelayTime* DelayTime::create(float duration) {
    return finishCreate(new DelayTime(duration), true);
}

// ---- sequence

Sequence* Sequence::create(std::initializer_list<Action*> actions) {
    return create(std::vector<Action*>(actions));
}

Sequence* Sequence::create(const std::vector<Action*>& actions) {
    auto* seq = new Sequence();
    for (Action* a : actions)
        if (a) seq->actions_.emplace_back(a);
    return finishCreate(seq, true);
}

void Sequence::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    index_ = 0;
    currentStarted_ = false;
    // The first action starts with the sequence, from where the node is now: a move that started
    // only at the first step would take in (and so lose) whatever moved the node in between, such
    // as the climb of the frame in which a call-back chained the next leg.
    if (!actions_.empty()) {
        actions_.front()->startWithTarget(target);
        currentStarted_ = true;
    }
}

float Sequence::step(float dt) {
    dt = std::max(0.0f, dt);
    float used = 0;
    // Each action that ends hands what is left of the frame to the next one.
    while (index_ < actions_.size() && target_) {
        Action* current = actions_[index_].get();
        if (!currentStarted_) {
            current->startWithTarget(target_);
            currentStarted_ = true;
        }
        used += current->step(std::max(0.0f, dt - used));
        if (!target_ || !current->isDone()) break;  // stopped from a call-back, or still running
        current->stop();
        ++index_;
        currentStarted_ = false;
    }
    return std::min(used, dt);
}

void Sequence::stop() {
    if (currentStarted_ && index_ < actions_.size()) actions_[index_]->stop();
    currentStarted_ = false;
    Action::stop();
}

float Sequence::duration() const {
    float sum = 0;
    for (const auto& a : actions_) sum += a->duration();
    return sum;
}

// ---- spawn

Spawn* Spawn::create(std::initializer_list<Action*> actions) {
    auto* spawn = new Spawn();
    for (Action* a : actions)
        if (a) spawn->actions_.emplace_back(a);
    return finishCreate(spawn, true);
}

void Spawn::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    for (auto& a : actions_) a->startWithTarget(target);
}

float Spawn::step(float dt) {
    float used = 0;
    for (auto& a : actions_) {
        if (!target_) break;
        if (a->isDone()) continue;
        used = std::max(used, a->step(dt));
    }
    return std::min(used, std::max(0.0f, dt));
}

bool Spawn::isDone() const {
    return std::all_of(actions_.begin(), actions_.end(), [](const RefPtr<Action>& a) { return a->isDone(); });
}

void Spawn::stop() {
    for (auto& a : actions_) a->stop();
    Action::stop();
}

float Spawn::duration() const {
    float longest = 0;
    for (const auto& a : actions_) longest = std::max(longest, a->duration());
    return longest;
}

// ---- repeat

RepeatForever* RepeatForever::create(Action* inner) {
    if (!inner) return nullptr;
    auto* repeat = new RepeatForever();
    repeat->inner_ = inner;
    return finishCreate(repeat, true);
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

float RepeatForever::step(float dt) {
    float left = std::max(0.0f, dt);
    while (target_) {
        float used = inner_->step(left);
        if (!target_ || !inner_->isDone()) break;
        left -= used;
        inner_->startWithTarget(target_);
        if (used <= 0) break;  // a round that takes no time runs once a frame
    }
    return dt;
}

void RepeatForever::stop() {
    // The round in progress ends too, so a call-back that stops it ends the rest of the round.
    if (target_) inner_->stop();
    Action::stop();
}

// ---- instants

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

float ActionInstant::step(float) {
    if (done_) return 0;
    done_ = true;
    if (target_) execute();
    return 0;
}

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* call = new CallFunc();
    call->fn_ = std::move(fn);
    return finishCreate(call, true);
}

void CallFunc::execute() {
    if (fn_) fn_();
}

Show* Show::create() {
    return finishCreate(new Show(), true);
}
void Show::execute() {
    target_->setVisible(true);
}

Hide* Hide::create() {
    return finishCreate(new Hide(), true);
}
void Hide::execute() {
    target_->setVisible(false);
}

RemoveSelf* RemoveSelf::create() {
    return finishCreate(new RemoveSelf(), true);
}
void RemoveSelf::execute() {
    target_->removeFromParentAndCleanup(true);
}

}  // namespace eng
