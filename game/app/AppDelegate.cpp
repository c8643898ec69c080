#include "game/app/AppDelegate.h"

#include "engine/director/Director.h"
#include "engine/store/KeyValueStore.h"
#include "game/app/GameScene.h"
#include "game/menu/MenuScene.h"

bool AppDelegate::applicationDidFinishLaunching() {
    auto& director = eng::Director::get();
    director.setDesignResolution({540, 960});
    director.setFrameSize({540, 960});
    director.setDisplayStats(false);
    director.setAnimationInterval(1.0 / 60.0);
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
