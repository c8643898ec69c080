/*
 * Builds the scene of one run, live or watched, and ties its layers together. A factory attaches
 * the physics world and then calls init, which creates the layers, wires them through call-backs
 * and registers the key listener and the after-step hook. The replay session is told when the run
 * is built, entered and failed. Leaving goes through the scene flow, and a separate stepwise
 * loader reads assets ahead of the first run.
 */
#include "game/app/GameScene.h"

#include <iterator>

#include "engine/armature/ArmatureDataManager.h"
#include "engine/director/Director.h"
#include "engine/input/Event.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/ImageDecoder.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/SceneReader.h"
#include "game/app/GameAssets.h"
#include "game/app/GameFlow.h"
#include "game/app/ReplaySession.h"
#include "game/course/GlobalsData.h"
#include "game/course/LayerMap.h"
#include "game/course/LayerMapManage.h"
#include "game/hud/LayerBg.h"
#include "game/hud/LayerData.h"
#include "game/hud/LayerWatch.h"
#include "game/run/GameRun.h"

// Steps form four consecutive ranges: 0 for images, 1 to kChunks for chunks, the next kArmatures
// for animations and the last kPanels for panels. The highest range is tested first, so each
// branch checks only its lower bound. A step outside them all loads nothing.
bool GameScene::prefetch(int step) {
    constexpr int kChunks = LayerMapManage::kKinds * LayerMapManage::kChunksPerKind;
    constexpr int kArmatures = int(std::size(game_assets::kRunArmatures));
    // The run's panels and its scene file, built once and dropped: their images stay in the cache.
    static constexpr const char* kLayouts[] = {game_assets::kHudLayout, game_assets::kPauseLayout,
                                               game_assets::kBackKeyLayout, game_assets::kFailureLayout,
                                               game_assets::kResultsLayout};
    // The scene file takes one step after the layouts: five layouts make six panel steps.
    constexpr int kPanels = int(std::size(kLayouts)) + 1;
    if (step < 0 || step > kChunks + kArmatures + kPanels) return false;
    if (step > kChunks + kArmatures) {
        const int panel = step - kChunks - kArmatures - 1;
        if (panel < int(std::size(kLayouts)))
            eng::ui::loadLayout(kLayouts[panel]);
        else
            eng::ui::loadSceneFile(game_assets::kGameSceneFile);
        // The last step does its work and returns false in the same call.
        return step < kChunks + kArmatures + kPanels;
    }
    if (step > kChunks) {
        const auto& a = game_assets::kRunArmatures[step - kChunks - 1];
        eng::ArmatureDataManager::get().addArmatureFileInfo(a.image, a.plist, a.exportJson);
        return true;
    }
    if (step > 0) {
        // Goes kind by kind: step 1 is chunk 0 of kind 0, step kChunksPerKind + 1 is chunk 0 of
        // kind 1.
        const int chunk = step - 1;
        LayerMap::loadShared(LayerMap::fileName(chunk / LayerMapManage::kChunksPerKind,
                                                chunk % LayerMapManage::kChunksPerKind));
        return true;
    }
    if (eng::ImageDecoder::get().running()) {
        auto& cache = eng::TextureCache::get();
        for (const auto& armature : game_assets::kRunArmatures) cache.load(armature.image);
        for (const auto& image : game_assets::kFixedImages) cache.load(image.file);
        for (const char* image : game_assets::kBanners) cache.load(image);
        for (const auto& strip : game_assets::kDigitStrips) cache.load(strip.file);
        for (const char* image : {game_assets::kBarFrame, game_assets::kBarFill}) cache.load(image);
        for (const char* image : game_assets::kBarIcons) cache.load(image);
    }
    // True even when the images were skipped, or the caller would stop before the chunks.
    return true;
}

GameScene* GameScene::createScene() {
    auto* scene = new GameScene();
    // The world exists before the layers are built: their bodies join it as they are added.
    bool ok = eng::PhysicsWorld::attach(scene, _GRAVITY) != nullptr && scene->init();
    return eng::finishCreate(scene, ok);
}

GameScene* GameScene::createWatchScene(GameFlow::Watch from) {
    auto* scene = new GameScene();
    // Both are set before init, which reads them to decide on the watch layer and the effects.
    scene->watching_ = true;
    scene->watchFrom_ = from;
    bool ok = eng::PhysicsWorld::attach(scene, _GRAVITY) != nullptr && scene->init();
    return eng::finishCreate(scene, ok);
}

bool GameScene::init() {
    if (!SceneBase::init()) return false;
    replay::Session::get().runBuilt();
    bgLayer_ = LayerBg::create(this);
    if (bgLayer_) addChild(bgLayer_, -1);
    gameLayer_ = GameRun::create(this);
    if (gameLayer_) addChild(gameLayer_, 0);
    dataLayer_ = LayerData::create(this);
    if (dataLayer_) addChild(dataLayer_, 1);
    if (watching_) {
        watchLayer_ = LayerWatch::create(watchFrom_, gameLayer_);
        if (watchLayer_) addChild(watchLayer_, kWatchZ);
        if (gameLayer_ && watchFrom_ == GameFlow::Watch::Demo) gameLayer_->setEffectsShown(false);
    }
    // Must follow the creation of the layers: the call-backs copy the pointers as they stand, so a
    // watch layer made later would be missed and a failure would open the HUD's panel.
    wireLayers();
    // Nothing on screen asks for a touch the watch does not take.
    if (watching_ && dataLayer_) dataLayer_->hideLiveControls();
    registerBreak();
    // After the physics world's step (its hook came first, with the world): the hero as the
    // frame leaves it.
    addPostUpdate([this](float) {
        if (gameLayer_) gameLayer_->afterFrame();
    });
    // A layer that could not be created does not fail the scene, hence the null checks wherever
    // one is used.
    return true;
}

void GameScene::wireLayers() {
    // Each layer is handed what it reads and tells what happens through call-backs; only the scene
    // knows all three.
    if (gameLayer_ && bgLayer_) bgLayer_->setHero(gameLayer_->getHero());
    if (dataLayer_) {
        dataLayer_->setRun(gameLayer_);
        dataLayer_->setOnLeave([this](LayerData::Leave to) {
            if (to == LayerData::Leave::ToMenu)
                gotoMainMenuScene(0);
            else
                gotoMySelf(0);
        });
    }
    if (gameLayer_ && dataLayer_) {
        LayerData* hud = dataLayer_;
        gameLayer_->setOnPropStarted([hud](int propId) { hud->createTimeBar(propId); });
        GameRun* run = gameLayer_;
        LayerWatch* watch = watchLayer_;
        // The session gets the distance and coins before either panel opens. In a live run watch
        // is null, which sends the failure to the HUD.
        gameLayer_->setOnFailed([hud, run, watch] {
            replay::Session::get().runEnded(run->getPathHeight(), run->getCurMoneyNum());
            // A watched run ends with the watch's own panel; nothing is banked.
            if (watch)
                watch->runEnded();
            else
                hud->failView();
        });
    }
}

void GameScene::onEnter() {
    SceneBase::onEnter();
    replay::Session::get().runEntered(this);
}

void GameScene::refreshData() {
    if (bgLayer_) bgLayer_->refreshData();
    if (gameLayer_) gameLayer_->refreshData();
    if (dataLayer_) dataLayer_->refreshData();
}

void GameScene::gotoMySelf(float) {
    if (GameFlow* flow = GameFlow::get()) flow->toNewRun(kLeaveFade);
}

void GameScene::gotoMainMenuScene(float) {
    if (GameFlow* flow = GameFlow::get()) flow->toMenu(kLeaveFade);
}

void GameScene::registerBreak() {
    auto* listener = eng::EventListenerKeyboard::create();
    listener->onKeyReleased = [this](eng::KeyCode, eng::Event*) {
        if (dataLayer_) dataLayer_->onBackKey();
    };
    addEventListener(listener);
}
