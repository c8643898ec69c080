/*
 * Builds the HUD over a run, keeps its numbers current and decides what its buttons and the back
 * key do. init loads the layout, the hidden shop and the board, then schedules update, which
 * copies the run's numbers into the labels each frame. Time bars, run panels and suspending panels
 * are left to three helpers that call back into this layer. GameRun::isPause ties the shop to the
 * run: the shop button sets it, and update clears it once the shop is no longer visible. The run
 * may be absent, so most paths test run_ first.
 */
#include "game/hud/LayerData.h"

#include <string>

#include "engine/base/Trace.h"
#include "engine/director/Director.h"
#include "engine/input/Event.h"
#include "engine/ui/LabelWidget.h"
#include "engine/ui/LayoutReader.h"
#include "game/app/GameAssets.h"
#include "game/app/GameData.h"
#include "game/app/ReplaySession.h"
#include "game/menu/LayerRank.h"
#include "game/menu/LayerShop.h"
#include "game/run/GameRun.h"
#include "game/toolkit/Audio.h"
#include "game/toolkit/NodeTool.h"
#include "game/toolkit/PanelTool.h"

namespace {

using game_assets::Sound;
using game_assets::tags::BackKey;
using game_assets::tags::Pause;

// The z-orders of the suspending panels.
constexpr int kPauseZ = 1, kBackKeyZ = 10;
// Over the HUD's own widgets, under its panels (kSubLayerZ).
constexpr int kRacePlateZ = 1;

}  // namespace

// The callbacks capture this and read run_ only when called, so the helpers can be built here
// although the run is handed in later. The suspending panels ask isLeaving through mayOpen, which
// reads the phase held by panels_; the two helpers share no other state here.
LayerData::LayerData()
    : rack_(this),
      panels_({.hud = this,
               .startRun =
                   [this] {
                       if (run_) run_->startGame();
                   },
               .coins = [this] { return getCurMoney(); },
               .distance = [this] { return getCurLength(); },
               .showRank = [this] { setRankShowHide(true); }}),
      suspending_({.hud = this,
                   .mayOpen = [this] { return !isLeaving(); },
                   .toMenu = [this] { leaveTo(Leave::ToMenu); }}) {}

LayerData* LayerData::create(GameScene* scene) {
    auto* layer = new LayerData();
    layer->scene_ = scene;
    return eng::finishCreate(layer, layer->init());
}

bool LayerData::init() {
    if (!LayerBase::init()) return false;
    initData();
    initView();
    scheduleUpdate();
    registerTouch();
    return true;
}

void LayerData::initView() {
    root_ = eng::ui::loadLayout(game_assets::kHudLayout);
    if (root_) {
        addChild(root_);
        for (int tag : {Tag::kShop, Tag::kPause, Tag::kFire, Tag::kShield})
            PanelTool::attachButton(root_, tag, game_assets::kHudLayout, [this](int t) { onHudButton(t); });
    }
    shop_ = LayerShop::create();
    if (shop_) {
        addChild(shop_, kSubLayerZ);
        shop_->setVisible(false);
        shop_->setStartSL(false);
        // The skill buttons' stocks follow each purchase (the coins label is the run's own).
        shop_->setOnPurchase([this] { refreshStocks(); });
        PanelTool::blockTouchesUnder(shop_);
    }
    rank_ = LayerRank::create();
    if (rank_) {
        addChild(rank_, kSubLayerZ);
        rank_->setOnRace([this] { panels_.raceBest(); });
        rank_->setVisible(false);
        PanelTool::blockTouchesUnder(rank_);
    }
    showRacePlate();
    scheduleOnce([this](float dt) { showHelp(dt); }, kHelpDelay, "showHelp");
    // The stocks are shown from the start; the run's numbers take over on the first frame.
    refreshData();
}

void LayerData::onHudButton(int tag) {
    GameRun* r = run_;
    switch (tag) {
        case Tag::kShop:
            // Without a shop there is nothing to hold the run for.
            if (!shop_ || isLeaving()) return;
            // Nothing here undoes this hold when the shop closes; update does, on the first frame
            // that finds the shop invisible.
            GameRun::isPause = true;
            shop_->refreshData();
            shop_->setShowHide(true);
            // Update would do this on the next frame; calling it now hides the banners together
            // with the shop's opening.
            holdBanners();
            break;
        case Tag::kPause:
            stopView();
            break;
        case Tag::kFire:
            Audio::getInstance()->playEffect(Sound::kFire);
            if (r) r->castSkill0();
            break;
        case Tag::kShield:
            Audio::getInstance()->playEffect(Sound::kShield);
            if (r) r->castSkill1();
            break;
        default:
            break;
    }
}

void LayerData::showRacePlate() {
    // The ghost climbs in a race of a run with its hero's track (GameRun adds it).
    const replay::Run* race = replay::Session::get().racing();
    if (!race || race->track.empty()) return;
    eng::ui::Widget* plate = PanelTool::loadCentred(game_assets::kRaceLayout, this);
    if (!plate) return;
    PanelTool::untouchable(plate);
    // If the layout has no label under this tag, the cast gives null and the plate is still shown,
    // with whatever text its layout holds.
    if (auto* best = dynamic_cast<eng::ui::LabelWidget*>(
            PanelTool::child(plate, game_assets::tags::Race::kBest, game_assets::kRaceLayout)))
        best->setString("BEST " + std::to_string(race->distance));
    addChild(plate, kRacePlateZ);
}

void LayerData::hideLiveControls() {
    if (!root_) return;
    for (int tag : {Tag::kShop, Tag::kPause, Tag::kFire, Tag::kShield, Tag::kStock0, Tag::kStock1})
        if (eng::Node* node = root_->getChildByTag(tag)) node->setOpacity(0);
    for (const char* name : Tag::kStockBadges)
        if (eng::Node* node = root_->getChildByName(name)) node->setOpacity(0);
    // The run's numbers from the first frame drawn (the demo comes in without a fade).
    NodeTool::RefreshTextBMFontNum(root_, Tag::kDistance, getCurLength());
    // The refresh in initView left the record's coins in this label, so the run's own count is
    // written over them here instead of waiting for update.
    NodeTool::RefreshTextBMFontNum(root_, Tag::kCoins, getCurMoney());
}

void LayerData::refreshStocks() {
    if (!root_) return;
    GameData* data = GameData::getInstance();
    NodeTool::RefreshTextBMFontNum(root_, Tag::kStock0, data->getPropNum(0));
    NodeTool::RefreshTextBMFontNum(root_, Tag::kStock1, data->getPropNum(1));
}

void LayerData::refreshData() {
    if (!root_) return;
    GameData* data = GameData::getInstance();
    refreshStocks();
    // These are the coins in the record, not the run's; update replaces them on its next frame
    // that has a run and is not held. During init no run has been handed in yet, so the distance
    // below shows 0.
    NodeTool::RefreshTextBMFontNum(root_, Tag::kCoins, data->getMoneyNum());
    NodeTool::RefreshTextBMFontNum(root_, Tag::kDistance, getCurLength());
    if (rank_) rank_->refreshData();
    if (shop_) shop_->refreshData();
}

void LayerData::holdBanners() {
    if (!run_) return;
    // The help panel is up before the run starts, when there are no banners yet.
    const RunPanels::Phase phase = panels_.phase();
    // Every phase except Help and Running counts as a panel being up, Leaving included, so the
    // banners stay hidden until the scene switches, even with nothing else on screen.
    const bool ended = phase != RunPanels::Phase::Help && phase != RunPanels::Phase::Running;
    const bool panelUp = (shop_ && shop_->isVisible()) || (rank_ && rank_->isVisible()) || ended;
    // This runs every frame, so only a change is passed on. If the shop opens and stays up for 100
    // frames, the run hears true once, then false once after it closes.
    if (panelUp == bannersHeld_) return;
    bannersHeld_ = panelUp;
    run_->holdBanners(panelUp);
}

void LayerData::update(float) {
    // Clears the flag whoever set it, so a hold set elsewhere lasts only until the next update
    // while the shop is hidden. Without a shop the flag is never cleared here, which is why the
    // shop button returns before setting it.
    if (shop_ && !shop_->isVisible()) GameRun::isPause = false;
    holdBanners();
    // Must come after the two steps above: the flag has to be cleared before it is tested, and the
    // banners have to be held while the shop is open. Past this point a held run gets neither new
    // numbers nor time bar updates.
    if (GameRun::isPause) return;
    if (GameRun* r = run_) {
        NodeTool::RefreshTextBMFontNum(root_, Tag::kDistance, r->getPathHeight());
        NodeTool::RefreshTextBMFontNum(root_, Tag::kCoins, r->getCurMoneyNum());
    }
    updateBar();
}

void LayerData::registerTouch() {
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    addEventListener(listener);
}

int LayerData::getCurLength() const {
    return run_ ? run_->getPathHeight() : 0;
}

int LayerData::getCurMoney() const {
    return run_ ? run_->getCurMoneyNum() : 0;
}

void LayerData::setRankShowHide(bool show) {
    if (show) {
        // The board shows the record as it is now: the run the results screen has just banked is
        // on it.
        LayerRank* fresh = LayerRank::create();
        // The new board is made before the old one is dropped, so if creation fails the old one
        // stays in use. It starts without the race callback and touch block that initView gave its
        // predecessor, so both are set again. Hiding skips all this and keeps the current board.
        if (fresh) {
            if (rank_) {
                PanelDim::drop(rank_);
                removeChild(rank_);
            }
            rank_ = fresh;
            rank_->setOnRace([this] { panels_.raceBest(); });
            addChild(rank_, kSubLayerZ);
            PanelTool::blockTouchesUnder(rank_);
        }
    }
    if (!rank_) return;
    rank_->setShowHide(show);
    rank_->refreshData();
}

// ---- time bars and panels

void LayerData::updateBar() {
    if (run_) rack_.update(*run_);
}

void LayerData::stopView() {
    suspending_.open(game_assets::kPauseLayout, kPauseZ, Pause::kContinue, Pause::kMenu, "pause");
}

void LayerData::bleakMenuView() {
    suspending_.open(game_assets::kBackKeyLayout, kBackKeyZ, BackKey::kContinue, BackKey::kMenu, "backkey");
}

void LayerData::onBackKey() {
    if (isLeaving()) return;
    // The topmost panel first: the board (over the results), the shop, then the run's own panels.
    if (rank_ && rank_->isVisible()) {
        // The return below is taken even when the board is still animating, so the key press is
        // used up and cannot reach a panel underneath. With the board over the results, one press
        // closes the board and the next goes to the results.
        if (RunPanels::isPanelUp(rank_)) setRankShowHide(false);
        return;
    }
    if (shop_ && shop_->isVisible()) {
        if (RunPanels::isPanelUp(shop_)) shop_->setShowHide(false);
        return;
    }
    // A false result means the run's panels had no use for the key, as in plain running; only then
    // does the back-key panel open.
    if (!panels_.backKey()) bleakMenuView();
}
