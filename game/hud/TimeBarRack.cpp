/*
 * Keeps the list of prop time bars and the HUD's children in step. A bar enters both in create,
 * and its out-callback leads to clear, which takes it from both and has neaten close the gap.
 */
#include "game/hud/TimeBarRack.h"

#include "game/run/GameRun.h"

void TimeBarRack::create(int propId) {
    for (ObjPropTimeBar* bar : bars_)
        if (bar->getClassId() == propId && bar->getIsExist()) return;
    // The slot is the list's size before the push: with two bars listed, the new one gets slot 2.
    ObjPropTimeBar* bar = ObjPropTimeBar::create(propId, static_cast<int>(bars_.size()));
    if (!bar) return;
    bar->setOnOut([this](ObjPropTimeBar* out) { clear(out); });
    host_->addChild(bar, 1);
    bars_.pushBack(bar);
}

void TimeBarRack::update(const GameRun& run) {
    // A bar that runs out asks to leave; its removal comes at the end of its slide.
    for (ObjPropTimeBar* bar : eng::RefVector<ObjPropTimeBar>(bars_))
        if (bar->getIsExist()) bar->updateLoadProgress(run.getPropTime(bar->getClassId()));
}

void TimeBarRack::neaten() {
    for (std::size_t i = 0; i < bars_.size(); ++i) {
        ObjPropTimeBar* bar = bars_.at(i);
        bar->setPosId(static_cast<int>(i));
        bar->setState(ObjPropTimeBar::State::kMove);
    }
}

void TimeBarRack::clear(ObjPropTimeBar* bar) {
    // The bar itself makes this call, so the extra reference keeps it alive once the list and the
    // host let go.
    eng::RefPtr<ObjPropTimeBar> hold(bar);
    bars_.eraseObject(bar);
    neaten();
    host_->removeChild(bar);
}
