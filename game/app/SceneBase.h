// The bases of every scene and screen layer of the game, with the hooks the scenes use to drive
// their layers: refreshData re-reads what a screen shows, setShowHide opens and closes a panel.
#pragma once

#include "engine/scene/Scene.h"

class SceneBase : public eng::Scene {
public:
    bool init() override;
    // Scenes override it to make each of their layers re-read the data it shows.
    virtual void refreshData() {}
    // True for the scene a run plays in, where a touch on no button is a jump.
    virtual bool takesJumps() const { return false; }
};

class LayerBase : public eng::Layer {
public:
    bool init() override;
    // Layers override it to re-read the player record or the run state.
    virtual void refreshData() {}
    // Panels override it: true shows with the pop-in, false hides with the shrink-out.
    virtual void setShowHide(bool) {}
};
