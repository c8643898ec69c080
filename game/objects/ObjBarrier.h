// An obstacle on the course: a sprite with its class's image ("zhudang/zd01.png" for classes 0-1,
// "zd23" for 2-3, "zd45" for the rest) carrying the shared armature "zhudang" (idle movement 2c,
// smashed movement 2c + 1) and a static box body of the image's size that only reports contacts.
// Idle (0) until destroyed (1): it plays the smash sound, leaves the physics world, plays its
// smashed movement and hides itself when that movement completes.
#pragma once

#include <string>

#include "engine/armature/ArmatureAnimation.h"
#include "engine/scene/Sprite.h"

namespace eng {
class Armature;
}

class ObjBarrier : public eng::Sprite {
public:
    static ObjBarrier* create(int classId);
    // The class initialiser; false only if the sprite's own initialisation fails.
    virtual bool init(int classId);
    virtual int getClassId() const { return classId; }
    virtual void setClassId(int v) { classId = v; }

    int getState() const { return state; }
    // 0 → doTypeCommon, 1 → doTypeDie; other values are only stored.
    void setState(int s);
    void doTypeCommon();
    void doTypeDie();
    void setPhysicsShape();

    eng::Armature* getArmature() const { return animation; }
    // The sprite image of a class.
    static std::string imageName(int classId);

    ObjBarrier() = default;

private:
    using eng::Sprite::init;
    void onMovementEvent(eng::Armature* armature, eng::MovementEventType type, const std::string& id);

    int state = 0;
    eng::Armature* animation = nullptr;  // child
    int classId = 0;
};
