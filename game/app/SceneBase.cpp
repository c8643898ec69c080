/*
 * Both initialisers only pass on the engine base class's result.
 */
#include "game/app/SceneBase.h"

bool SceneBase::init() {
    return eng::Scene::init();
}

bool LayerBase::init() {
    return eng::Layer::init();
}
