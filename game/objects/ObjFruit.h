// A pickup on the course (fruit or prop item): a sprite without an image carrying the armature
// "dj<class>" (classes 0..6, any other class looks like 4) and a box body that only reports
// contacts (20 × 20 for the harmful class 0, 50 × 50 otherwise). Bursts with the fruit sound and its
// collected movement (ObjCourse).
#pragma once

#include <string>

#include "game/app/GameAssets.h"
#include "game/objects/ObjCourse.h"

class ObjFruit : public ObjCourse {
public:
    static ObjFruit* create(int classId);
    // The class initialiser; false only if the sprite's own initialisation fails.
    virtual bool init(int classId);
    void setPhysicsShape();

    // The armature name of a class: "dj0".."dj6", "dj4" for any other.
    static std::string armatureName(int classId);

    ObjFruit() = default;

protected:
    int idleMovement() const override { return 0; }
    int burstMovement() const override { return 1; }
    int burstSound() const override { return game_assets::Sound::kFruit; }

private:
    using eng::Sprite::init;
};
