// A ghost of a recorded run's hero: the hero's armature, pale and translucent in a soft light, that shows the
// recorded track one frame at a time (step), where the recorded hero stood, facing and moving as it
// did, blinking and with its skill overlays as it was. It has no physics body and reads nothing of
// the run it is drawn in, so the run plays the same with it or without it. Once its track has run
// out it fades away where it stood.
//
// Trace: "ghost" {index, x, y, state, visible} for each frame it shows (index: of the track).
#pragma once

#include <cstddef>
#include <vector>

#include "engine/scene/Node.h"
#include "game/app/ReplayFormat.h"

namespace eng {
class Armature;
}

class ObjGhost : public eng::Node {
public:
    static constexpr std::uint8_t kOpacity = 165;
    static constexpr eng::Color3B kTint{200, 230, 255};
    static constexpr float kFadeTime = 0.6f;

    static ObjGhost* create(std::vector<replay::HeroFrame> track);
    bool init() override;

    // Shows the next frame of the track; after its last one the ghost fades out (once).
    void step();
    // Frames shown so far.
    std::size_t shown() const { return next_; }
    bool ended() const { return next_ >= track_.size(); }
    eng::Armature* getArmature() const { return armature_; }

private:
    void show(const replay::HeroFrame& frame);

    std::vector<replay::HeroFrame> track_;
    std::size_t next_ = 0;
    int state_ = -1;  // the state whose movement plays
    bool fading_ = false;
    eng::Armature* armature_ = nullptr;  // child
};
