/*
 * Drives the hero as a state machine: setState runs the new state's entry method, which sets
 * sound, movement, speed and actions, and stores the id afterwards. On a wall the height grows by
 * speed in update; in a jump or zigzag leg a move action carries the hero, and the callback at its
 * end enters the next state or starts the next leg. curSpeed is the lasting base speed: landings
 * copy it into speed, and it decides how high a jump rises. Touches, timers and contacts can break
 * into a move, so states that begin one first stop the running actions.
 */
#include "game/objects/ObjHero.h"

#include "engine/actions/Action.h"
#include "engine/armature/Armature.h"
#include "engine/armature/Bone.h"
#include "engine/base/Clock.h"
#include "engine/base/Trace.h"
#include "engine/director/Director.h"
#include "engine/physics/PhysicsBody.h"
#include "game/app/GameAssets.h"
#include "game/objects/BodyDef.h"
#include "game/objects/ObjIds.h"
#include "game/toolkit/Audio.h"

namespace {

// Movements of the "renzhe" armature.
constexpr int kMoveWall = 0;
constexpr int kMoveJump = 1;
constexpr int kMoveDie = 2;
constexpr int kMoveCircle = 3;

constexpr float kJumpTime = 0.5f;
constexpr float kLegTime = 1.0f;
constexpr float kDieTime = 1.0f;
constexpr float kDieDrop = 400;
constexpr float kRadius = 25;
constexpr float kCircleRadius = 70;
constexpr float kWuDiPeriod = 3.0f;
constexpr float kBlinkPhase = 0.2f;

constexpr int kEffectDie = game_assets::Sound::kDie;
constexpr int kEffectJump = game_assets::Sound::kJump;
constexpr int kEffectLand = game_assets::Sound::kLand;

// A jump or a circle-round leg rises 300 points at the base speed 8, in proportion otherwise.
float rise(float curSpeed) {
    // Speed 4 gives 150 points, 8 gives 300 and 16 gives 600.
    return curSpeed * 300 / 8;
}

// One of three variants, drawn from the generator re-seeded with the time in whole seconds (or the
// host's seed and the seconds of play).
int variant() {
    // Because every call seeds again, two sounds asked for within the same second get the same
    // variant.
    eng::sys::srand48(eng::sys::randomSeed());
    return static_cast<int>(eng::sys::lrand48() % game_assets::Sound::kVariants);
}

}  // namespace

ObjHero* ObjHero::create() {
    return eng::createWith<ObjHero>();
}

bool ObjHero::init() {
    if (!Sprite::init()) return false;
    // The armature must exist before setState below, which plays a movement and applies the
    // overlays. Without one the hero still works, as playMovement and showOverlay return on null,
    // but no movement end ever reaches onMovementEvent.
    animation = eng::Armature::create(game_assets::kRunArmatures[game_assets::kHeroArmature].armature);
    if (animation) {
        animation->getAnimation()->playWithIndex(kMoveWall);
        animation->getAnimation()->setMovementEventCallFunc(
            [this](eng::Armature* a, eng::MovementEventType type, const std::string& id) {
                onMovementEvent(a, type, id);
            });
        animation->setPosition(0, 0);
        addChild(animation);
    }
    setScale(0.5f);
    // Entering the wall state here also plays a landing sound and sets x to 50; y is left to the
    // owner.
    setState(HeroState::kLeft);
    setPhysics();
    return true;
}

// ---- states

void ObjHero::setState(int id) {
    switch (id) {
        case HeroState::kLeft:
            doTypeLeft();
            break;
        case HeroState::kRight:
            doTypeRight();
            break;
        case HeroState::kToRight:
            doTypeLeftToRight();
            break;
        case HeroState::kToLeft:
            doTypeRightToLeft();
            break;
        case HeroState::kDie:
            doTypeDie();
            break;
        case HeroState::kCircleRound:
            doTypeCircleRound();
            break;
        default:
            break;
    }
    // Stored after the entry method because doTypeCircleRound reads the state being left. An entry
    // method must therefore not expect its own id in `state`.
    state = id;
    setSkillShow0();
    setSkillShow1();
    traceState();
}

// Clearing limitCount makes the next two touches count again. speed takes up curSpeed here because
// the base may have changed during the jump, when setCurSpeed leaves speed alone.
void ObjHero::doTypeLeft() {
    playEffectLand();
    limitCount = 0;
    speed = curSpeed;
    playMovement(kMoveWall, 1);
    setPositionX(LEFT_VEC2.x);
}

void ObjHero::doTypeRight() {
    playEffectLand();
    limitCount = 0;
    speed = curSpeed;
    playMovement(kMoveWall, -1);
    setPositionX(RIGHTR_VEC2.x);
}

// speed is zeroed so that update adds no height while the move runs. Stopping the actions drops an
// unfinished jump together with its landing callback; otherwise a hero turned back in mid-air
// would still enter the state of the wall it no longer heads for. The rise counts from the present
// height: at base speed 8, a jump turned back at y 1150 lands at y 1450.
void ObjHero::doTypeLeftToRight() {
    playEffectJump();
    ++limitCount;
    speed = 0;
    playMovement(kMoveJump, -1);
    stopAllActions();
    moveThen(kJumpTime, {RIGHTR_VEC2.x, getPositionY() + rise(curSpeed)},
             [](ObjHero* h) { h->setState(HeroState::kRight); });
}

void ObjHero::doTypeRightToLeft() {
    playEffectJump();
    ++limitCount;
    speed = 0;
    playMovement(kMoveJump, 1);
    stopAllActions();
    moveThen(kJumpTime, {LEFT_VEC2.x, getPositionY() + rise(curSpeed)},
             [](ObjHero* h) { h->setState(HeroState::kLeft); });
}

void ObjHero::doTypeDie() {
    Audio::getInstance()->playEffect(kEffectDie);
    limitCount = 0;
    speed = 0;
    // Dropped, not only taken out of the world: a body would join again when the scene resumes
    // after a pause panel.
    removeComponent(eng::PhysicsBody::kComponentName);
    playMovement(kMoveDie, 1);
    stopAllActions();
    // Relative, so the hero drops 400 points from wherever it died and keeps its x.
    runAction(eng::MoveBy::create(kDieTime, {0, -kDieDrop}));
}

void ObjHero::doTypeCircleRound() {
    speed = 0;
    setShape(kCircleRadius);
    playMovement(kMoveCircle, 1);
    stopAllActions();
    // `state` still holds the old state here.
    if (state == HeroState::kToRight || circleDir == 0) {
        moveCircleRound2();
    } else {
        moveCircleRound();
    }
}

// Each leg's callback starts the other leg, so the zigzag runs until the hero's actions are
// stopped. The rise is worked out per leg, so a changed curSpeed counts from the next leg on.
void ObjHero::moveCircleRound() {
    circleDir = 1;
    moveThen(kLegTime, {LEFT_VEC2.x, getPositionY() + rise(curSpeed)},
             [](ObjHero* h) { h->moveCircleRound2(); });
}

void ObjHero::moveCircleRound2() {
    circleDir = 0;
    moveThen(kLegTime, {RIGHTR_VEC2.x, getPositionY() + rise(curSpeed)},
             [](ObjHero* h) { h->moveCircleRound(); });
}

// Callers set curSpeed before this, since the closing jump rises by it: 300 points at 8, 150 at 4.
// The zigzag does not clear limitCount, so when it was entered with 1 this jump raises it to 2 and
// touches do nothing until the landing.
void ObjHero::setCircleRoundEnded() {
    stopAllActions();
    if (getPositionX() > eng::Director::get().getVisibleSize().width / 2) {
        setState(HeroState::kToRight);
    } else {
        setState(HeroState::kToLeft);
    }
    setShape(kRadius);
    setWuDi();
}

void ObjHero::moveThen(float t, eng::Vec2 target, void (*then)(ObjHero*)) {
    runAction(eng::Sequence::create(
        {eng::MoveTo::create(t, target), eng::CallFunc::create([this, then] { then(this); })}));
}

// The mirroring is put on the armature, which leaves the hero's own scale of 0.5 untouched.
void ObjHero::playMovement(int index, float scaleX) {
    if (!animation) return;
    animation->getAnimation()->playWithIndex(index);
    animation->setScaleX(scaleX);
}

void ObjHero::traceState() const {
    eng::Trace& trace = eng::Trace::get();
    if (!trace.enabled()) return;
    trace.emit("hero", {{"state", state}, {"x", getPositionX()}, {"y", getPositionY()}});
}

// ---- speed, climb and touches

void ObjHero::setCurSpeed(float v) {
    curSpeed = v;
    // In a jump speed has to stay 0, so the new base waits in curSpeed until the landing copies
    // it.
    if (state != HeroState::kToRight && state != HeroState::kToLeft) speed = v;
}

float ObjHero::getEyeY() const {
    return getPositionY() - ObjHero::kEyeOffset;
}

void ObjHero::update(float dt) {
    setPositionY(getPositionY() + speed);
    wuDi(dt);
}

// From a wall the first touch brings limitCount to 1 and a second in mid-air to 2; later ones are
// ignored until a landing clears it. In the circle-round and dead states a touch changes nothing.
bool ObjHero::onTouchBegan(eng::Touch*, eng::Event*) {
    if (limitCount > 1) return true;
    switch (state) {
        case HeroState::kLeft:
        case HeroState::kToLeft:
            setState(HeroState::kToRight);
            break;
        case HeroState::kRight:
        case HeroState::kToRight:
            setState(HeroState::kToLeft);
            break;
        default:
            break;
    }
    return true;
}

void ObjHero::playEffectJump() {
    Audio::getInstance()->playEffect(kEffectJump + variant());
}

void ObjHero::playEffectLand() {
    Audio::getInstance()->playEffect(kEffectLand + variant());
}

// ---- physics body

void ObjHero::setPhysics() {
    setPhysicsShape(kRadius);
}

void ObjHero::setShape(float radius) {
    setPhysicsShape(radius);
}

void ObjHero::setPhysicsShape(float radius) {
    // Moved by the run, not by the world: no gravity, no turning; it pushes what is in category 1.
    BodyDef def = BodyDef::circle(radius);
    def.rotation = false;
    def.gravity = false;
    def.group = -1;
    def.collision = 1;
    // If no body could be created, the previous one stays in place with its old radius.
    if (eng::PhysicsBody* body = def.create()) addComponent(body);  // replaces the previous body
}

// ---- skill overlays

void ObjHero::setIsSkill0Show(bool v) {
    isSkill0Show = v;
    setSkillShow0();
}

void ObjHero::setIsSkill1Show(bool v) {
    isSkill1Show = v;
    setSkillShow1();
}

void ObjHero::setSkillShow0() {
    applyBoneShow(game_assets::kHeroOverlayBones[0], isSkill0Show);
}

void ObjHero::setSkillShow1() {
    applyBoneShow(game_assets::kHeroOverlayBones[1], isSkill1Show);
    applyBoneShow(game_assets::kHeroOverlayBones[2], isSkill1Show);
}

void ObjHero::showOverlay(eng::Armature* armature, const std::string& bone, bool show) {
    if (!armature) return;
    const eng::AnimationData* data = armature->getAnimation()->getAnimationData();
    if (!data || data->movementNames().empty()) return;
    // Only bones the first movement animates are overlays, whichever movement plays now.
    const eng::MovementData* first = data->getMovement(data->movementNames().front());
    if (!first) return;
    const eng::MovementBoneData* track = first->getMovementBoneData(bone);
    if (!track || track->frames().empty()) return;
    eng::Bone* b = armature->getBone(bone);
    if (!b) return;
    if (eng::Node* display = b->getDisplayRenderNode()) display->setVisible(show);
}

// ---- invincibility

void ObjHero::setWuDi() {
    // Starts a full period afresh: with 1 s left the time becomes 3 s, not 4 s.
    wuDiTime = kWuDiPeriod;
    isWuDi = true;
}

// A positive wuDiTime alone is enough to make the hero invincible, because the flag is set again
// on each step while time is left.
void ObjHero::wuDi(float dt) {
    if (wuDiTime > 0) {
        setBlinks(wuDiTime);
        isWuDi = true;
        wuDiTime -= dt;
        if (wuDiTime <= 0) {
            isWuDi = false;
            wuDiTime = 0;
            // The last phase, with less than 0.2 s left, is a hidden one, so the hero has to be
            // shown explicitly.
            runAction(eng::Show::create());
        }
    } else if (!isVisible()) {
        // Brings back a hero left hidden with no time remaining, for example when the time was set
        // to 0 during a hidden phase.
        setVisible(true);
    }
}

void ObjHero::setBlinks(float t) {
    // The phase number counts down with the time left: 2.9 s gives 14, even, so hidden; 2.7 s
    // gives 13, odd, so shown.
    const int k = static_cast<int>(t / kBlinkPhase);
    if (k % 2 != 0) {
        runAction(eng::Show::create());
    } else {
        runAction(eng::Hide::create());
    }
}

// ---- death end

void ObjHero::onMovementEvent(eng::Armature*, eng::MovementEventType type, const std::string&) {
    // Other movements report their end here too; the state check lets only the death movement
    // through.
    if (type != eng::MovementEventType::Complete || state != HeroState::kDie) return;
    if (onDied_) onDied_();
}
