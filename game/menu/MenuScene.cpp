#include "game/menu/MenuScene.h"

#include "engine/director/Director.h"
#include "game/app/GameScene.h"

void MenuScene::playGame(float) {
    if (GameScene* next = GameScene::createScene())
        eng::Director::get().replaceSceneWithFade(next, 0.5f, eng::Color3B::black());
}
