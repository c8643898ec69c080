// A pickup on the course (fruit or prop item): a sprite without an image carrying the armature
// "dj<class>" (classes 0..6, any other class looks like 4) and a box body that only reports
// contacts (20 × 20 for the harmful class 0, 50 × 50 otherwise). Idle (0) until the run controller
// destroys it (1): it plays the fruit sound, leaves the physics world, plays its collected
// movement and hides itself when that movement completes.
#pragma once

#include <string>

#include "engine/armature/ArmatureAnimation.h"
#include "engine/scene/Sprite.h"

namespace eng {
class Armature;
}

class ObjFruit : public eng::Sprite {
public:
    static ObjFruit* create(int classId);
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
    // The armature name of a class: "dj0".."dj6", "dj4" for any other.
    static std::string armatureName(int classId);

    ObjFruit() = default;

private:
    using eng::Sprite::init;
    void onMovementEvent(eng::Armature* armature, eng::MovementEventType type, const std::string& id);

    int state = 0;
    eng::Armature* animation = nullptr;  // child
    int classId = 0;
};
