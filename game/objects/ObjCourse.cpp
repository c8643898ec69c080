/*
 * Gives course objects their two-step life: attachArmature hooks the movement events, setState
 * runs the entry action for idle or destroyed, and the end of the burst movement hides the sprite.
 * Subclasses supply the movement and sound numbers.
 */
#include "game/objects/ObjCourse.h"

#include "engine/armature/Armature.h"
#include "engine/physics/PhysicsBody.h"
#include "game/objects/ObjIds.h"
#include "game/toolkit/Audio.h"

void ObjCourse::attachArmature(const std::string& name, eng::Vec2 position) {
    animation = eng::Armature::create(name);
    if (!animation) return;
    animation->getAnimation()->setMovementEventCallFunc(
        [this](eng::Armature*, eng::MovementEventType type, const std::string&) { onMovementEvent(type); });
    animation->setPosition(position);
    addChild(animation);
}

void ObjCourse::setState(int s) {
    // The entry action runs before the new state is stored.
    if (s == CourseObjState::kIdle) doTypeCommon();
    if (s == CourseObjState::kDestroyed) doTypeDie();
    state = s;
}

void ObjCourse::doTypeCommon() {
    if (animation) animation->getAnimation()->playWithIndex(idleMovement());
}

void ObjCourse::doTypeDie() {
    Audio::getInstance()->playEffect(burstSound());
    // Dropped, not only taken out of the world: a body would join again when the scene resumes
    // after a pause panel.
    removeComponent(eng::PhysicsBody::kComponentName);
    if (animation) animation->getAnimation()->playWithIndex(burstMovement());
}

void ObjCourse::onMovementEvent(eng::MovementEventType type) {
    // The idle movement can complete too, so the state check keeps a live object visible.
    if (type == eng::MovementEventType::Complete && state == CourseObjState::kDestroyed) setVisible(false);
}
