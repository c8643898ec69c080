// How a body of the run is made: one circle or one box of the material every body of the run shares
// (no density, restitution and friction 0.5), in contact category 1, reporting contacts with
// category 1 and pushing nothing. Each object sets only what differs.
#pragma once

#include <cstdint>

#include "engine/base/Geometry.h"
#include "engine/physics/PhysicsBody.h"

struct BodyDef {
    eng::PhysicsBody::Shape shape = eng::PhysicsBody::Shape::Circle;
    float radius = 0;  // a circle
    eng::Size box;     // a box
    bool dynamic = true;
    bool gravity = true;
    bool rotation = true;
    int group = 0;
    std::uint32_t category = 1;
    std::uint32_t collision = 0;
    std::uint32_t contactTest = 1;

    static BodyDef circle(float radius) {
        BodyDef d;
        d.radius = radius;
        return d;
    }
    static BodyDef boxOf(eng::Size size) {
        BodyDef d;
        d.shape = eng::PhysicsBody::Shape::Box;
        d.box = size;
        return d;
    }

    // The body, auto-released, not yet added to a node; null when the engine refuses the shape.
    eng::PhysicsBody* create() const;
};
