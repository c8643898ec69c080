#include "game/menu/MenuScene.h"

#include "engine/director/Director.h"
#include "engine/input/Event.h"
#include "game/app/GameFlow.h"
#include "game/app/HostBridge.h"
#include "game/app/Race.h"
#include "game/menu/LayerHelp.h"
#include "game/menu/LayerMenu.h"
#include "game/menu/LayerRank.h"
#include "game/menu/LayerSetter.h"
#include "game/menu/LayerShop.h"
#include "game/toolkit/Audio.h"
#include "game/toolkit/PanelTool.h"

MenuScene* MenuScene::createScene() {
    return eng::createWith<MenuScene>();
}

bool MenuScene::init() {
    if (!SceneBase::init()) return false;
    Audio::getInstance()->playBGM();
    // Added in this order: of two panels at one z-order the later draws on top.
    menuLayer_ = LayerMenu::create(this);
    if (menuLayer_) addChild(menuLayer_, 0);
    setterLayer_ = LayerSetter::create(this);
    if (setterLayer_) addChild(setterLayer_, 10);
    shopLayer_ = LayerShop::create();
    if (shopLayer_) addChild(shopLayer_, 10);
    rankLayer_ = LayerRank::create();
    if (rankLayer_) addChild(rankLayer_, 12);
    helpLayer_ = LayerHelp::create();
    if (helpLayer_) addChild(helpLayer_, 12);
    wireLayers();
    for (eng::Node* panel : {static_cast<eng::Node*>(setterLayer_), static_cast<eng::Node*>(shopLayer_),
                             static_cast<eng::Node*>(rankLayer_), static_cast<eng::Node*>(helpLayer_)})
        if (panel) panel->setVisible(false);
    refreshData();
    registerBreak();
    // Once the menu is on screen, what a run reads first is read ahead, a step a frame.
    schedule(
        [this](float) {
            GameFlow* flow = GameFlow::get();
            if (!flow || !flow->prefetchRun(prefetchStep_++)) unschedule("prefetch");
        },
        0, "prefetch");
    return true;
}

void MenuScene::wireLayers() {
    if (menuLayer_) {
        LayerMenu::Links links;
        links.play = &MenuScene::playGame;
        links.rank = [this] {
            if (rankLayer_) rankLayer_->setShowHide(true);
        };
        links.shop = [this] {
            if (shopLayer_) shopLayer_->setShowHide(true);
        };
        links.settings = [this] { setSetterLayerShowHide(true); };
        links.help = [this] {
            if (helpLayer_) helpLayer_->setShowHide(true);
        };
        menuLayer_->setLinks(std::move(links));
    }
    // A race starts as the play button's run does, once the board has armed it.
    if (rankLayer_)
        rankLayer_->setOnRace([this] {
            if (race::armNext()) scheduleOnce(&MenuScene::playGame, 0, "playGame");
        });
    if (setterLayer_) setterLayer_->setOnClose([this] { setSetterLayerShowHide(false); });
    if (shopLayer_) {
        shopLayer_->setOnStart(&MenuScene::playGame);
        // The top bar's coins and stocks follow each purchase.
        shopLayer_->setOnPurchase([this] {
            if (menuLayer_) menuLayer_->refreshData();
        });
    }
}

void MenuScene::setSetterLayerShowHide(bool show) {
    if (!setterLayer_) return;
    PanelTool::showHide(setterLayer_, "settings", show);
}

void MenuScene::refreshData() {
    if (menuLayer_) menuLayer_->refreshData();
    if (setterLayer_) setterLayer_->refreshData();
    if (shopLayer_) shopLayer_->refreshData();
    if (rankLayer_) rankLayer_->refreshData();
}

void MenuScene::playGame(float) {
    if (GameFlow* flow = GameFlow::get()) flow->toNewRun(kPlayFade);
}

void MenuScene::registerBreak() {
    auto* listener = eng::EventListenerKeyboard::create();
    // Whichever key the platform reports; the host decides what exiting means.
    listener->onKeyReleased = [](eng::KeyCode, eng::Event*) { HostBridge::callGameExit(); };
    addEventListener(listener);
}
