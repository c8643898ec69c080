// The game's balance data: the difficulty stages of the course, the full durations of the timed
// props, the current stage, and the gravity of the physics world. All compiled in.
#pragma once

#include <cstdint>

#include "engine/base/Geometry.h"

class GlobalsData {
public:
    static constexpr int kLevelCount = 18;
    // Per stage: share in percent of chunks of kind a, of kind b, of kind c (the remainder), and
    // the eye height (in screens of 960 points) past which the stage ends; 0 marks the endless last.
    static const std::int32_t LEVEL_DIFFICULTY[kLevelCount][4];
    // Full duration in seconds of each timed prop, by prop id.
    static const float _MaxPropTime[6];
    // The current stage, 0..17; the course manager resets and advances it.
    static std::int32_t _curLevel;
};

// The physics world's gravity: nothing falls by itself, all motion is made by the game.
inline constexpr eng::Vec2 _GRAVITY{0, 0};
