// The HUD's time bars: the ordered list of the bars of the running props, one a prop, each in the
// slot of its index (ObjPropTimeBar). A bar is created when its prop starts, shows the prop's time
// every frame, and when it has slid out it is unlisted, the others re-slot and it leaves the HUD.
#pragma once

#include "engine/base/RefVector.h"
#include "game/hud/ObjPropTimeBar.h"

class GameRun;

class TimeBarRack {
public:
    // The bars are children of `host` (the HUD layer, z 1); non-owning.
    explicit TimeBarRack(eng::Node* host) : host_(host) {}

    // A bar for the prop, unless one that still counts is listed (it refills by itself).
    void create(int propId);
    // Every counting bar shows its prop's remaining time.
    void update(const GameRun& run);
    // Every listed bar moves to the slot of its index.
    void neaten();
    // A bar that has slid out: unlisted, the others re-slot, the bar leaves the HUD.
    void clear(ObjPropTimeBar* bar);
    const eng::RefVector<ObjPropTimeBar>& bars() const { return bars_; }

private:
    eng::Node* host_;
    eng::RefVector<ObjPropTimeBar> bars_;
};
