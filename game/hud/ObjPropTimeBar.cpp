/*
 * Drives a prop's time bar as a small state machine in which each motion ends by calling back into
 * the bar. init() places it off screen in its slot's row and enters kAccess, whose slide leads to
 * kCommon. The owner then feeds updateLoadProgress(), which sets the fill until the time is gone
 * and then starts kOut. The end of that slide hands the bar to onOut_.
 */
#include "game/hud/ObjPropTimeBar.h"

#include <iterator>

#include "engine/actions/Action.h"
#include "engine/base/Trace.h"
#include "engine/director/Director.h"
#include "engine/scene/ProgressTimer.h"
#include "game/app/GameAssets.h"
#include "game/course/GlobalsData.h"

namespace {

// The icon of each prop id: 0 and 1 share the double-coins icon.
const char* iconOf(int classId) {
    // An id outside the table gives null, and init() then builds the bar without an icon.
    if (classId < 0 || classId >= static_cast<int>(std::size(game_assets::kBarIconOfProp))) return nullptr;
    return game_assets::kBarIconOfProp[classId];
}

// Separate tags let slideTo() stop a slide to a slot without touching a slide out.
constexpr int kSlideTag = 1;
constexpr int kOutTag = 2;
constexpr float kTopGap = 70;
constexpr float kLeftGap = 20;

}  // namespace

ObjPropTimeBar* ObjPropTimeBar::create(int classId, int posId) {
    return eng::createWith<ObjPropTimeBar>(classId, posId);
}

bool ObjPropTimeBar::init(int classId, int posId) {
    if (!Sprite::init()) return false;
    visibleSize_ = eng::Director::get().getVisibleSize();
    setClassId(classId);
    setPosId(posId);
    initWithFile(game_assets::kBarFrame);
    const eng::Size size = getContentSize();
    if (eng::Sprite* fillImage = eng::Sprite::create(game_assets::kBarFill)) {
        fill_ = eng::ProgressTimer::create(fillImage);
        if (fill_) {
            fill_->setType(eng::ProgressTimer::Type::Bar);
            // Only the width changes, and the midpoint's x of 0 holds the left edge, so 50 percent
            // shows the left half.
            fill_->setBarChangeRate({1, 0});
            fill_->setMidpoint({0, 1});
            fill_->setPercentage(100);
            fill_->setPosition(size.width / 2, size.height / 2);
            addChild(fill_, 2);
        }
    }
    setPosition(visibleSize_.width / 2, visibleSize_.height / 2);
    if (const char* icon = iconOf(classId)) {
        if (eng::Sprite* sprite = eng::Sprite::create(icon)) {
            sprite->setPosition(size.width / 2, size.height / 2);
            addChild(sprite, 1);
        }
    }
    // Needs visibleSize_ and the frame's content size, both set above.
    setPosition(offX(), slotY(posId));
    setState(State::kAccess);
    return true;
}

float ObjPropTimeBar::slotY(int posId) const {
    // On a screen 960 high with a bar 50 high, slot 0 lies at 890 and slot 2 at 790.
    return visibleSize_.height - (getContentSize().height * static_cast<float>(posId) + kTopGap);
}

float ObjPropTimeBar::restX() const {
    return getContentSize().width / 2 + kLeftGap;
}

float ObjPropTimeBar::offX() const {
    return -getContentSize().width;
}

void ObjPropTimeBar::setState(int state) {
    state_ = state;
    eng::Trace& trace = eng::Trace::get();
    if (trace.enabled()) trace.emit("bar", {{"prop", classId_}, {"slot", posId_}, {"state", state}});
    switch (state) {
        case State::kAccess:
            slideTo({restX(), getPositionY()}, kSlideTag,
                    [](ObjPropTimeBar* b) { b->setState(State::kCommon); });
            break;
        case State::kMove:
            // A bar on its way out keeps leaving: only its slot changes.
            if (!isExist_) break;
            // Reads posId_, so setPosId() has to come before the change to kMove.
            slideTo({restX(), slotY(posId_)}, kSlideTag,
                    [](ObjPropTimeBar* b) { b->setState(State::kCommon); });
            break;
        case State::kOut:
            // Keeps the current height, so a bar caught between two slots leaves from where it is.
            slideTo({offX(), getPositionY()}, kOutTag, [](ObjPropTimeBar* b) {
                // A copy: dropping the bar may free it, and its call-back with it.
                if (auto onOut = b->onOut_) onOut(b);
            });
            break;
        default:
            break;
    }
}

void ObjPropTimeBar::slideTo(eng::Vec2 to, int tag, void (*then)(ObjPropTimeBar*)) {
    // A new motion replaces a slide in or to a slot that is under way.
    stopActionByTag(kSlideTag);
    auto* seq = eng::Sequence::create(
        {eng::MoveTo::create(kSlide, to), eng::CallFunc::create([this, then] { then(this); })});
    seq->setTag(tag);
    runAction(seq);
}

void ObjPropTimeBar::updateLoadProgress(float remaining) {
    if (remaining > 0) {
        // With 3 s left of a 12 s maximum the fill stands at 25.
        if (fill_) fill_->setPercentage(remaining * 100 / GlobalsData::_MaxPropTime[classId_]);
        return;
    }
    // Cleared before kOut so that a later kMove cannot pull the leaving bar back.
    setIsExist(false);
    if (fill_) fill_->setPercentage(0);
    setState(State::kOut);
}
