// A ghost of a recorded run's hero: the hero's armature, pale and translucent in a soft light, that shows the
// recorded track one frame at a time (step), where the recorded hero stood, facing and moving as it
// did, blinking and with its skill overlays as it was, a "BEST" tag over its head. It has no
// physics body and changes nothing of the run it is drawn in, so the run plays the same with it or
// without it; it only reads where the player's hero is, to fade while the two stand on each other
// (at the start, or where the runs meet), so that it, or its shield, is never taken for the hero's.
// Once its track has run out, or the player's run has ended, it fades away.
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
    // The hero and its light; its tag, to be read.
    static constexpr std::uint8_t kOpacity = 120, kTagOpacity = 230;
    static constexpr eng::Color3B kTint{159, 216, 255};
    static constexpr float kFadeTime = 0.6f;
    // Closer than this to the player's hero it fades (its own opacity, over its parts'), in
    // proportion, down to nothing on it.
    static constexpr float kApart = 40;

    static ObjGhost* create(std::vector<replay::HeroFrame> track);
    bool init() override;

    // Shows the next frame of the track; after its last one the ghost fades out (once). `hero`:
    // where the player's hero stands now.
    void step(eng::Vec2 hero);
    // The player's run has ended: the ghost fades out (it goes on through its track unseen).
    void leave();
    // Frames shown so far.
    std::size_t shown() const { return next_; }
    bool ended() const { return next_ >= track_.size(); }
    eng::Armature* getArmature() const { return armature_; }

private:
    void show(const replay::HeroFrame& frame);
    void fadeOut();

    std::vector<replay::HeroFrame> track_;
    std::size_t next_ = 0;
    int state_ = -1;  // the state whose movement plays
    bool fading_ = false;
    eng::Armature* armature_ = nullptr;  // child
};
