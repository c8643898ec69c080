/*
 * Banks a finished run while the results screen is being built, then plays the distance count over
 * what was stored. init() reads the coins and distance through the callbacks in run_, saves them,
 * and fixes previousBest_ as the mark for the badge and the best label. countStep() then moves
 * shown_ up to the distance and unschedules itself. Without a layout root_ stays null: the run is
 * still banked and the count still ends, with nothing drawn.
 */
#include "game/hud/LayerTotal.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/base/Trace.h"
#include "engine/director/Director.h"
#include "engine/ui/LayoutReader.h"
#include "game/app/GameAssets.h"
#include "game/app/GameData.h"
#include "game/app/Race.h"
#include "game/app/ReplaySession.h"
#include "game/toolkit/Audio.h"
#include "game/toolkit/NodeTool.h"
#include "game/toolkit/PanelTool.h"

LayerTotal* LayerTotal::create(RunLinks run) {
    auto* layer = new LayerTotal();
    // Set before init(), which already calls the coins and distance links.
    layer->run_ = std::move(run);
    return eng::finishCreate(layer, layer->init());
}

bool LayerTotal::init() {
    if (!LayerBase::init()) return false;
    // Pops in and shrinks about the screen's centre, as every layer scales about its middle.

    Audio::getInstance()->playEffect(game_assets::Sound::kResults);
    root_ = eng::ui::loadLayout(game_assets::kResultsLayout);
    if (root_) {
        addChild(root_, 0);
        for (int tag : {Tag::kMenu, Tag::kRank, Tag::kAgain, Tag::kClose, Tag::kRace})
            PanelTool::attachButton(root_, tag, game_assets::kResultsLayout, [this](int t) { onButton(t); });
        // The race button, on the taller panel, only when there is a best run to race.
        const bool canRace = run_.race && race::best();
        eng::Node* button = root_->getChildByTag(Tag::kRace);
        eng::Node* tall = root_->getChildByName("panel race");
        eng::Node* panel = root_->getChildByName("panel");
        // The swap needs both panels; if either is missing from the layout, the panels stay as
        // loaded and the race button is hidden.
        if (button) button->setVisible(canRace && tall && panel);
        if (canRace && tall && panel) {
            tall->setVisible(true);
            panel->setVisible(false);
        }
    }

    // Banked once, before anything is shown: the coins, then the ranking, as one write.
    GameData* data = GameData::getInstance();
    const int coins = runCoins();
    const int distance = runDistance();
    // Must be read before saveRun() enters this distance into the ranking, or a new record would
    // be compared with itself and never count as better.
    previousBest_ = data->getLengthRank(0);
    // With the run's replay, when the session kept one (a run played back has none to bank).
    data->saveRun(coins, distance, replay::Session::get().takeReplay(distance, coins));
    eng::Trace& trace = eng::Trace::get();
    if (trace.enabled())
        trace.emit("bank", {{"coins", coins}, {"distance", distance}, {"best", previousBest_}});
    // Label 30 keeps the best before this run until the count ends.
    if (root_) {
        NodeTool::RefreshTextBMFontNum(root_, Tag::kBest, previousBest_);
        NodeTool::RefreshTextBMFontNum(root_, Tag::kCoins, coins);
    }
    showDistance(shown_);

    counting_ = true;
    schedule([this](float dt) { countStep(dt); }, 0, "count");
    scheduleUpdate();
    return true;
}

void LayerTotal::onButton(int tag) {
    switch (tag) {
        case Tag::kMenu:
        case Tag::kClose:
            if (run_.toMenu) run_.toMenu();
            break;
        case Tag::kRank:
            if (run_.showRank) run_.showRank();
            break;
        case Tag::kAgain:
            if (run_.again) run_.again();
            break;
        case Tag::kRace:
            if (run_.race) run_.race();
            break;
        default:
            break;
    }
}

bool LayerTotal::showsRace() const {
    eng::Node* button = root_ ? root_->getChildByTag(Tag::kRace) : nullptr;
    return button && button->isVisible();
}

void LayerTotal::refreshData() {
    if (!root_) return;
    // The run is already in the ranking when the count ends, so place 0 then gives the new record.
    NodeTool::RefreshTextBMFontNum(root_, Tag::kBest, GameData::getInstance()->getLengthRank(0));
    NodeTool::RefreshTextBMFontNum(root_, Tag::kCoins, runCoins());
}

// With a distance of 25 and a previous best of 12 the label shows 10, 20, 25: the badge pops at
// 20, and the third step reaches 30 and is cut back to 25. A distance of 0 ends on the first step.
void LayerTotal::countStep(float) {
    shown_ += kCountStep;
    const int distance = runDistance();
    // The badge pops up as the count passes the best before this run, for a strictly better run.
    if (distance > previousBest_ && std::min(shown_, distance) > previousBest_) showRecordBadge();
    if (shown_ >= distance) {
        shown_ = distance;
        if (distance > previousBest_) refreshData();
        counting_ = false;
        unschedule("count");
    }
    showDistance(shown_);
}

void LayerTotal::showDistance(int distance) {
    if (!root_) return;
    // The text is set first because its width decides where the group starts.
    NodeTool::RefreshTextBMFontNum(root_, Tag::kDistance, distance);
    eng::Node* number = root_->getChildByTag(Tag::kDistance);
    eng::Node* icon = root_->getChildByName("distance icon");
    if (!number || !icon) return;
    constexpr float kGap = 14;
    const float numberWidth = number->getContentSize().width * number->getScaleX();
    const float iconWidth = icon->getContentSize().width * icon->getScaleX();
    // For a root 640 wide, an icon of 40 and a number of 100, the group is 154 wide and starts at
    // 320 - 77 = 243.
    const float left = root_->getContentSize().width / 2 - (iconWidth + kGap + numberWidth) / 2;
    icon->setPositionX(left + iconWidth / 2);
    number->setPositionX(left + iconWidth + kGap + numberWidth * number->getAnchorPoint().x);
}

void LayerTotal::showRecordBadge() {
    eng::Node* badge = root_ ? root_->getChildByTag(Tag::kNewRecord) : nullptr;
    // Called on each step past the old best, so the badge's own visibility keeps the pop from
    // restarting.
    if (!badge || badge->isVisible()) return;
    badge->setVisible(true);
    badge->setScale(0.3f);
    badge->runAction(
        eng::Sequence::create({eng::ScaleTo::create(0.15f, 1.15f), eng::ScaleTo::create(0.1f, 1.0f)}));
}

int LayerTotal::runCoins() const {
    return run_.coins ? run_.coins() : 0;
}

int LayerTotal::runDistance() const {
    // Asked again at each count step, so what the link captures must stay valid while the count
    // runs.
    return run_.distance ? run_.distance() : 0;
}
