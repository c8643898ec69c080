// One bone of an armature node: a node carrying the bone's pose (position, rotation, scale and
// opacity relative to its parent bone) with one sprite child that shows the current display.
//
// Bones are all direct children of their Armature, ordered by the bone's z; the armature composes
// the parent bones' transforms when it draws (so z orders the whole armature). The display sprite
// stays the same node for the bone's whole life: switching displays changes its frame, display -1
// hides the bone itself, so whatever the game does to the sprite (hiding an overlay) sticks.
#pragma once

#include <string>
#include <vector>

#include "engine/formats/armature/ArmatureData.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Node.h"

namespace eng {

class Sprite;

class Bone : public Node {
public:
    // Null (with a diagnostic naming `file`) when a display frame is not in the sprite-frame cache.
    static Bone* create(const BoneData& data, int index, const std::string& file);
    bool initWithData(const BoneData& data, int index, const std::string& file);

    // The sprite that shows the displays (null for a bone without displays). Hidden bones keep it.
    Node* getDisplayRenderNode() const;
    Sprite* getDisplaySprite() const { return sprite_; }
    // Shows display `index` (-1: nothing); out-of-range indexes are ignored. Unless `force`,
    // nothing happens when that display is already shown. The movement's keys switch it again
    // at their next display change.
    void changeDisplayWithIndex(int index, bool force);
    int getDisplayIndex() const { return display_; }

    const BoneData& getBoneData() const { return *data_; }
    int boneIndex() const { return index_; }
    int parentIndex() const { return data_->parentIndex(); }

    const char* kind() const override { return "Bone"; }
    void describe(nlohmann::ordered_json& out) const override;

protected:
    Bone() = default;

private:
    const BoneData* data_ = nullptr;  // owned by the armature's data
    int index_ = 0;
    int display_ = -1;
    std::vector<RefPtr<SpriteFrame>> frames_;
    Sprite* sprite_ = nullptr;  // non-owning: our child
};

}  // namespace eng
