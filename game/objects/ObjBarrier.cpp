#include "game/objects/ObjBarrier.h"

#include "engine/armature/Armature.h"
#include "engine/physics/PhysicsBody.h"
#include "game/app/GameAssets.h"
#include "game/toolkit/Audio.h"

namespace {

constexpr int kEffectSmash = 6;

}  // namespace

ObjBarrier* ObjBarrier::create(int classId) {
    return eng::createWith<ObjBarrier>(classId);
}

std::string ObjBarrier::imageName(int classId) {
    if (classId == 0 || classId == 1) return game_assets::kObstacleImages[0];
    if (classId == 2 || classId == 3) return game_assets::kObstacleImages[1];
    return game_assets::kObstacleImages[2];
}

bool ObjBarrier::init(int c) {
    if (!Sprite::init()) return false;
    classId = c;
    // A missing image is reported by the sprite; the obstacle then has no size and no body.
    initWithFile(imageName(c));
    animation = eng::Armature::create("zhudang");
    if (animation) {
        animation->getAnimation()->setMovementEventCallFunc(
            [this](eng::Armature* a, eng::MovementEventType type, const std::string& id) {
                onMovementEvent(a, type, id);
            });
        const eng::Size size = getContentSize();
        animation->setPosition(size.width / 2, size.height / 2);
        addChild(animation);
    }
    setState(0);
    setPhysicsShape();
    return true;
}

void ObjBarrier::setState(int s) {
    if (s == 0) doTypeCommon();
    if (s == 1) doTypeDie();
    state = s;
}

void ObjBarrier::doTypeCommon() {
    if (animation) animation->getAnimation()->playWithIndex(2 * classId);
}

void ObjBarrier::doTypeDie() {
    Audio::getInstance()->playEffect(kEffectSmash);
    // Dropped, not only taken out of the world: a body would join again when the scene resumes
    // after a pause panel.
    removeComponent(eng::PhysicsBody::kComponentName);
    if (animation) animation->getAnimation()->playWithIndex(2 * classId + 1);
}

void ObjBarrier::setPhysicsShape() {
    eng::PhysicsBody* body = eng::PhysicsBody::createBox(getContentSize(), {0, 0.5f, 0.5f});
    if (!body) return;
    body->setDynamic(false);
    body->setCategoryBitmask(1);
    body->setCollisionBitmask(0);
    body->setContactTestBitmask(1);
    addComponent(body);
}

void ObjBarrier::onMovementEvent(eng::Armature*, eng::MovementEventType type, const std::string&) {
    if (type == eng::MovementEventType::Complete && state == 1) setVisible(false);
}
