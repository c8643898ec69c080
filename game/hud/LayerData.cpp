#include "game/hud/LayerData.h"

#include "game/app/GameScene.h"
#include "game/run/GameRun.h"

LayerData* LayerData::create(GameScene* scene) {
    auto* layer = new LayerData();
    layer->scene_ = scene;
    return eng::finishCreate(layer, layer->init());
}

bool LayerData::init() {
    if (!LayerBase::init()) return false;
    scheduleOnce(
        [this](float) {
            if (GameRun* run = scene_->getGameLayer()) run->startGame();
        },
        0.3f, "start");
    return true;
}

void LayerData::failView() {
    if (failShown_) return;
    failShown_ = true;
    scheduleOnce([this](float dt) { scene_->gotoMySelf(dt); }, 1.0f, "fail");
}

void LayerData::bleakMenuView() {}

void LayerData::createTimeBar(int) {}
