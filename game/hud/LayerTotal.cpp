/*
 * Saves the finished run while the results screen is being built, then counts the distance up from
 * zero on screen. Coins and distance come from the HUD, which reads them from the run. The
 * previous best is kept aside, so the end of the count can tell whether a new record has to be
 * shown. Buttons that leave go through the HUD, which allows one scene switch.
 */
#include "game/hud/LayerTotal.h"

#include "engine/base/Trace.h"
#include "engine/director/Director.h"
#include "engine/ui/LayoutReader.h"
#include "game/app/GameAssets.h"
#include "game/app/GameData.h"
#include "game/app/GameScene.h"
#include "game/hud/LayerData.h"
#include "game/menu/PanelTool.h"
#include "game/toolkit/Audio.h"
#include "game/toolkit/NodeTool.h"

namespace {

constexpr int kResultsSound = 16;

}  // namespace

LayerTotal* LayerTotal::create(LayerData* hud) {
    auto* layer = new LayerTotal();
    // init reads the run's numbers through the HUD without a null test, so it must be given and
    // set first.
    layer->hud_ = hud;
    return eng::finishCreate(layer, layer->init());
}

bool LayerTotal::init() {
    if (!LayerBase::init()) return false;
    // Pops in and shrinks about the screen's centre, as every layer scales about its middle.

    Audio::getInstance()->playEffect(kResultsSound);
    root_ = eng::ui::loadLayout(game_assets::kResultsLayout);
    if (root_) {
        addChild(root_, 0);
        for (int tag : {Tag::kMenu, Tag::kRank, Tag::kAgain, Tag::kClose})
            PanelTool::attachButton(root_, tag, game_assets::kResultsLayout, [this](int t) { onButton(t); });
    }

    // Banked once, before anything is shown: the coins, then the ranking, as one write.
    GameData* data = GameData::getInstance();
    const int coins = hud_->getCurMoney();
    const int distance = hud_->getCurLength();
    // Read before saving, because afterwards the first rank may already be this run.
    previousBest_ = data->getLengthRank(0);
    data->saveRun(coins, distance);
    eng::Trace& trace = eng::Trace::get();
    if (trace.enabled())
        trace.emit("bank", {{"coins", coins}, {"distance", distance}, {"best", previousBest_}});
    // Label 30 keeps the best before this run until the count ends.
    if (root_) {
        NodeTool::RefreshTextBMFontNum(root_, Tag::kBest, previousBest_);
        NodeTool::RefreshTextBMFontNum(root_, Tag::kCoins, coins);
    }

    counting_ = true;
    // An interval of 0 runs the step on every frame; countStep uses the name to stop it.
    schedule([this](float dt) { countStep(dt); }, 0, "count");
    scheduleUpdate();
    return true;
}

void LayerTotal::onButton(int tag) {
    switch (tag) {
        case Tag::kMenu:
        case Tag::kClose:
            hud_->leaveTo(&GameScene::gotoMainMenuScene);
            break;
        case Tag::kRank:
            // The HUD rebuilds the board here, so the run saved in init is on it.
            hud_->setRankShowHide(true);
            break;
        case Tag::kAgain:
            hud_->leaveTo(&GameScene::gotoMySelf);
            break;
        default:
            break;
    }
}

void LayerTotal::refreshData() {
    if (!root_) return;
    NodeTool::RefreshTextBMFontNum(root_, Tag::kBest, GameData::getInstance()->getLengthRank(0));
    NodeTool::RefreshTextBMFontNum(root_, Tag::kCoins, hud_->getCurMoney());
}

void LayerTotal::countStep(float) {
    shown_ += kCountStep;
    const int distance = hud_->getCurLength();
    // The last step usually overshoots, so the number is cut to the exact distance. A run of 0
    // ends on the first step. With an earlier best of 400, a run of 500 updates the best label
    // here, while a run of exactly 400 leaves it.
    if (shown_ >= distance) {
        shown_ = distance;
        if (distance > previousBest_) refreshData();
        counting_ = false;
        unschedule("count");
    }
    NodeTool::RefreshTextBMFontNum(root_, Tag::kDistance, shown_);
}
