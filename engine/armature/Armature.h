// An armature node: the bones of a registered armature (ArmatureDataManager) posed by its
// ArmatureAnimation, drawn as sprites through the ordinary renderer.
//
// Until a movement is played the bones show their setup pose. Playback advances in the node's own
// update, switched on while the node is in the running scene, so it stands still while the node
// is paused or off the scene.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/Bone.h"
#include "engine/scene/Node.h"

namespace eng {

class Armature : public Node {
public:
    // Null (with a diagnostic) when no registered export has that armature.
    static Armature* create(const std::string& name);
    bool initWithName(const std::string& name);

    ArmatureAnimation* getAnimation() { return animation_.get(); }
    Bone* getBone(const std::string& name) const;
    // Bones by bone index (the export's order).
    const std::vector<RefPtr<Bone>>& getBones() const { return bones_; }
    const ArmatureData* getArmatureData() const { return data_.get(); }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void visit(Renderer& renderer, const DrawState& parent) override;

    const char* kind() const override { return "Armature"; }
    void describe(nlohmann::ordered_json& out) const override;

protected:
    Armature();
    ~Armature() override;

private:
    std::shared_ptr<const ArmatureData> data_;
    std::vector<RefPtr<Bone>> bones_;  // also our children
    std::unique_ptr<ArmatureAnimation> animation_;
    std::vector<DrawState> boneStates_;  // scratch for visit: each bone's own draw state
};

}  // namespace eng
