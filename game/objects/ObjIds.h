// The numbers the run's objects are known by across the game: the hero's states, the states of the
// course objects (pickups and obstacles), and the node tags the contacts are told apart by.
#pragma once

// The hero's states (ObjHero::setState).
struct HeroState {
    static constexpr int kLeft = 0;         // on the left wall
    static constexpr int kRight = 1;        // on the right wall
    static constexpr int kToRight = 2;      // jumping towards the right wall
    static constexpr int kToLeft = 3;       // jumping towards the left wall
    static constexpr int kDie = 4;          // dead: falls, then the run fails
    static constexpr int kCircleRound = 5;  // sprint: zigzags between the walls
};

// The states of a pickup or an obstacle.
struct CourseObjState {
    static constexpr int kIdle = 0;
    static constexpr int kDestroyed = 1;
};

// Node tags of the run's layer: contacts are told apart by them.
struct NodeTag {
    static constexpr int kHero = 1000;
    static constexpr int kFruit = 2000;    // a pickup
    static constexpr int kBarrier = 2001;  // an obstacle
};
