// The in-run display layer over the run controller (z 1). For now it carries what the run needs
// from it: it starts the run 0.3 s after the scene is built, and when the run is lost it starts a
// new run 1 s later. The HUD's widgets, time bars and panels build on this.
#pragma once

#include "game/app/SceneBase.h"

class GameScene;

class LayerData : public LayerBase {
public:
    static LayerData* create(GameScene* scene);
    bool init() override;

    // Opens the failure panel once per run; later calls are ignored.
    void failView();
    // The back-key panel.
    void bleakMenuView();
    // A prop started: its time bar slides in (none yet).
    void createTimeBar(int propId);
    void refreshData() override {}

private:
    GameScene* scene_ = nullptr;  // owner, not owned
    bool failShown_ = false;
};
