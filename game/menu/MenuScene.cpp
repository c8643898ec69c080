#include "game/menu/MenuScene.h"

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/files/FileSystem.h"
#include "engine/input/Event.h"
#include "game/app/GameAssets.h"
#include "game/app/GameFlow.h"
#include "game/app/HostBridge.h"
#include "game/app/Race.h"
#include "game/app/RankReplays.h"
#include "game/app/ReplayFormat.h"
#include "game/app/ReplaySession.h"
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
    registerIdle();
    schedule([this](float dt) { countIdle(dt); }, 0, "idle");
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
    // The help layer is left out, since its page shows nothing from the player record.
    if (rankLayer_) rankLayer_->refreshData();
}

void MenuScene::playGame(float) {
    if (GameFlow* flow = GameFlow::get()) flow->toNewRun(kPlayFade);
}

void MenuScene::registerBreak() {
    auto* listener = eng::EventListenerKeyboard::create();
    // Whichever key the platform reports; the host decides what exiting means.
    listener->onKeyReleased = [this](eng::KeyCode, eng::Event*) {
        idle_ = 0;
        HostBridge::callGameExit();
    };
    listener->onKeyPressed = [this](eng::KeyCode, eng::Event*) { idle_ = 0; };
    addEventListener(listener);
}

void MenuScene::registerIdle() {
    // Above every layer, so it hears each touch first; it claims none, so the touch goes on.
    auto* watcher = eng::Node::create();
    addChild(watcher, 1000);
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](eng::Touch*, eng::Event*) {
        idle_ = 0;
        return false;
    };
    watcher->addEventListener(listener);
}

void MenuScene::countIdle(float dt) {
    // Only the bare menu counts: a panel open (or popping in) is the player reading it.
    bool panelUp = false;
    for (eng::Node* panel : {static_cast<eng::Node*>(setterLayer_), static_cast<eng::Node*>(shopLayer_),
                             static_cast<eng::Node*>(rankLayer_), static_cast<eng::Node*>(helpLayer_)})
        panelUp = panelUp || (panel && panel->isVisible());
    auto& director = eng::Director::get();
    if (panelUp || director.isInTransition() || director.getRunningScene() != this) {
        idle_ = 0;
        return;
    }
    idle_ += dt;
    // Frames of 1/60 s add up to 20 s only within a rounding error.
    if (idle_ + 1e-6 < kIdleDemoAfter) return;
    idle_ = 0;
    startDemo();
}

bool MenuScene::startDemo() {
    // Each source that cannot be played is said once a process and not tried again.
    static bool bestRefused = false, shippedRefused = false;
    auto tryPlay = [](const std::string& bytes, const std::string& name, bool& refused) {
        if (refused || bytes.empty()) return false;
        std::string error;
        auto file = replay::decode(bytes, error);
        if (file && file->runs.empty()) error = "the replay holds no run";
        if (!file || file->runs.empty()) {
            eng::log::problem(name, error);
            refused = true;
            return false;
        }
        replay::Session::get().watch(file->runs.front(), name);
        return true;
    };
    bool started = tryPlay(rank_replays::get(0), "ranked run 1", bestRefused);
    if (!started && !shippedRefused) {
        std::string error;
        auto bytes = eng::FileSystem::get().readBytes(game_assets::kDemoReplay, &error);
        if (!bytes) {
            eng::log::problem(game_assets::kDemoReplay, error);
            shippedRefused = true;
        } else {
            started =
                tryPlay(std::string(bytes->begin(), bytes->end()), game_assets::kDemoReplay, shippedRefused);
        }
    }
    if (!started) return false;
    // Held from before the run is built (its hero's first landing sounds then); the demo's end
    // lets them go again.
    Audio::getInstance()->holdEffects(true);
    GameFlow* flow = GameFlow::get();
    if (flow) flow->toWatch(GameFlow::Watch::Demo, 0);
    if (!flow || eng::Director::get().getRunningScene() == this) {
        // No demo scene came: nothing to watch after all.
        replay::Session::get().endWatch();
        Audio::getInstance()->holdEffects(false);
        return false;
    }
    return true;
}

void MenuScene::showRankingAtOnce() {
    if (!rankLayer_) return;
    PanelTool::tracePanel("rank", true);
    rankLayer_->setVisible(true);
}
