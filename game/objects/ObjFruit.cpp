#include "game/objects/ObjFruit.h"

#include "engine/armature/Armature.h"
#include "engine/physics/PhysicsBody.h"
#include "game/toolkit/Audio.h"

namespace {

constexpr int kMoveIdle = 0;
constexpr int kMoveCollected = 1;
constexpr int kEffectFruit = 5;
constexpr int kHarmfulClass = 0;

}  // namespace

ObjFruit* ObjFruit::create(int classId) {
    return eng::createWith<ObjFruit>(classId);
}

std::string ObjFruit::armatureName(int classId) {
    if (classId < 0 || classId > 6) classId = 4;
    return "dj" + std::to_string(classId);
}

bool ObjFruit::init(int c) {
    if (!Sprite::init()) return false;
    classId = c;
    animation = eng::Armature::create(armatureName(c));
    if (animation) {
        animation->getAnimation()->playWithIndex(kMoveIdle);
        animation->getAnimation()->setMovementEventCallFunc(
            [this](eng::Armature* a, eng::MovementEventType type, const std::string& id) {
                onMovementEvent(a, type, id);
            });
        animation->setPosition(0, 0);
        addChild(animation);
    }
    setState(0);
    setPhysicsShape();
    return true;
}

void ObjFruit::setState(int s) {
    if (s == 0) doTypeCommon();
    if (s == 1) doTypeDie();
    state = s;
}

void ObjFruit::doTypeCommon() {
    if (animation) animation->getAnimation()->playWithIndex(kMoveIdle);
}

void ObjFruit::doTypeDie() {
    Audio::getInstance()->playEffect(kEffectFruit);
    // Dropped, not only taken out of the world: a body would join again when the scene resumes
    // after a pause panel.
    removeComponent(eng::PhysicsBody::kComponentName);
    if (animation) animation->getAnimation()->playWithIndex(kMoveCollected);
}

void ObjFruit::setPhysicsShape() {
    // The harmful pickup has the small box.
    const float side = classId == kHarmfulClass ? 20.0f : 50.0f;
    eng::PhysicsBody* body = eng::PhysicsBody::createBox({side, side}, {0, 0.5f, 0.5f});
    if (!body) return;
    body->setCategoryBitmask(1);
    body->setCollisionBitmask(0);
    body->setContactTestBitmask(1);
    addComponent(body);
}

void ObjFruit::onMovementEvent(eng::Armature*, eng::MovementEventType type, const std::string&) {
    if (type == eng::MovementEventType::Complete && state == 1) setVisible(false);
}
