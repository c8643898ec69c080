/*
 * Advances a frame clock over keyframe tracks and writes the resulting pose to an armature's
 * bones. A play call captures the bones' present pose, resets the clock and poses at once; a later
 * update moves the clock, wraps or ends it, poses the bones and then reports wraps or completion.
 * Two clocks run side by side: the position in the movement, which wraps, and the time since it
 * started, which drives the cross-fade. A generation counter, changed by play and stop, tells
 * update when a call-back has replaced what it was playing.
 */
#include "engine/armature/ArmatureAnimation.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/armature/Armature.h"
#include "engine/armature/Bone.h"
#include "engine/base/Log.h"

namespace eng {

namespace {

// A huge frame time could wrap a short loop thousands of times; report at most this many wraps.
constexpr int kMaxWrapsPerUpdate = 100;
// Lies outside the usual indexes, -1 included, so the first pose after a play counts as a display
// change.
constexpr int kNoDisplay = INT_MIN;

// Rotation goes through this too, with no wrap: halfway from 350 to 10 is 180, not 0.
float lerp(float a, float b, float w) {
    return a + (b - a) * w;
}

}  // namespace

ArmatureAnimation::ArmatureAnimation(Armature* armature, const ArmatureData& data)
    : armature_(armature), data_(&data) {}

const std::string& ArmatureAnimation::getCurrentMovementID() const {
    // Returned by reference, so the empty name has to outlive the call.
    static const std::string none;
    const MovementData* m = data_->animation().getMovement(current_);
    return m ? m->name() : none;
}

void ArmatureAnimation::play(const std::string& name) {
    int index = data_->animation().indexOf(name);
    if (index < 0) {
        log::problem("armature \"" + data_->name() + "\" has no movement \"" + name + "\"");
        return;
    }
    playWithIndex(index);
}

void ArmatureAnimation::playWithIndex(int index) {
    if (!data_->animation().getMovement(index)) {
        log::problem("armature \"" + data_->name() + "\" has no movement " + std::to_string(index));
        return;
    }
    // The pose on screen now is where the blend starts.
    const auto& bones = armature_->getBones();
    blendFrom_.resize(bones.size());
    for (std::size_t i = 0; i < bones.size(); ++i) {
        const Bone* b = bones[i].get();
        // Read back from the bones, so a half-finished blend or a value set by hand is where the
        // new fade begins.
        blendFrom_[i] = Pose{b->getPositionX(), b->getPositionY(), b->getRotation(),
                             b->getScaleX(),    b->getScaleY(),    static_cast<float>(b->getOpacity())};
    }
    // Forgets the last key displays, so the pose below asks for the new movement's display even
    // over one set by hand.
    keyDisplay_.assign(bones.size(), kNoDisplay);
    current_ = index;
    time_ = elapsed_ = 0;
    playing_ = true;
    paused_ = false;
    complete_ = false;
    startPending_ = true;
    // Tells an update that is busy firing events that its movement is gone, even when the same one
    // is played again.
    ++generation_;
    // With a blend the weight is 0 here, so the numbers stay as captured while the display
    // switches at once.
    applyPose();
}

void ArmatureAnimation::stop() {
    playing_ = false;
    complete_ = false;
    startPending_ = false;
    ++generation_;
}

void ArmatureAnimation::gotoAndPause(int frame) {
    const MovementData* m = data_->animation().getMovement(current_);
    if (!m) return;
    time_ = std::clamp(frame, 0, m->duration());
    // Counts the blend as over, so the frame shows its pure pose and stays unblended after
    // resume().
    elapsed_ = m->blend();
    paused_ = true;
    applyPose();
}

void ArmatureAnimation::update(float dt) {
    const MovementData* m = data_->animation().getMovement(current_);
    if (!m || !playing_ || paused_) return;
    const unsigned generation = generation_;
    if (startPending_) {
        startPending_ = false;
        fire(MovementEventType::Start);
        // m still points at the old movement; going on would run the new clock against the old
        // duration.
        if (generation != generation_) return;
    }
    // With dt 0.5, 24 frames per second and speed 2, step is 24 frames. A negative dt counts as 0.
    const double step = (dt > 0 ? dt : 0) * static_cast<double>(data_->frameRate()) * speed_;
    auto advance = [](double& t, double by) {
        t += by;
        // Keep whole frames whole: 60 steps of 1/60 s at 60 frames per second are 60 frames.
        double r = std::round(t);
        if (std::fabs(t - r) < 1e-4) t = r;
    };
    advance(time_, step);
    advance(elapsed_, step);
    const double duration = m->duration();
    int wraps = 0;
    bool completed = false;
    if (time_ >= duration) {
        if (m->loop()) {
            // Time 25 with duration 10 gives n = 2 and leaves frame 5. The clock loses all n
            // wraps; only the number of events is capped.
            double n = std::floor(time_ / duration);
            wraps = static_cast<int>(std::min(n, static_cast<double>(kMaxWrapsPerUpdate)));
            time_ -= n * duration;
        } else {
            time_ = duration;
            // Settled before the event fires, so a Complete call-back that plays another movement
            // does not have its new state overwritten.
            playing_ = false;
            complete_ = true;
            completed = true;
        }
    }
    // Comes before these events because a call-back may play another movement, whose blend starts
    // from the pose on the bones.
    applyPose();
    if (completed) {
        fire(MovementEventType::Complete);
        return;
    }
    for (int i = 0; i < wraps && generation == generation_; ++i) fire(MovementEventType::LoopComplete);
}

ArmatureAnimation::Pose ArmatureAnimation::setupPose(const BoneData& b) {
    return Pose{b.x(), b.y(), b.rotation(), b.scaleX(), b.scaleY(), static_cast<float>(b.opacity())};
}

ArmatureAnimation::Pose ArmatureAnimation::sample(const MovementBoneData& track, double t, int& display) {
    const auto& keys = track.frames();
    // The last key at or before t (the first key before it starts).
    auto after = std::upper_bound(keys.begin(), keys.end(), t,
                                  [](double v, const FrameData& f) { return v < f.frameIndex; });
    // With keys at 0, 10 and 20, t = 12 picks 10 here and 20 as the next. Needs keys sorted by
    // frame and at least one of them, which applyPose checks.
    const FrameData& a = after == keys.begin() ? keys.front() : *(after - 1);
    display = a.displayIndex;
    Pose p{a.x, a.y, a.rotation, a.scaleX, a.scaleY, static_cast<float>(a.opacity)};
    if (after == keys.begin() || after == keys.end() || !a.tween) return p;
    const FrameData& b = *after;
    // Between keys 10 and 20, t = 12 gives w = 0.2. The divisor is above 0, since a lies at or
    // before t and b after it.
    const float w = static_cast<float>((t - a.frameIndex) / (b.frameIndex - a.frameIndex));
    return Pose{lerp(a.x, b.x, w),           lerp(a.y, b.y, w),           lerp(a.rotation, b.rotation, w),
                lerp(a.scaleX, b.scaleX, w), lerp(a.scaleY, b.scaleY, w), lerp(p.opacity, b.opacity, w)};
}

void ArmatureAnimation::applyPose() {
    const MovementData* m = data_->animation().getMovement(current_);
    if (!m) return;
    const auto& bones = armature_->getBones();
    const bool blending = m->blend() > 0 && elapsed_ < m->blend() && blendFrom_.size() == bones.size();
    // A blend of 8 frames with 2 elapsed gives w = 0.25: a quarter new pose, three quarters
    // captured pose.
    const float w = blending ? static_cast<float>(elapsed_ / m->blend()) : 1;
    for (std::size_t i = 0; i < bones.size(); ++i) {
        Bone* bone = bones[i].get();
        const MovementBoneData* track = m->trackOfBone(static_cast<int>(i));
        int display = bone->getBoneData().display();
        // A bone without keys in this movement returns to its setup pose and display instead of
        // keeping what the last movement left.
        Pose p = track && !track->frames().empty() ? sample(*track, time_, display)
                                                   : setupPose(bone->getBoneData());
        if (blending) {
            const Pose& f = blendFrom_[i];
            p = Pose{
                lerp(f.x, p.x, w),           lerp(f.y, p.y, w),           lerp(f.rotation, p.rotation, w),
                lerp(f.scaleX, p.scaleX, w), lerp(f.scaleY, p.scaleY, w), lerp(f.opacity, p.opacity, w)};
        }
        bone->setPosition(p.x, p.y);
        bone->setRotation(p.rotation);
        bone->setScale(p.scaleX, p.scaleY);
        // Clamped before the cast, as a value outside 0 to 255 would wrap in eight bits.
        bone->setOpacity(static_cast<std::uint8_t>(std::clamp(std::lround(p.opacity), 0L, 255L)));
        // Only a change of key display switches, so a display set by hand stays until the next key.
        if (i < keyDisplay_.size() && keyDisplay_[i] != display) {
            keyDisplay_[i] = display;
            bone->changeDisplayWithIndex(display, false);
        }
    }
}

void ArmatureAnimation::fire(MovementEventType type) {
    if (!callback_) return;
    // The call-back may remove the armature and drop its last reference: keep it to the frame's end.
    armature_->retain();
    armature_->autorelease();
    MovementEventCallback callback = callback_;  // it may also replace itself
    const std::string name = getCurrentMovementID();
    callback(armature_, type, name);
}

}  // namespace eng
