// Plays the movements of one armature node: keyframe interpolation, looping, blending between
// movements and the movement events.
//
// Time runs in the export's frames: each update advances frame time × frameRate × speed scale.
// Numbers interpolate linearly between keys; display indexes switch at keys. A movement that
// starts cross-fades from the pose on screen over its blend frames. Events go to one call-back:
// Start on the first frame the movement advances, LoopComplete at each wrap of a looping movement,
// Complete once when a non-looping movement reaches its end (its last pose stays). The call-back
// may play another movement, stop, or remove (and so release) the armature: the armature lives on
// until the end of the frame, and events of a movement that was replaced are dropped.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/formats/armature/ArmatureData.h"

namespace eng {

class Armature;

class ArmatureAnimation {
public:
    enum class MovementEventType { Start, Complete, LoopComplete };
    using MovementEventCallback =
        std::function<void(Armature*, MovementEventType, const std::string& movementName)>;

    // `armature` owns this object; `data` belongs to the armature.
    ArmatureAnimation(Armature* armature, const ArmatureData& data);

    // Starts a movement with its own duration, loop and blend (and lifts a pause). Unknown ones are
    // reported and ignored.
    void playWithIndex(int index);
    void play(const std::string& name);
    // Stops where it is (the pose stays); isPlaying and isComplete become false.
    void stop();
    // Shows frame `frame` (clamped to 0..duration) of the current movement at once, without
    // blending, and pauses there (previews, tests); resume() plays on from it.
    void gotoAndPause(int frame);
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    void setSpeedScale(float scale) { speed_ = scale > 0 ? scale : 0; }
    float getSpeedScale() const { return speed_; }

    int getCurrentMovementIndex() const { return current_; }
    // "" when nothing was played yet.
    const std::string& getCurrentMovementID() const;
    // The movement's frame now shown (0..duration).
    float getCurrentFrame() const { return static_cast<float>(time_); }
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isComplete() const { return complete_; }

    void setMovementEventCallFunc(MovementEventCallback callback) { callback_ = std::move(callback); }

    const AnimationData* getAnimationData() const { return &data_->animation(); }
    int getMovementCount() const { return data_->animation().getMovementCount(); }

    // Called by the armature's update.
    void update(float dt);
    // Poses the bones for the current movement at the current frame.
    void applyPose();

private:
    struct Pose {
        float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, opacity = 255;
    };
    static Pose setupPose(const BoneData& bone);
    // The pose of a track at frame t and the display index there.
    static Pose sample(const MovementBoneData& track, double t, int& display);
    void fire(MovementEventType type);

    Armature* armature_;  // non-owning: our owner
    const ArmatureData* data_;
    int current_ = -1;
    double time_ = 0;     // frames into the movement
    double elapsed_ = 0;  // frames since the movement started (for the blend)
    float speed_ = 1;
    bool playing_ = false, paused_ = false, complete_ = false, startPending_ = false;
    unsigned generation_ = 0;  // bumped by every play and stop
    std::vector<Pose> blendFrom_;
    std::vector<int> keyDisplay_;  // per bone: the display its keys last asked for
    MovementEventCallback callback_;
};

using MovementEventType = ArmatureAnimation::MovementEventType;

}  // namespace eng
