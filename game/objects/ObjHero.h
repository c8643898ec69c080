// The hero: a ninja drawn by the "renzhe" armature that climbs between the left wall (x 50) and the
// right wall (x 490). It climbs by its speed once per frame (the run controller calls update), jumps
// across on a touch, turns back on a second touch in mid-air, zigzags on its own in the
// circle-round state and falls when it dies. It carries a circle physics body that only reports
// contacts, two skill overlays (bones of its armature) and a blinking invincibility period.
//
// States (setState, named in ObjIds.h): 0 left wall, 1 right wall, 2 jumping to the right, 3
// jumping to the left, 4 dead, 5 circle-round. Each setState emits a "hero" trace event. When the
// death movement ends it calls what its owner handed it (setOnDied).
#pragma once

#include <functional>
#include <string>

#include "engine/armature/ArmatureAnimation.h"
#include "engine/base/Geometry.h"
#include "engine/scene/Sprite.h"

namespace eng {
class Armature;
class Event;
class Touch;
}  // namespace eng

// Only the x of these two points is used: the x of the left and of the right wall.
inline constexpr eng::Vec2 LEFT_VEC2{50, 400};
inline constexpr eng::Vec2 RIGHTR_VEC2{490, 400};

class ObjHero : public eng::Sprite {
public:
    static ObjHero* create();
    bool init() override;

    // ---- accessors (virtual, in this order)
    virtual int getCircleDir() const { return circleDir; }
    virtual void setCircleDir(int v) { circleDir = v; }
    virtual int getLimitCount() const { return limitCount; }
    virtual void setLimitCount(int v) { limitCount = v; }
    virtual float getWuDiTime() const { return wuDiTime; }
    virtual void setWuDiTime(float v) { wuDiTime = v; }
    virtual bool getIsWuDi() const { return isWuDi; }
    virtual void setIsWuDi(bool v) { isWuDi = v; }

    // ---- states
    int getState() const { return state; }
    // Runs the entry operation of `id` (while the old id is still stored), stores id, re-applies
    // both skill overlays.
    void setState(int id);
    void doTypeLeft();
    void doTypeRight();
    void doTypeLeftToRight();
    void doTypeRightToLeft();
    void doTypeDie();
    void doTypeCircleRound();
    // The two legs of the circle-round zigzag: towards the left wall, towards the right wall.
    void moveCircleRound();
    void moveCircleRound2();
    // Ends the circle-round state: a jump to the nearer half's wall, radius 25, 3 s invincible.
    void setCircleRoundEnded();

    // ---- speed (points per frame)
    float getSpeed() const { return speed; }
    void setSpeed(float v) { speed = v; }
    float getCurSpeed() const { return curSpeed; }
    // Stores the base speed; also the per-frame speed unless the hero is jumping (2 or 3).
    void setCurSpeed(float v);

    static constexpr float kEyeOffset = 300;
    // The hero's y − 300 (kEyeOffset): the run scrolls from it.
    float getEyeY() const;
    // The per-frame step: y += speed (not scaled by dt), then the invincibility step.
    void update(float dt) override;
    // A touch began on the run's layer: jump, or turn a jump back. Always true.
    bool onTouchBegan(eng::Touch* touch, eng::Event* event);

    // ---- sounds: one of three jump (8..10) or landing (11..13) effects
    void playEffectJump();
    void playEffectLand();

    // ---- physics body: a circle that only reports contacts
    void setPhysics();
    void setShape(float radius);
    void setPhysicsShape(float radius);

    // ---- skill overlays: "Layer5" (skill 0), "Layer6" and "Layer7" (skill 1)
    bool getIsSkill0Show() const { return isSkill0Show; }
    void setIsSkill0Show(bool v);
    bool getIsSkill1Show() const { return isSkill1Show; }
    void setIsSkill1Show(bool v);
    void setSkillShow0();
    void setSkillShow1();

    // ---- invincibility: 3 s periods blinking in 0.2 s phases
    void setWuDi();
    void wuDi(float dt);
    void setBlinks(float t);

    eng::Armature* getArmature() const { return animation; }
    // Shows or hides a skill overlay `bone` of a hero armature by `show`, when the armature's first
    // movement animates it (a ghost of the hero shows its overlays so too).
    static void showOverlay(eng::Armature* armature, const std::string& bone, bool show);
    // Called when the death movement has played out (the run controller opens the failure panel).
    void setOnDied(std::function<void()> onDied) { onDied_ = std::move(onDied); }

    ObjHero() = default;

private:
    void onMovementEvent(eng::Armature* armature, eng::MovementEventType type, const std::string& id);
    // showOverlay on the hero's armature.
    void applyBoneShow(const std::string& bone, bool show) { showOverlay(animation, bone, show); }
    // A move-to of `t` s to `target`, then `then`, as one sequence on the hero.
    void moveThen(float t, eng::Vec2 target, void (*then)(ObjHero*));
    void playMovement(int index, float scaleX);
    void traceState() const;

    int state = 0;
    eng::Armature* animation = nullptr;  // child
    int circleDir = 0;
    int limitCount = 0;
    float wuDiTime = 0;
    bool isWuDi = false;
    float speed = 8;
    float curSpeed = 8;
    bool isSkill0Show = false;
    bool isSkill1Show = false;
    std::function<void()> onDied_;
};
