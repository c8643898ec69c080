#include "game/app/AppDelegate.h"

#include "engine/director/Director.h"
#include "game/app/GameScene.h"

bool AppDelegate::applicationDidFinishLaunching() {
    auto& director = eng::Director::get();
    director.setDesignResolution({540, 960});
    director.setFrameSize({540, 960});
    director.setDisplayStats(false);
    director.setAnimationInterval(1.0 / 60.0);
    // The menu scene arrives with the menus; until then every launch starts a run.
    eng::Scene* first = GameScene::createScene();
    if (!first) return false;
    director.runWithScene(first);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    eng::Director::get().stopAnimation();
}

void AppDelegate::applicationWillEnterForeground() {
    eng::Director::get().startAnimation();
}
