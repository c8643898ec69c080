#include "game/app/GameScene.h"

#include "engine/director/Director.h"
#include "engine/input/Event.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/course/GlobalsData.h"
#include "game/hud/LayerBg.h"
#include "game/hud/LayerData.h"
#include "game/menu/MenuScene.h"
#include "game/run/GameRun.h"

GameScene* GameScene::createScene() {
    auto* scene = new GameScene();
    // The world exists before the layers are built: their bodies join it as they are added.
    bool ok = eng::PhysicsWorld::attach(scene, _GRAVITY) != nullptr && scene->init();
    return eng::finishCreate(scene, ok);
}

bool GameScene::init() {
    if (!SceneBase::init()) return false;
    bgLayer_ = LayerBg::create(this);
    if (bgLayer_) addChild(bgLayer_, -1);
    gameLayer_ = GameRun::create(this);
    if (gameLayer_) addChild(gameLayer_, 0);
    dataLayer_ = LayerData::create(this);
    if (dataLayer_) addChild(dataLayer_, 1);
    registerBreak();
    return true;
}

void GameScene::refreshData() {
    if (bgLayer_) bgLayer_->refreshData();
    if (gameLayer_) gameLayer_->refreshData();
    if (dataLayer_) dataLayer_->refreshData();
}

void GameScene::gotoMySelf(float) {
    if (GameScene* next = createScene())
        eng::Director::get().replaceSceneWithFade(next, 1.0f, eng::Color3B::black());
}

void GameScene::gotoMainMenuScene(float) {
    if (MenuScene* next = MenuScene::createScene())
        eng::Director::get().replaceSceneWithFade(next, 1.0f, eng::Color3B::black());
}

void GameScene::registerBreak() {
    auto* listener = eng::EventListenerKeyboard::create();
    listener->onKeyReleased = [this](eng::KeyCode, eng::Event*) {
        if (dataLayer_) dataLayer_->bleakMenuView();
    };
    addEventListener(listener);
}
