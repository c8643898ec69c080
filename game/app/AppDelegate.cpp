/*
 * Launch configures the director, installs the scene flow, then builds and runs the first scene.
 * Later scene changes asked of GameFlow reach SceneFlow, which creates the next scene and hands it
 * to the director. When a scene cannot be created the request is dropped and the running scene
 * stays.
 */
#include "game/app/AppDelegate.h"

#include "engine/director/Director.h"
#include "engine/store/KeyValueStore.h"
#include "game/app/GameFlow.h"
#include "game/app/GameScene.h"
#include "game/menu/MenuScene.h"

namespace {

// The scene changes over the game's two scenes.
class SceneFlow final : public GameFlow {
public:
    void toMenu(float fade) override {
        if (MenuScene* next = MenuScene::createScene())
            eng::Director::get().replaceSceneWithFade(next, fade, eng::Color3B::black());
    }
    void toNewRun(float fade) override {
        if (GameScene* next = GameScene::createScene())
            eng::Director::get().replaceSceneWithFade(next, fade, eng::Color3B::black());
    }
    void toWatch(Watch from, float fade) override {
        GameScene* next = GameScene::createWatchScene(from);
        if (!next) return;
        // The demo is pushed over the running scene, which stays on the director's stack beneath
        // it; fade is not used on this path.
        if (from == Watch::Demo)
            eng::Director::get().pushScene(next);
        else
            eng::Director::get().replaceSceneWithFade(next, fade, eng::Color3B::black());
    }
    void toRanking(float fade) override {
        if (MenuScene* next = MenuScene::createScene()) {
            // Asked for before the director gets the scene, so the fade already leads to the
            // ranking.
            next->showRankingAtOnce();
            eng::Director::get().replaceSceneWithFade(next, fade, eng::Color3B::black());
        }
    }
    bool prefetchRun(int step) override { return GameScene::prefetch(step); }
};

}  // namespace

void AppDelegate::installSceneFlow() {
    // Static because GameFlow is given a pointer that must outlive this call; calling again sets
    // the same object.
    static SceneFlow flow;
    GameFlow::set(&flow);
}

bool AppDelegate::applicationDidFinishLaunching() {
    auto& director = eng::Director::get();
    director.setDesignResolution({540, 960});
    director.setFrameSize({540, 960});
    director.setDisplayStats(false);
    director.setAnimationInterval(1.0 / 60.0);
    // Installed before the first scene is built, so the flow is already set while that scene is
    // being created.
    installSceneFlow();
    eng::Scene* first = first_ == FirstScene::Menu ? static_cast<eng::Scene*>(MenuScene::createScene())
                                                   : static_cast<eng::Scene*>(GameScene::createScene());
    if (!first) return false;
    director.runWithScene(first);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    eng::Director::get().stopAnimation();
    // The process may be killed in the background without another word: progress a refused write
    // left in memory gets one more try now.
    eng::KeyValueStore::get().writeUnsaved();
}

void AppDelegate::applicationWillEnterForeground() {
    eng::Director::get().startAnimation();
}
