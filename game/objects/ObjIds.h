// The numbers the run's objects are known by across the game: the hero's states, the states of the
// course objects (pickups and obstacles), the node tags the contacts are told apart by, and the prop
// ids.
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
    static constexpr int kBanner = 3000;   // a combo or level banner, a child of the game scene
};

// The ids of the timed props and the two skills (GameRun::setPropTime); the durations are
// GlobalsData::_MaxPropTime[id]. Id 0 is never started.
struct PropId {
    static constexpr int kNone = 0;
    static constexpr int kDouble = 1;  // double coins
    static constexpr int kFrozen = 2;  // a slower climb
    static constexpr int kSprint = 3;  // a fast zigzag; obstacles and harmful pickups are destroyed
    static constexpr int kFire = 4;    // the fire skill
    static constexpr int kShield = 5;  // the shield skill
    static constexpr int kCount = 6;
};

// The pickup classes the run treats apart (ObjFruit::getClassId); 4 and above give coins.
struct PickupClass {
    static constexpr int kHarmful = 0;
    static constexpr int kDouble = 1;
    static constexpr int kFrozen = 2;
    static constexpr int kSprint = 3;
};
