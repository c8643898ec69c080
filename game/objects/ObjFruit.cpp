/*
 * Builds a pickup whose class id picks both its armature and the size of its body.
 */
#include "game/objects/ObjFruit.h"

#include "engine/physics/PhysicsBody.h"
#include "game/app/GameAssets.h"
#include "game/objects/BodyDef.h"
#include "game/objects/ObjIds.h"

namespace {

constexpr int kHarmfulClass = PickupClass::kHarmful;

}  // namespace

ObjFruit* ObjFruit::create(int classId) {
    return eng::createWith<ObjFruit>(classId);
}

std::string ObjFruit::armatureName(int classId) {
    // Only this local copy changes: class 9 gets the armature of 4, while the sprite's classId
    // stays 9.
    if (classId < 0 || classId >= game_assets::kPickupClasses) classId = 4;
    return game_assets::kRunArmatures[game_assets::kFirstPickupArmature + classId].armature;
}

bool ObjFruit::init(int c) {
    if (!Sprite::init()) return false;
    // Must precede setPhysicsShape, which reads it to choose the box side.
    classId = c;
    attachArmature(armatureName(c), {0, 0});
    setState(CourseObjState::kIdle);
    setPhysicsShape();
    return true;
}

void ObjFruit::setPhysicsShape() {
    // The harmful pickup has the small box.
    const float side = classId == kHarmfulClass ? 20.0f : 50.0f;
    if (eng::PhysicsBody* body = BodyDef::boxOf({side, side}).create()) addComponent(body);
}
