// The results screen over a finished run, as a player reaches it: the run ends at distance 500 with
// both skills' bars up, the death shows the failure panel, closing it shows the results.
#pragma once

#include "game/app/GameScene.h"
#include "game/hud/LayerData.h"
#include "game/objects/ObjHero.h"
#include "game/objects/ObjIds.h"
#include "game/run/GameRun.h"

namespace bench {

inline void showResults(GameScene* scene) {
    GameRun* run = scene->getGameLayer();
    run->castSkill0();
    run->castSkill1();
    run->getHero()->setState(HeroState::kDie);
    run->setPathHeight(500);
    LayerData* data = scene->getDataLayer();
    data->failView();
    data->removeChildByTag(LayerData::kFailureTag);
    data->totalView();
}

}  // namespace bench
