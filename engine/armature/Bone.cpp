/*
 * Builds a bone by looking up all its display frames in the sprite-frame cache and making one
 * sprite child, then shows a display by swapping that sprite's frame. The frames are held by
 * index, so a later switch needs no lookup by name.
 */
#include "engine/armature/Bone.h"

#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"

namespace eng {

Bone* Bone::create(const BoneData& data, int index, const std::string& file) {
    auto* bone = new Bone();
    return finishCreate(bone, bone->initWithData(data, index, file));
}

bool Bone::initWithData(const BoneData& data, int index, const std::string& file) {
    if (!Node::init()) return false;
    // Not copied: the data has to outlive the bone.
    data_ = &data;
    index_ = index;
    setName(data.name());
    for (const std::string& name : data.displays()) {
        SpriteFrame* frame = SpriteFrameCache::get().find(name);
        if (!frame) {
            log::problem(file, "bone \"" + data.name() + "\": display \"" + name + "\" is not a known frame");
            return false;
        }
        frames_.emplace_back(frame);
    }
    if (!data.displays().empty()) {
        sprite_ = Sprite::createWithSpriteFrameName(data.displays().front());
        if (!sprite_) return false;
        addChild(sprite_);
    }
    // Forced, because display_ starts at -1: a bone set up with -1 would otherwise return early
    // without being hidden.
    changeDisplayWithIndex(data.display(), true);
    return true;
}

Node* Bone::getDisplayRenderNode() const {
    return sprite_;
}

void Bone::changeDisplayWithIndex(int index, bool force) {
    // Past this test an index of 0 or more means frames_ is not empty, so sprite_ exists below.
    if (index < -1 || index >= static_cast<int>(frames_.size())) return;
    if (index == display_ && !force) return;
    display_ = index;
    if (index < 0) {
        setVisible(false);
        return;
    }
    setVisible(true);
    sprite_->setSpriteFrame(frames_[index].get());
}

void Bone::describe(nlohmann::ordered_json& out) const {
    Node::describe(out);
    out["display"] = display_;
}

}  // namespace eng
