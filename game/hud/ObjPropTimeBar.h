// The time bar of one active prop at the upper left of the HUD: the frame "bar/wb0.png", the prop's
// icon and a fill ("bar/wb1.png") that shrinks towards its left edge as the prop's time runs down.
// It slides in from the left to its slot (slot p's centre at H − (h × p + 70), resting x w / 2 + 20),
// slides to a new slot when the HUD re-slots its bars, and slides out when the time reaches zero, at
// the end of which it calls what its owner handed it (setOnOut), which drops it.
//
// States (setState): 0 access (sliding in), 1 common (resting), 2 move (to its slot), 3 out.
// Trace: "bar" {prop, slot, state} on each state change.
#pragma once

#include <functional>

#include "engine/base/Geometry.h"
#include "engine/scene/Sprite.h"

namespace eng {
class ProgressTimer;
}

class ObjPropTimeBar : public eng::Sprite {
public:
    struct State {
        static constexpr int kAccess = 0, kCommon = 1, kMove = 2, kOut = 3;
    };
    static constexpr float kSlide = 0.2f;

    static ObjPropTimeBar* create(int classId, int posId);
    // The class initialiser; false only if the sprite's own initialisation fails.
    virtual bool init(int classId, int posId);
    virtual int getClassId() const { return classId_; }
    virtual void setClassId(int v) { classId_ = v; }
    virtual int getPosId() const { return posId_; }
    virtual void setPosId(int v) { posId_ = v; }
    virtual bool getIsExist() const { return isExist_; }
    virtual void setIsExist(bool v) { isExist_ = v; }

    // Called with this bar when its slide out ends.
    void setOnOut(std::function<void(ObjPropTimeBar*)> onOut) { onOut_ = std::move(onOut); }

    int getState() const { return state_; }
    void setState(int state);
    // The fill from the prop's remaining seconds; at zero or below the bar leaves (once).
    void updateLoadProgress(float remaining);

    // Where the centre of slot p lies, and the resting and off-screen x.
    float slotY(int posId) const;
    float restX() const;
    float offX() const;
    eng::ProgressTimer* getFill() const { return fill_; }

    ObjPropTimeBar() = default;

private:
    using eng::Sprite::init;
    // A 0.2 s move to `to`, then `then`, as one action tagged `tag`.
    void slideTo(eng::Vec2 to, int tag, void (*then)(ObjPropTimeBar*));

    int state_ = State::kAccess;
    int classId_ = 0;
    int posId_ = 0;
    bool isExist_ = true;
    eng::ProgressTimer* fill_ = nullptr;  // child, z 2
    eng::Size visibleSize_;
    std::function<void(ObjPropTimeBar*)> onOut_;
};
