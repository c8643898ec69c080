// An obstacle on the course: a sprite with its class's image ("zhudang/zd01.png" for classes 0-1,
// "zd23" for 2-3, "zd45" for the rest) carrying the shared armature "zhudang" (idle movement 2c,
// smashed movement 2c + 1) and a static box body of the image's size that only reports contacts.
// Bursts with the smash sound and its smashed movement (ObjCourse).
#pragma once

#include <string>

#include "game/app/GameAssets.h"
#include "game/objects/ObjCourse.h"

class ObjBarrier : public ObjCourse {
public:
    static ObjBarrier* create(int classId);
    // The class initialiser; false only if the sprite's own initialisation fails.
    virtual bool init(int classId);
    void setPhysicsShape();

    // The sprite image of a class.
    static std::string imageName(int classId);

    ObjBarrier() = default;

protected:
    int idleMovement() const override { return 2 * classId; }
    int burstMovement() const override { return 2 * classId + 1; }
    int burstSound() const override { return game_assets::Sound::kObstacleHit; }

private:
    using eng::Sprite::init;
};
