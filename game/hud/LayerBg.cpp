/*
 * Scrolls the game scene's backdrop and tints it by the hero's height. After initView has laid out
 * the planes, update runs each frame: it scrolls them, compares the hero's eye height with the
 * level reached so far, then calls setWeather. Update starts a transition by raising changing_;
 * setWeather steps brightness_ and ends it.
 */
#include "game/hud/LayerBg.h"

#include "engine/base/Trace.h"
#include "engine/director/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/SceneReader.h"
#include "game/app/GameAssets.h"
#include "game/objects/ObjHero.h"
#include "game/objects/ObjIds.h"

LayerBg* LayerBg::create(GameScene* scene) {
    auto* layer = new LayerBg();
    layer->scene_ = scene;
    return eng::finishCreate(layer, layer->init());
}

bool LayerBg::init() {
    if (!LayerBase::init()) return false;
    initView();
    scheduleUpdate();
    return true;
}

void LayerBg::initView() {
    const eng::Size visible = eng::Director::get().getVisibleSize();
    auto plane = [&](const char* image, int z, eng::RefVector<eng::Sprite>& tiles) {
        for (int i = 0; i < 3; ++i) {
            eng::Sprite* tile = eng::Sprite::create(image);
            if (!tile) continue;
            tile->setPosition(visible.width / 2, visible.height / 2 + 960.0f * static_cast<float>(i));
            addChild(tile, z);
            tiles.pushBack(tile);
            tile->setColor({255, 255, 255});
            tile->setFillsStrips(true, false);  // the tiles stack above each other
        }
    };
    plane(game_assets::kBackdropBack, 0, back_);
    plane(game_assets::kBackdropFront, 1, front_);
    sceneNode_ = eng::ui::loadSceneFile(game_assets::kGameSceneFile);
    if (sceneNode_) addChild(sceneNode_, 2);
}

void LayerBg::update(float) {
    checkBgPos(2.0f);
    // A dead or absent hero starts no transition, but one already running still plays out.
    if (hero_ && hero_->getState() != HeroState::kDie) {
        // Eye height 20160 gives (20160 - 960) / 19200 = 1, the first transition. The stored level
        // never drops, so falling back and climbing again starts nothing.
        const int level = static_cast<int>((hero_->getEyeY() - kWeatherStart) / kWeatherStep);
        if (level > weatherLevel_) {
            ++weatherLevel_;
            changing_ = true;
            eng::Trace& trace = eng::Trace::get();
            if (trace.enabled())
                trace.emit("weather", {{"level", weatherLevel_}, {"brightening", brightening_}});
        }
    }
    setWeather();
}

void LayerBg::checkBgPos(float d) {
    const float h = eng::Director::get().getVisibleSize().height;
    auto scroll = [h](eng::RefVector<eng::Sprite>& tiles, float step) {
        for (eng::Sprite* tile : tiles) {
            const float y = tile->getPositionY() - step;
            // Wrapping from the overshot y keeps the tiles 960 apart: with h = 960, -962 becomes
            // 1918, not 1920.
            tile->setPositionY(y <= -h ? y + kWrap : y);
        }
    };
    scroll(back_, d);
    scroll(front_, 2 * d);
}

void LayerBg::setWeather() {
    if (!changing_) return;
    const auto b = static_cast<std::uint8_t>(brightness_);
    // Painted before the step, so brightness_ runs one ahead of the tiles: when darkening stops at
    // 100 they show 101.
    for (eng::Sprite* tile : back_) tile->setColor({b, b, b});
    for (eng::Sprite* tile : front_) tile->setColor({b, b, b});
    if (brightening_) {
        if (++brightness_ > kBright - 1) brightening_ = changing_ = false;
    } else {
        if (--brightness_ < kDark + 1) {
            brightening_ = true;
            changing_ = false;
        }
    }
}
