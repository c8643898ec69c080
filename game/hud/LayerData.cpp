#include "game/hud/LayerData.h"

#include "engine/base/Trace.h"
#include "engine/director/Director.h"
#include "engine/input/Event.h"
#include "engine/ui/LayoutReader.h"
#include "game/app/GameAssets.h"
#include "game/app/GameData.h"
#include "game/menu/LayerRank.h"
#include "game/menu/LayerShop.h"
#include "game/run/GameRun.h"
#include "game/toolkit/Audio.h"
#include "game/toolkit/NodeTool.h"
#include "game/toolkit/PanelTool.h"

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
        blockTouchesUnder(shop_);
    }
    rank_ = LayerRank::create();
    if (rank_) {
        addChild(rank_, kSubLayerZ);
        rank_->setVisible(false);
        blockTouchesUnder(rank_);
    }
    scheduleOnce([this](float dt) { showHelp(dt); }, kHelpDelay, "showHelp");
    // The stocks are shown from the start; the run's numbers take over on the first frame.
    refreshData();
}

GameRun* LayerData::run() const {
    return run_;
}

void LayerData::onHudButton(int tag) {
    GameRun* r = run();
    switch (tag) {
        case Tag::kShop:
            // Without a shop there is nothing to hold the run for.
            if (!shop_ || leaving_) return;
            GameRun::isPause = true;
            shop_->refreshData();
            shop_->setShowHide(true);
            break;
        case Tag::kPause:
            stopView();
            break;
        case Tag::kFire:
            Audio::getInstance()->playEffect(3);
            if (r) r->castSkill0();
            break;
        case Tag::kShield:
            Audio::getInstance()->playEffect(14);
            if (r) r->castSkill1();
            break;
        default:
            break;
    }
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
    NodeTool::RefreshTextBMFontNum(root_, Tag::kCoins, data->getMoneyNum());
    NodeTool::RefreshTextBMFontNum(root_, Tag::kDistance, getCurLength());
    if (rank_) rank_->refreshData();
    if (shop_) shop_->refreshData();
}

void LayerData::update(float) {
    if (shop_ && !shop_->isVisible()) GameRun::isPause = false;
    if (GameRun::isPause) return;
    if (GameRun* r = run()) {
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
    GameRun* r = run();
    return r ? r->getPathHeight() : 0;
}

int LayerData::getCurMoney() const {
    GameRun* r = run();
    return r ? r->getCurMoneyNum() : 0;
}

void LayerData::setRankShowHide(bool show) {
    if (show) {
        // The board shows the record as it is now: the run the results screen has just banked is
        // on it.
        LayerRank* fresh = LayerRank::create();
        if (fresh) {
            if (rank_) {
                PanelDim::drop(rank_);
                removeChild(rank_);
            }
            rank_ = fresh;
            addChild(rank_, kSubLayerZ);
            blockTouchesUnder(rank_);
        }
    }
    if (!rank_) return;
    rank_->setShowHide(show);
    rank_->refreshData();
}

void LayerData::blockTouchesUnder(eng::Node* layer, std::function<bool()> open) {
    // While the layer shows, a touch its buttons leave reaches nothing under it, also while it pops
    // in (and covers less than the screen); with `open`, only while that says so.
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [layer, open = std::move(open)](eng::Touch*, eng::Event*) {
        return layer->isVisibleInTree() && (!open || open());
    };
    layer->addEventListener(listener);
}

void LayerData::tracePanel(const char* name, bool show) {
    PanelTool::tracePanel(name, show);
}

void LayerData::leaveTo(Leave to) {
    if (leaving_ || !onLeave_) return;
    leaving_ = true;
    scheduleOnce([onLeave = onLeave_, to](float) { onLeave(to); }, 0, "leave");
}

// ---- time bars

void LayerData::createTimeBar(int propId) {
    for (ObjPropTimeBar* bar : bars_)
        if (bar->getClassId() == propId && bar->getIsExist()) return;
    ObjPropTimeBar* bar = ObjPropTimeBar::create(propId, static_cast<int>(bars_.size()));
    if (!bar) return;
    bar->setOnOut([this](ObjPropTimeBar* out) { clearBar(out); });
    addChild(bar, 1);
    bars_.pushBack(bar);
}

void LayerData::updateBar() {
    GameRun* r = run();
    if (!r) return;
    // A bar that runs out asks to leave; its removal comes at the end of its slide.
    for (ObjPropTimeBar* bar : eng::RefVector<ObjPropTimeBar>(bars_))
        if (bar->getIsExist()) bar->updateLoadProgress(r->getPropTime(bar->getClassId()));
}

void LayerData::neatenAllBar() {
    for (std::size_t i = 0; i < bars_.size(); ++i) {
        ObjPropTimeBar* bar = bars_.at(i);
        bar->setPosId(static_cast<int>(i));
        bar->setState(ObjPropTimeBar::State::kMove);
    }
}

void LayerData::clearBar(ObjPropTimeBar* bar) {
    eng::RefPtr<ObjPropTimeBar> hold(bar);
    bars_.eraseObject(bar);
    neatenAllBar();
    removeChild(bar);
}
