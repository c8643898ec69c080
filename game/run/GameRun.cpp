/*
 * Runs one climb from start to failure. Each frame update moves the hero, scrolls this layer by
 * the hero's eye height, derives the distance and then ages the props and the combo, while physics
 * contacts and skills start props, pay coins or kill the hero. propTime_ is what ties these
 * together: contacts ask it which protection is running, and RefreshPropTime undoes a prop's
 * effect when its time runs out. Effects live in the scrolling layer and are moved along with it,
 * whereas banners go to the parent and stay put.
 */
#include "game/run/GameRun.h"

#include <cmath>
#include <limits>
#include <string>
#include "engine/actions/Action.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureDataManager.h"

#include "engine/base/Trace.h"
#include "engine/director/Director.h"
#include "engine/input/Event.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContactListener.h"
#include "engine/scene/Sprite.h"
#include "engine/text/LabelAtlas.h"
#include "engine/text/LabelBMFont.h"
#include "game/app/GameAssets.h"
#include "game/app/GameData.h"
#include "game/app/ReplaySession.h"
#include "game/course/GlobalsData.h"
#include "game/course/LayerMapManage.h"
#include "game/objects/ObjBarrier.h"
#include "game/objects/ObjFruit.h"
#include "game/objects/ObjGhost.h"
#include "game/objects/ObjHero.h"
#include "game/objects/ObjIds.h"
#include "game/toolkit/Audio.h"
#include "game/toolkit/NodeTool.h"

namespace {

// The marks stand between the wall (z 0) and the hero (z 2), with the ghost.
constexpr int kGhostZ = 1;
// A rank mark's tag: its middle this far in from the mark's inner end.
constexpr float kRankTagGap = 16;
constexpr float kEyeOffset = ObjHero::kEyeOffset;
// Peak scale of the pulse in passBestMark.
constexpr float kMarkSwell = 1.35f;

// The effect index of each full-screen effect of the "tx" export.
constexpr int kDoubleTx = 0, kFrozenTx = 1, kNewScoreTx = 2, kStartTx = 3;

using game_assets::Sound;

// Asked before an event is put together, so that a run without tracing does not build the fields
// for nothing.
bool tracing() {
    return eng::Trace::get().enabled();
}

}  // namespace

bool GameRun::isPause = false;

GameRun* GameRun::create(GameScene* scene) {
    auto* run = new GameRun();
    run->scene_ = scene;
    return eng::finishCreate(run, run->init());
}

// The order matters: initView needs visibleSize_ to place the marks, and the armature files
// initData registers to build the hero.
bool GameRun::init() {
    if (!LayerBase::init()) return false;
    visibleSize_ = eng::Director::get().getVisibleSize();
    initData();
    initView();
    scheduleUpdate();
    registerTouch();
    contact();
    return true;
}

void GameRun::initData() {
    // Static, so it outlives a single run; without the reset a new run could begin paused after
    // one that was left while paused.
    isPause = false;
    comboCount_ = 0;
    comboTime_ = 0;
    auto& cache = eng::ArmatureDataManager::get();
    for (const auto& a : game_assets::kRunArmatures)
        cache.addArmatureFileInfo(a.image, a.plist, a.exportJson);
}

void GameRun::initView() {
    course_ = LayerMapManage::create();
    if (course_) {
        course_->setOnLevel([this](int level) { showLevel(level); });
        addChild(course_, 0);
    }
    hero_ = ObjHero::create();
    if (hero_) {
        hero_->setOnDied([this] { showFailView(); });
        // x 50 is the left wall, in keeping with the left-wall state the hero's init entered.
        hero_->setPosition(50, 400);
        addChild(hero_, 2, NodeTag::kHero);
    }
    // The course follows the hero's eye height.
    if (course_) course_->setHero(hero_);
    placeMarks();
    // A ghost appears only when the session is racing a run that has a recorded track; elsewhere
    // ghost_ is tested for null before use.
    const replay::Run* race = replay::Session::get().racing();
    if (race && !race->track.empty()) {
        ghost_ = ObjGhost::create(race->track);
        if (ghost_) addChild(ghost_, kGhostZ);
    }
}

// Draws a pair of marks, one by each wall, at the height where each ranked distance is beaten.
// Needs visibleSize_ and, to place the marks inside the course, course_.
void GameRun::placeMarks() {
    GameData* data = GameData::getInstance();
    constexpr int kRanked = 8;  // the ranking's rows, the best first
    for (int i = 0; i < kRanked; ++i) {
        // With rows 500, 300, 300, 200, 0 the marks stand for 500, 300 and 200: the second 300 is
        // a tie and 0 is an empty row. The tags then read #2 and #4, as the row number is kept.
        const int d = data->getLengthRank(i);
        // One mark a height: a run that tied a higher-ranked one (the ranking runs from the best
        // down) has its mark there already.
        if (d <= 0 || (i > 0 && d == data->getLengthRank(i - 1))) continue;
        const float y = markHeight(d);
        for (int side = 0; side < 2; ++side) {
            // The best's mark is drawn for each wall; the others' for the right one, mirrored.
            auto* mark = eng::Sprite::create(i == 0 ? game_assets::kBestMarks[side] : game_assets::kRankMark);
            if (!mark) continue;
            const float w = mark->getContentSize().width;
            if (i != 0 && side == 0) mark->setScaleX(-1);
            // Half the width in from the edge, so the mark lies flush with its side of the screen.
            mark->setPosition(side == 0 ? w / 2 : visibleSize_.width - w / 2, y);
            // In the course layer, after its walls and before every pickup and obstacle it streams
            // in (all of them z 0, drawn in the order they came): a mark never hides a hazard.
            if (course_)
                course_->addChild(mark, 0);
            else
                addChild(mark, 0);
            // The best's two marks come first in the list, and passBestMark relies on finding them
            // at 0 and 1.
            marks_.push_back(mark);
        }
        // The other ranks say which they are, by the right wall's mark, drawn as the mark is.
        if (i == 0) continue;
        if (auto* rank = eng::LabelBMFont::create("#" + std::to_string(i + 1), game_assets::kSmallFont)) {
            // The right wall's mark is the one pushed last, so back() gives the width the tag has
            // to clear.
            const float w = marks_.back()->getContentSize().width;
            rank->setPosition(visibleSize_.width - w - kRankTagGap, y);
            if (course_)
                course_->addChild(rank, 0);
            else
                addChild(rank, 0);
        }
    }
}

// Pulses the pair of marks at the best distance once, over 0.4 s. With no best distance the first
// entries would not be the best's, hence the early return.
void GameRun::passBestMark() {
    if (GameData::getInstance()->getLengthRank(0) <= 0) return;
    for (std::size_t i = 0; i < 2 && i < marks_.size(); ++i) {
        eng::Node* mark = marks_[i];
        // The horizontal scale is read and multiplied, not set outright, so that a mirrored mark
        // would keep its sign through the pulse.
        const float x = mark->getScaleX();
        mark->runAction(eng::Sequence::create(
            {eng::ScaleTo::create(0.15f, x * kMarkSwell, kMarkSwell), eng::ScaleTo::create(0.25f, x, 1.0f)}));
    }
}

// Records the hero's frame in the replay session and moves the ghost on. A dead hero is still
// recorded, so the fall is part of the track; time before the start or in a pause is not.
void GameRun::afterFrame() {
    if (!started_ || isPause || !hero_) return;
    replay::HeroFrame f;
    f.x = hero_->getPositionX();
    f.y = hero_->getPositionY();
    f.state = static_cast<std::uint8_t>(hero_->getState());
    f.visible = hero_->isVisible();
    f.skill0 = hero_->getIsSkill0Show();
    f.skill1 = hero_->getIsSkill1Show();
    replay::Session::get().heroFrame(getScene(), f);
    if (ghost_) ghost_->step(hero_->getPosition());
}

void GameRun::contact() {
    auto* listener = eng::PhysicsContactListener::create([this](eng::PhysicsContact& c) {
        eng::Node* a = c.nodeA;
        eng::Node* b = c.nodeB;
        if (!a || !b) return false;
        // The two nodes come in either order; after the swap the hero, if it takes part, is in a.
        if (b->getTag() == NodeTag::kHero) std::swap(a, b);
        if (a->getTag() == NodeTag::kHero && b->getTag() == NodeTag::kFruit) {
            collision(b);
        } else if (a->getTag() == NodeTag::kHero && b->getTag() == NodeTag::kBarrier) {
            BarrierCollision(b);
        }
        return true;
    });
    addComponent(listener);
}

void GameRun::registerTouch() {
    auto* listener = eng::EventListenerTouchOneByOne::create();
    // The callback below claims each touch whether or not the hero acts on it, so listeners behind
    // this one do not get it.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](eng::Touch* touch, eng::Event* event) {
        if (hero_) hero_->onTouchBegan(touch, event);
        return true;
    };
    addEventListener(listener);
}

// The climb begins at once; the start effect follows half a second later while the hero is already
// moving.
void GameRun::startGame() {
    started_ = true;
    scheduleOnce([this](float dt) { showGameStartTx(dt); }, 0.5f, "showGameStartTx");
}

// The hero moves first, as all the rest follows from its new height. Its death stops the whole
// block: the view no longer scrolls, and props and combo keep the time they had.
void GameRun::update(float dt) {
    if (!isPause && started_ && hero_ && hero_->getState() != HeroState::kDie) {
        hero_->update(dt);
        float eye = hero_->getEyeY();
        // The layer goes down as far as the eye goes up, which keeps the hero at the same place on
        // screen. At y 1260 the eye is at 960, the layer at -960 and the hero appears at height
        // 300.
        setPositionY(-eye);
        undatePathHeigt(eye);
        doTxPos(eye);
        RefreshPropTime(dt);
        judgeNewDate();
        addComboTime(dt);
    }
    // Outside the condition, so frames are traced before the start, during a pause and after death
    // as well.
    if (tracing()) traceFrame();
}

void GameRun::undatePathHeigt(float eyeHeight) {
    setPathHeight(distanceAt(eyeHeight));
}

// One unit is 96 points and fractions are cut off: eye height 960 gives 10, 1050 still gives 10
// and 1056 gives 11.
int GameRun::distanceAt(float eyeHeight) {
    return static_cast<int>(eyeHeight * 10.0f / 960.0f);
}

// Finds the lowest hero height at which distanceAt exceeds `distance`, so the hero reaches the
// mark at the moment the distance is beaten. For 10 the estimate is 300 + 96 * 11 = 1356, where
// the distance turns 11.
float GameRun::markHeight(int distance) {
    // 96 points a unit, above the hero's start at eye height 0; then to the exact float, as the
    // distance is counted in floats from the hero's height.
    auto past = [distance](float y) { return distanceAt(y - kEyeOffset) > distance; };
    float y = kEyeOffset + 96.0f * (static_cast<float>(distance) + 1);
    constexpr float up = std::numeric_limits<float>::infinity();
    // Rounding may leave the estimate a few floats to either side of the turn. This loop climbs
    // until the distance is exceeded, the next goes down while the float below still exceeds it;
    // the 64 steps bound both.
    for (int i = 0; i < 64 && !past(y); ++i) y = std::nextafter(y, up);
    for (int i = 0; i < 64 && past(std::nextafter(y, -up)); ++i) y = std::nextafter(y, -up);
    return y;
}

// ---- contacts

void GameRun::collision(eng::Node* node) {
    // The cast also filters out a node that carries the pickup tag but is of another class.
    auto* fruit = dynamic_cast<ObjFruit*>(node);
    if (!fruit || !hero_) return;
    int state = hero_->getState();
    int classId = fruit->getClassId();
    // A hero on a wall runs past pickups without touching them, so harmful ones do not hurt there
    // and useful ones are not collected. Only a jump or the circle-round state takes them.
    if (state == HeroState::kDie || state == HeroState::kLeft || state == HeroState::kRight) {
        traceContact(NodeTag::kFruit, classId, "ignored");
        return;
    }
    // Done before the outcome is known: whatever follows, even death, uses the pickup up.
    fruit->setState(CourseObjState::kDestroyed);
    switch (classId) {
        case PickupClass::kHarmful:
            // The order decides what a hit costs. Sprint comes first so that it does not spend the
            // shield; the shield comes before fire and the blinking period, so it is spent even
            // when one of those would have saved the hero.
            if (judgePropSkillTime(PropId::kSprint)) {
                traceContact(NodeTag::kFruit, classId, "harmless");
            } else if (judgePropSkillTime(PropId::kShield)) {
                useShield();
                traceContact(NodeTag::kFruit, classId, "shield");
            } else if (judgePropSkillTime(PropId::kFire)) {
                addMoney(10);
                traceContact(NodeTag::kFruit, classId, "fire");
            } else if (hero_->getIsWuDi()) {
                traceContact(NodeTag::kFruit, classId, "invincible");
            } else {
                traceContact(NodeTag::kFruit, classId, "death");
                hero_->setState(HeroState::kDie);
                showFailView();
            }
            break;
        case PickupClass::kDouble:
            traceContact(NodeTag::kFruit, classId, "prop");
            showPropDoubleTx(true);
            // Started before the coins are paid, so this pickup already counts double and brings
            // 20.
            setPropTime(PropId::kDouble);
            addMoney(10);
            break;
        case PickupClass::kFrozen:
            traceContact(NodeTag::kFruit, classId, "prop");
            Audio::getInstance()->playEffect(Sound::kFrozen);
            showPropFrozenTx(true);
            // The speed has to be set before setPropTime: if a sprint is running, that call ends
            // it with a jump whose rise depends on the base speed, here 150 points.
            hero_->setCurSpeed(4);
            setPropTime(PropId::kFrozen);
            addMoney(10);
            break;
        case PickupClass::kSprint:
            traceContact(NodeTag::kFruit, classId, "prop");
            Audio::getInstance()->playEffect(Sound::kSprint);
            // The state comes before the speed. Entering it sets the per-frame speed to 0, and
            // setCurSpeed then raises both speeds to 16. The first leg has been planned by then
            // with the old speed, so it rises 300 points from base 8, and the later ones 600.
            hero_->setState(HeroState::kCircleRound);
            hero_->setCurSpeed(16);
            setPropTime(PropId::kSprint);
            addMoney(10);
            break;
        default:
            traceContact(NodeTag::kFruit, classId, "coins");
            addMoney(2);
            break;
    }
}

void GameRun::BarrierCollision(eng::Node* node) {
    auto* barrier = dynamic_cast<ObjBarrier*>(node);
    if (!barrier || !hero_) return;
    int classId = barrier->getClassId();
    if (hero_->getState() == HeroState::kDie) {
        traceContact(NodeTag::kBarrier, classId, "ignored");
        return;
    }
    // Unlike pickups, obstacles also count while the hero is on a wall. The fire prop gives no
    // protection here, and the obstacle that kills the hero is left standing.
    if (judgePropSkillTime(PropId::kSprint)) {
        traceContact(NodeTag::kBarrier, classId, "smashed");
        barrier->setState(CourseObjState::kDestroyed);
    } else if (judgePropSkillTime(PropId::kShield)) {
        traceContact(NodeTag::kBarrier, classId, "shield");
        useShield();
        barrier->setState(CourseObjState::kDestroyed);
    } else if (hero_->getIsWuDi()) {
        traceContact(NodeTag::kBarrier, classId, "invincible");
        barrier->setState(CourseObjState::kDestroyed);
    } else {
        traceContact(NodeTag::kBarrier, classId, "death");
        hero_->setState(HeroState::kDie);
        showFailView();
    }
}

void GameRun::useShield() {
    // The shield takes one blow and is gone.
    setPropTimeZero(PropId::kShield);
    traceProp(PropId::kShield, "cleared");
    // A timer set to zero by hand does not expire in RefreshPropTime, so the overlay has to be
    // hidden here.
    hero_->setIsSkill1Show(false);
}

void GameRun::showFailView() {
    // The race is over: the ghost does not climb on behind the failure panel.
    if (ghost_) ghost_->leave();
    if (onFailed_) onFailed_();
}

// ---- props

void GameRun::setPropTime(int id) {
    // The time is set to the full duration, not added to what is left, so a second pickup of a
    // kind only renews it. The id is used as an index unchecked and must be one from PropId.
    propTime_[id] = GlobalsData::_MaxPropTime[id];
    traceProp(id, "start");
    if (onPropStarted_) onPropStarted_(id);
    if (id == PropId::kFrozen) {
        // Frozen and sprint exclude each other, and the later one wins. The speed is not restored
        // in either branch, because the pickup that called has already set its own: 4 for frozen,
        // 16 for sprint.
        if (judgePropSkillTime(PropId::kSprint)) {
            propTime_[PropId::kSprint] = 0;
            traceProp(PropId::kSprint, "cleared");
            if (hero_) hero_->setCircleRoundEnded();
        }
    } else if (id == PropId::kSprint) {
        if (judgePropSkillTime(PropId::kFrozen)) {
            propTime_[PropId::kFrozen] = 0;
            traceProp(PropId::kFrozen, "cleared");
            // Frozen is over, so its effect goes too.
            showPropFrozenTx(false);
        }
    }
}

// Ages one timer and returns true only on the step in which it runs out. With 0.01 s left and a
// step of 0.016 s it is set to 0 and reported; from then on the first test returns false.
bool GameRun::judgePropTime(int id, float dt) {
    if (propTime_[id] <= 0) return false;
    propTime_[id] -= dt;
    if (propTime_[id] > 0) return false;
    propTime_[id] = 0;
    return true;
}

// Undoes each prop as it expires. Props cleared early do not come through here, so whoever clears
// one has to undo its effect.
void GameRun::RefreshPropTime(float dt) {
    for (int id = 0; id < PropId::kCount; ++id) {
        if (!judgePropTime(id, dt)) continue;
        traceProp(id, "expire");
        switch (id) {
            case PropId::kDouble:
                showPropDoubleTx(false);
                break;
            case PropId::kFrozen:
                showPropFrozenTx(false);
                if (hero_) hero_->setCurSpeed(8);
                break;
            case PropId::kSprint:
                if (hero_) {
                    // Back to 8 before the zigzag ends, so that the closing jump rises 300 points
                    // and not the 600 of sprint speed.
                    hero_->setCurSpeed(8);
                    hero_->setCircleRoundEnded();
                }
                break;
            case PropId::kFire:
                if (hero_) hero_->setIsSkill0Show(false);
                break;
            case PropId::kShield:
                if (hero_) hero_->setIsSkill1Show(false);
                break;
            default:
                break;
        }
    }
}

void GameRun::setPropTimeZero(int id) {
    propTime_[id] = 0;
}

// Only switches the fire overlay on; RefreshPropTime hides it again when the prop expires.
void GameRun::castSkill0() {
    setPropTime(PropId::kFire);
    if (hero_) hero_->setIsSkill0Show(true);
}

void GameRun::castSkill1() {
    setPropTime(PropId::kShield);
    if (hero_) hero_->setIsSkill1Show(true);
}

// ---- money and combo

void GameRun::addMoney(int amount) {
    // The combo is counted first and may pay a bonus through a nested addMoney. With the combo at
    // 9, a pickup of 2 makes it 10, the bonus of 10 makes it 11, and 12 coins are gained in all,
    // or 24 while double is running. The nesting ends there, as 11 is no multiple of ten.
    addCombo(1, true);
    if (judgePropSkillTime(PropId::kDouble)) amount *= 2;
    curMoneyNum_ += amount;
}

// A hit adds n and opens a new window of one second for the next; without a hit n is ignored and
// the combo falls back to 0. setCombo runs in both cases, and once more inside the nested bonus.
void GameRun::addCombo(int n, bool hit) {
    if (hit) {
        comboCount_ += n;
        comboTime_ = 1.0f;
        if (comboCount_ % 10 == 0) {
            Audio::getInstance()->playEffect(Sound::kCombo);
            releaseComboEffe(comboCount_);
            addMoney(10);
        }
    } else {
        comboCount_ = 0;
        comboTime_ = 0;
    }
    setCombo();
}

// An idle combo has no time left and returns at once, so the reset happens only once for each
// lapse.
void GameRun::addComboTime(float dt) {
    if (comboTime_ <= 0) return;
    comboTime_ -= dt;
    if (comboTime_ <= 0) addCombo(0, false);
}

void GameRun::judgeNewDate() {
    int best = GameData::getInstance()->getLengthRank(0);
    // Without a ranked distance there is no record to break. The strict comparison agrees with
    // markHeight, and the flag keeps the sound, the effect and the pulse to one time in a run.
    if (best > 0 && !newRecordShown_ && getPathHeight() > best) {
        Audio::getInstance()->playEffect(Sound::kNewRecord);
        newRecordShown_ = true;
        showPropNewScoreTx(true);
        passBestMark();
    }
}

// ---- effects

eng::Armature* GameRun::effect(eng::Armature*& slot, int index) {
    // The slot is the caller's member, taken by reference: the first call fills it and later calls
    // reuse the same armature. The position set here ignores the scroll; doTxPos corrects it on
    // the next running frame.
    if (!slot) {
        slot = eng::Armature::create(game_assets::kRunArmatures[game_assets::kEffectsArmature].armature);
        if (!slot) return nullptr;
        slot->setPosition(visibleSize_.width / 2, visibleSize_.height / 2);
        slot->getAnimation()->playWithIndex(index);
        // Not drawn, still played: its end still starts the run.
        if (!effectsShown_) slot->setOpacity(0);
        addChild(slot, 2);
    }
    return slot;
}

// The trace event is emitted even if the armature could not be created. The callback keeps `name`
// as a bare pointer, so it must outlive the effect, as the string literals passed here do.
void GameRun::showTx(eng::Armature*& slot, int index, const char* name, bool show, bool hidesAtEnd) {
    eng::Armature* tx = effect(slot, index);
    traceEffect(name, show);
    if (!tx) return;
    tx->setVisible(show);
    if (!show) return;
    tx->getAnimation()->playWithIndex(index);
    // Effects tied to a prop stay up until the prop ends and hides them; the others take
    // themselves away below.
    if (!hidesAtEnd) return;
    tx->getAnimation()->setMovementEventCallFunc([this, name](eng::Armature* armature,
                                                              eng::ArmatureAnimation::MovementEventType type,
                                                              const std::string&) {
        using Type = eng::ArmatureAnimation::MovementEventType;
        // The end of one round of a looping movement counts too, so the effect is hidden after a
        // single pass either way.
        if (type != Type::Complete && type != Type::LoopComplete) return;
        armature->setVisible(false);
        traceEffect(name, false);
    });
}

void GameRun::showPropDoubleTx(bool show) {
    showTx(doubleTx_, kDoubleTx, "double", show, false);
}

void GameRun::showPropFrozenTx(bool show) {
    showTx(frozenTx_, kFrozenTx, "frozen", show, false);
}

void GameRun::showPropNewScoreTx(bool show) {
    showTx(newScoreTx_, kNewScoreTx, "newrecord", show, true);
}

// Does not go through showTx because the end of this effect does more than hide it: it also brings
// up the banner of level 1.
void GameRun::showGameStartTx(float) {
    eng::Armature* tx = effect(startTx_, kStartTx);
    traceEffect("start", true);
    if (!tx) {
        // Without the effect the run still gets its level banner.
        showLevel(1);
        return;
    }
    tx->setVisible(true);
    tx->getAnimation()->playWithIndex(kStartTx);
    tx->getAnimation()->setMovementEventCallFunc(
        [this](eng::Armature* armature, eng::ArmatureAnimation::MovementEventType type, const std::string&) {
            if (type != eng::ArmatureAnimation::MovementEventType::Complete) return;
            armature->setVisible(false);
            traceEffect("start", false);
            started_ = true;
            showLevel(1);
        });
}

// The effects are children of the layer, which update has moved down by the eye height; adding the
// same height keeps them at the middle of the screen. Effects not created yet are null and
// skipped.
void GameRun::doTxPos(float eyeHeight) {
    for (eng::Armature* tx : {doubleTx_, frozenTx_, newScoreTx_, startTx_})
        if (tx) tx->setPositionY(visibleSize_.height / 2 + eyeHeight);
}

// The banner is added to the parent, not to this layer, so it does not scroll with the climb.
void GameRun::releaseComboEffe(int count) {
    traceEffect("combo", true);
    auto* sprite = eng::Sprite::create(game_assets::kComboBanner);
    if (!sprite || !getParent()) return;
    const eng::Size& size = sprite->getContentSize();
    float labelWidth = 0;
    if (auto* label = NodeTool::createLabelAtlas(count, {0, 0}, 0)) {
        label->setAnchorPoint({0, 0.5f});
        label->setPosition(size.width, size.height / 2);
        labelWidth = label->getContentSize().width;
        sprite->addChild(label);
    }
    sprite->setScale(0.5f);
    // The digits hang on the banner's right edge, so the banner moves left by half their width to
    // centre the pair. With a banner 200 wide and digits 60 wide, its centre lies 30 left of the
    // middle and both together reach 130 to each side at full scale.
    sprite->setPosition(visibleSize_.width / 2 - labelWidth / 2, visibleSize_.height / 2 + 30);
    // Grows for 0.2 s, then rises and fades for 0.5 s and removes itself, so no pointer to it
    // needs to be kept.
    sprite->runAction(eng::Sequence::create(
        {eng::ScaleTo::create(0.2f, 1.0f),
         eng::Spawn::create({eng::MoveBy::create(0.5f, {0, 30}), eng::FadeOut::create(0.5f)}),
         eng::RemoveSelf::create()}));
    getParent()->addChild(sprite, 4, NodeTag::kBanner);
    sprite->setVisible(effectsShown_);
    // A banner that appears while banners are held has to be hidden and paused like the ones
    // already there.
    if (bannersHeld_) holdBanners(true);
}

// Called at the start of the run and by the course when a level is reached. The trace events go
// out before the banner is made, so they appear even if it cannot be shown.
void GameRun::showLevel(int level) {
    if (tracing()) eng::Trace::get().emit("level", {{"level", level}});
    traceEffect("level", true);
    auto* sprite = eng::Sprite::create(game_assets::kLevelBanner);
    if (!sprite || !getParent()) return;
    const eng::Size& size = sprite->getContentSize();
    float w = 0;
    if (auto* label = NodeTool::createLabelAtlas(level, {0, 0}, 1)) {
        label->setAnchorPoint({0, 0.5f});
        label->setPosition(size.width, size.height / 2);
        w = label->getContentSize().width;
        sprite->addChild(label);
    }
    // The banner and its digits are drawn at the size they are shown: unscaled, as scaling would
    // blur them under the nearest-texel sampling.
    float y = visibleSize_.height - 200;
    getParent()->addChild(sprite, 4, NodeTag::kBanner);
    sprite->setVisible(effectsShown_);
    // Each x is shifted left by half the digits' width except the last, which lies beyond the
    // right edge by that much.
    NodeTool::moveFormLeftToRight(sprite, {-w / 2, y}, 0.2f, {visibleSize_.width / 2 - w / 2, y}, 1.0f,
                                  {visibleSize_.width + w / 2, y}, 0.2f);
    if (bannersHeld_) holdBanners(true);
}

// The flag is stored even without a parent, so banners created later still obey it.
void GameRun::holdBanners(bool hold) {
    bannersHeld_ = hold;
    eng::Node* scene = getParent();
    if (!scene) return;
    for (eng::Node* child : scene->getChildren()) {
        if (child->getTag() != NodeTag::kBanner) continue;
        // Releasing does not simply show the banners: with effects switched off they stay hidden,
        // but their actions go on.
        child->setVisible(!hold && effectsShown_);
        if (hold)
            child->pause();
        else
            child->resume();
    }
}

// ---- trace

void GameRun::traceFrame() const {
    // Stays null in the event when there is no hero.
    eng::Trace::Json hero = nullptr;
    if (hero_) {
        hero = {{"state", hero_->getState()},       {"x", hero_->getPositionX()},
                {"y", hero_->getPositionY()},       {"speed", hero_->getSpeed()},
                {"curSpeed", hero_->getCurSpeed()}, {"limitCount", hero_->getLimitCount()},
                {"wuDi", hero_->getIsWuDi()},       {"wuDiTime", hero_->getWuDiTime()},
                {"visible", hero_->isVisible()}};
    }
    eng::Trace::get().emit("run", {{"hero", hero},
                                   {"distance", pathHeight_},
                                   {"coins", curMoneyNum_},
                                   {"props", propTime_},
                                   {"combo", {{"count", comboCount_}, {"time", comboTime_}}},
                                   {"curLevel", GlobalsData::_curLevel},
                                   {"started", started_}});
}

void GameRun::traceProp(int id, const char* action) const {
    if (tracing()) eng::Trace::get().emit("prop", {{"id", id}, {"action", action}});
}

void GameRun::traceEffect(const char* name, bool show) const {
    if (tracing()) eng::Trace::get().emit("effect", {{"name", name}, {"show", show}});
}

void GameRun::traceContact(int tag, int classId, const char* outcome) const {
    if (tracing())
        eng::Trace::get().emit("contact", {{"tag", tag}, {"class", classId}, {"outcome", outcome}});
}
