#include "game/objects/ObjGhost.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/base/Trace.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/TextBMFont.h"
#include "game/app/GameAssets.h"
#include "game/objects/ObjHero.h"

namespace {

// The movement of the "renzhe" armature each hero state plays and the way it faces (the armature's
// x scale), as the hero plays them: the wall, the jump, the death, the circle-round.
struct Look {
    int movement;
    float scaleX;
};
constexpr Look kLooks[] = {{0, 1}, {0, -1}, {1, -1}, {1, 1}, {2, 1}, {3, 1}};
static_assert(std::size(kLooks) == 6);

// The tag's middle over the ghost's feet, in the ghost's own (half-size) space.
constexpr float kTagHeight = 185;

}  // namespace

ObjGhost* ObjGhost::create(std::vector<replay::HeroFrame> track) {
    auto* ghost = new ObjGhost();
    ghost->track_ = std::move(track);
    return eng::finishCreate(ghost, ghost->init());
}

bool ObjGhost::init() {
    if (!Node::init()) return false;
    // A pale light behind it, drawn at its own size (the ghost is drawn at half size).
    if (auto* glow = eng::Sprite::create(game_assets::kGhostGlow)) {
        glow->setScale(3);
        glow->setOpacity(kOpacity);
        glow->setColor(kTint);
        addChild(glow, -1);
    }
    armature_ = eng::Armature::create(game_assets::kRunArmatures[game_assets::kHeroArmature].armature);
    if (armature_) {
        armature_->setOpacity(kOpacity);
        armature_->setColor(kTint);
        addChild(armature_);
    }
    // The tag over its head, drawn at its own size (twice the ghost's half).
    if (auto* tag = eng::ui::TextBMFont::create("BEST", game_assets::kSmallFont)) {
        tag->setScale(2);
        tag->setPosition(0, kTagHeight);
        tag->setOpacity(kTagOpacity);
        addChild(tag, 1);
    }
    // The hero's size, pale and seen through (each part at its own opacity; the ghost's own fades
    // them all).
    setScale(0.5f);
    setVisible(false);  // until its first frame
    return true;
}

void ObjGhost::step(eng::Vec2 hero) {
    if (next_ < track_.size()) {
        show(track_[next_++]);
        if (!fading_) {
            const float apart = (getPosition() - hero).length();
            setOpacity(static_cast<std::uint8_t>(255 * std::min(1.0f, apart / kApart)));
        }
        return;
    }
    fadeOut();
}

void ObjGhost::leave() {
    fadeOut();
}

void ObjGhost::fadeOut() {
    if (fading_) return;
    fading_ = true;
    runAction(eng::FadeOut::create(kFadeTime));
}

void ObjGhost::show(const replay::HeroFrame& frame) {
    setPosition(frame.x, frame.y);
    setVisible(frame.visible);
    if (armature_ && frame.state != state_ && frame.state < std::size(kLooks)) {
        state_ = frame.state;
        armature_->getAnimation()->playWithIndex(kLooks[state_].movement);
        armature_->setScaleX(kLooks[state_].scaleX);
    }
    ObjHero::showOverlay(armature_, game_assets::kHeroOverlayBones[0], frame.skill0);
    ObjHero::showOverlay(armature_, game_assets::kHeroOverlayBones[1], frame.skill1);
    ObjHero::showOverlay(armature_, game_assets::kHeroOverlayBones[2], frame.skill1);
    eng::Trace& trace = eng::Trace::get();
    if (trace.enabled())
        trace.emit("ghost", {{"index", next_ - 1},
                             {"x", frame.x},
                             {"y", frame.y},
                             {"state", frame.state},
                             {"visible", frame.visible}});
}
