/*
 * Builds an obstacle from its class id, image first, because the image's size both centres the
 * armature and shapes the body.
 */
#include "game/objects/ObjBarrier.h"

#include "engine/physics/PhysicsBody.h"
#include "game/app/GameAssets.h"
#include "game/objects/BodyDef.h"
#include "game/objects/ObjIds.h"

ObjBarrier* ObjBarrier::create(int classId) {
    return eng::createWith<ObjBarrier>(classId);
}

std::string ObjBarrier::imageName(int classId) {
    // Classes share images in pairs; anything outside 0 to 3, negatives included, takes the third.
    if (classId == 0 || classId == 1) return game_assets::kObstacleImages[0];
    if (classId == 2 || classId == 3) return game_assets::kObstacleImages[1];
    return game_assets::kObstacleImages[2];
}

bool ObjBarrier::init(int c) {
    if (!Sprite::init()) return false;
    // Stored before the state is set, since idleMovement and burstMovement compute from it: class
    // 3 gives 6 and 7.
    classId = c;
    // A missing image is reported by the sprite; the obstacle then has no size and no body.
    initWithFile(imageName(c));
    const eng::Size size = getContentSize();
    attachArmature(game_assets::kRunArmatures[game_assets::kObstacleArmature].armature,
                   {size.width / 2, size.height / 2});
    setState(CourseObjState::kIdle);
    setPhysicsShape();
    return true;
}

void ObjBarrier::setPhysicsShape() {
    BodyDef def = BodyDef::boxOf(getContentSize());
    def.dynamic = false;
    if (eng::PhysicsBody* body = def.create()) addComponent(body);
}
