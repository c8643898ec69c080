// What a pickup and an obstacle share: a sprite of the course with a class id, an armature that
// idles, and two states. Idle (0) until the run controller destroys it (1): it plays its burst sound,
// drops its physics body, plays its burst movement and hides itself when that movement completes.
#pragma once

#include <string>

#include "engine/armature/ArmatureAnimation.h"
#include "engine/base/Geometry.h"
#include "engine/scene/Sprite.h"

namespace eng {
class Armature;
}

class ObjCourse : public eng::Sprite {
public:
    virtual int getClassId() const { return classId; }
    virtual void setClassId(int v) { classId = v; }

    int getState() const { return state; }
    // 0 → doTypeCommon, 1 → doTypeDie; other values are only stored.
    void setState(int s);
    void doTypeCommon();
    void doTypeDie();

    eng::Armature* getArmature() const { return animation; }

protected:
    ObjCourse() = default;
    // Creates the armature `name` at `position` in this sprite (nothing if it is not registered).
    void attachArmature(const std::string& name, eng::Vec2 position);
    virtual int idleMovement() const = 0;
    virtual int burstMovement() const = 0;
    virtual int burstSound() const = 0;

    int classId = 0;

private:
    void onMovementEvent(eng::MovementEventType type);

    int state = 0;
    eng::Armature* animation = nullptr;  // child
};
