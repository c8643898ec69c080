// What a skeletal-animation export (".ExportJson", docs/formats/armature.md) holds once read:
// armatures, their bones with a setup pose, and their movements with keyframes per bone.
//
// Plain read-only data: the reader fills it, the armature runtime and the asset check read it.
// Every key is complete (fields the file leaves out are filled from the bone's setup pose), keys
// are in strictly increasing frame order and lie within their movement, display indexes are in
// range, parents exist and form no cycle. Depends on nothing but the standard library.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class ArmatureReader;

// One key of one bone: its pose from `frameIndex` on.
struct FrameData {
    int frameIndex = 0;
    float x = 0, y = 0;
    float rotation = 0;  // degrees, clockwise
    float scaleX = 1, scaleY = 1;
    int opacity = 255;     // 0..255
    int displayIndex = 0;  // -1: nothing shown
    bool tween = true;     // false: held until the next key
};

// The keys of one bone in one movement.
class MovementBoneData {
public:
    const std::string& name() const { return name_; }
    const std::vector<FrameData>& frames() const { return frames_; }

private:
    friend class ArmatureReader;
    std::string name_;
    std::vector<FrameData> frames_;
};

class MovementData {
public:
    const std::string& name() const { return name_; }
    int duration() const { return duration_; }  // frames
    bool loop() const { return loop_; }
    int blend() const { return blend_; }  // frames
    // The keys of a bone by name, or null when the movement has none for it.
    const MovementBoneData* getMovementBoneData(const std::string& bone) const;
    // The keys of the armature's bone number `boneIndex`, or null.
    const MovementBoneData* trackOfBone(int boneIndex) const;
    const std::vector<MovementBoneData>& boneData() const { return tracks_; }

private:
    friend class ArmatureReader;
    std::string name_;
    int duration_ = 1;
    bool loop_ = false;
    int blend_ = 0;
    std::vector<MovementBoneData> tracks_;  // file order
    std::vector<int> trackOfBone_;          // bone index -> index in tracks_ or -1
};

// The ordered movement list of an armature.
class AnimationData {
public:
    const std::string& name() const { return name_; }
    int getMovementCount() const { return static_cast<int>(movements_.size()); }
    const std::vector<std::string>& movementNames() const { return names_; }
    const std::vector<MovementData>& movements() const { return movements_; }
    // By index (null when out of range) or by name (null when unknown).
    const MovementData* getMovement(int index) const;
    const MovementData* getMovement(const std::string& name) const;
    int indexOf(const std::string& name) const;  // -1 when unknown

private:
    friend class ArmatureReader;
    std::string name_;
    std::vector<MovementData> movements_;
    std::vector<std::string> names_;
};

// A bone and its setup pose.
class BoneData {
public:
    const std::string& name() const { return name_; }
    const std::string& parent() const { return parent_; }                   // "" for a root bone
    int parentIndex() const { return parentIndex_; }                        // -1 for a root bone
    const std::vector<std::string>& displays() const { return displays_; }  // atlas frame names
    int display() const { return display_; }                                // -1: nothing
    int z() const { return z_; }
    float x() const { return x_; }
    float y() const { return y_; }
    float rotation() const { return rotation_; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    int opacity() const { return opacity_; }

private:
    friend class ArmatureReader;
    std::string name_, parent_;
    int parentIndex_ = -1;
    std::vector<std::string> displays_;
    int display_ = 0;
    int z_ = 0;
    float x_ = 0, y_ = 0, rotation_ = 0, scaleX_ = 1, scaleY_ = 1;
    int opacity_ = 255;
};

class ArmatureData {
public:
    const std::string& name() const { return name_; }
    float frameRate() const { return frameRate_; }  // frames per second of every duration and key
    const std::vector<BoneData>& bones() const { return bones_; }
    const BoneData* getBoneData(const std::string& name) const;
    int boneIndex(const std::string& name) const;  // -1 when unknown
    // Bone indexes with every parent before its children.
    const std::vector<int>& boneOrder() const { return order_; }
    const AnimationData& animation() const { return animation_; }

private:
    friend class ArmatureReader;
    std::string name_;
    float frameRate_ = 60;
    std::vector<BoneData> bones_;
    std::unordered_map<std::string, int> boneIndex_;
    std::vector<int> order_;
    AnimationData animation_;
};

// A whole export file.
struct ArmatureExport {
    float frameRate = 60;
    std::vector<ArmatureData> armatures;
};

}  // namespace eng
