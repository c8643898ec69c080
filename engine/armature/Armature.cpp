/*
 * Builds a skeleton from registered armature data and draws it through the bones' own parent
 * links. The bones are all direct children of the armature, so the hierarchy lives in parentIndex
 * and not in the scene tree. While the node is entered, the scheduled update moves the animation
 * on; visit then works out the bones' world states before it draws any child. bones_, boneStates_
 * and the data's bone list share one index, so their order must not change after initWithName.
 */
#include "engine/armature/Armature.h"

#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"

namespace eng {

Armature::Armature() = default;
Armature::~Armature() = default;

Armature* Armature::create(const std::string& name) {
    auto* armature = new Armature();
    return finishCreate(armature, armature->initWithName(name));
}

bool Armature::initWithName(const std::string& name) {
    if (!Node::init()) return false;
    data_ = ArmatureDataManager::get().findArmatureData(name);
    if (!data_) {
        log::problem("no registered export has the armature \"" + name + "\"");
        return false;
    }
    setName(name);
    const auto& bones = data_->bones();
    for (std::size_t i = 0; i < bones.size(); ++i) {
        Bone* bone = Bone::create(bones[i], static_cast<int>(i), "armature \"" + name + "\"");
        if (!bone) return false;
        bones_.emplace_back(bone);
    }
    // Added in export order, so bones of equal z draw in file order.
    for (std::size_t i = 0; i < bones.size(); ++i) addChild(bones_[i].get(), bones[i].z());
    // Setup pose: the bone's own transform.
    for (auto& bone : bones_) {
        const BoneData& b = bone->getBoneData();
        bone->setPosition(b.x(), b.y());
        bone->setRotation(b.rotation());
        bone->setScale(b.scaleX(), b.scaleY());
        bone->setOpacity(static_cast<std::uint8_t>(b.opacity()));
    }
    animation_ = std::make_unique<ArmatureAnimation>(this, *data_);
    // Sized once, so visit can hold a reference to one state while it writes another.
    boneStates_.resize(bones_.size());
    return true;
}

Bone* Armature::getBone(const std::string& name) const {
    // A missing export and an unknown name both end as a negative index, so the caller gets null.
    int i = data_ ? data_->boneIndex(name) : -1;
    return i < 0 ? nullptr : bones_[i].get();
}

void Armature::onEnter() {
    Node::onEnter();
    if (!Director::get().scheduler().isUpdateScheduled(this)) scheduleUpdate();
}

void Armature::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void Armature::update(float dt) {
    animation_->update(dt);
}

void Armature::visit(Renderer& renderer, const DrawState& parent) {
    if (!isVisible()) return;
    DrawState state;
    state.world = parent.world * getNodeToParentTransform();
    state.opacity = parent.opacity * (getOpacity() / 255.0f);
    const Color3B& c = getColor();
    // Whole-number tint, rounded down: 200 under 128 gives 25600 / 255 = 100.
    state.color = {static_cast<std::uint8_t>(parent.color.r * c.r / 255),
                   static_cast<std::uint8_t>(parent.color.g * c.g / 255),
                   static_cast<std::uint8_t>(parent.color.b * c.b / 255)};
    // Each bone's space, parents first, so that child bones follow them.
    for (int i : data_->boneOrder()) {
        const Bone* bone = bones_[i].get();
        // A negative parent index marks a root bone, which hangs from the armature itself.
        const DrawState& up = bone->parentIndex() < 0 ? state : boneStates_[bone->parentIndex()];
        DrawState& own = boneStates_[i];
        own.world = up.world * bone->getNodeToParentTransform();
        own.opacity = up.opacity * (bone->getOpacity() / 255.0f);
        own.color = state.color;
    }
    // Drawing order: the children's (bone z, then export order).
    for (Node* child : getChildren()) {
        const Bone* bone = dynamic_cast<const Bone*>(child);
        // A bone of another armature may carry an index that is in range here, so the pointer must
        // match too.
        const bool ours = bone && bone->boneIndex() < static_cast<int>(bones_.size()) &&
                          bones_[bone->boneIndex()].get() == bone;
        // The child gets its parent bone's state, since visit adds the node's own transform;
        // passing its own would apply that twice.
        if (ours && bone->parentIndex() >= 0)
            child->visit(renderer, boneStates_[bone->parentIndex()]);
        else
            child->visit(renderer, state);
    }
}

void Armature::describe(nlohmann::ordered_json& out) const {
    Node::describe(out);
    // Both pointers are still null if initWithName failed early.
    out["armature"] = data_ ? data_->name() : "";
    const std::string& movement = animation_ ? animation_->getCurrentMovementID() : "";
    out["movement"] = movement;
}

}  // namespace eng
