// The backdrop of the game scene (z −1): two planes of three 960-point tiles that scroll down
// endlessly, the back plane 2 points a frame and the front plane 4, and a tint that changes as the
// hero climbs: every 19200 points of eye height past the first 960 a 155-frame transition starts,
// darkening to grey 100, then the next brightening back to 255, alternately. The scene file
// "publish/gameScene.json" is drawn above both planes. It takes no input and scrolls on every frame
// of its scene (not held by the shop; stopped only while the scene is suspended).
//
// Trace: "weather" {level, brightening} when a tint transition starts.
#pragma once

#include "engine/base/RefVector.h"
#include "game/app/SceneBase.h"

namespace eng {
class Sprite;
}

class GameScene;
class ObjHero;

class LayerBg : public LayerBase {
public:
    static constexpr float kWrap = 2880;          // three tiles of 960
    static constexpr float kWeatherStart = 960;   // eye height before the first transition
    static constexpr float kWeatherStep = 19200;  // eye height between transitions
    static constexpr int kDark = 100, kBright = 255;

    static LayerBg* create(GameScene* scene);
    bool init() override;
    void initView();
    void update(float dt) override;
    void refreshData() override {}
    // The hero whose eye height sets the tint (non-owning; the scene hands it in). Without one the
    // planes only scroll.
    void setHero(ObjHero* hero) { hero_ = hero; }

    // Moves the back plane down by d and the front plane by 2d; a tile whose centre reaches −H
    // jumps up by 2880.
    void checkBgPos(float d);
    // While a transition runs: applies the brightness to the six tiles, then steps it.
    void setWeather();

    const eng::RefVector<eng::Sprite>& getBackTiles() const { return back_; }
    const eng::RefVector<eng::Sprite>& getFrontTiles() const { return front_; }
    eng::Node* getSceneNode() const { return sceneNode_; }
    int getBrightness() const { return brightness_; }
    bool isBrightening() const { return brightening_; }
    bool isChanging() const { return changing_; }
    int getWeatherLevel() const { return weatherLevel_; }

private:
    eng::RefVector<eng::Sprite> back_;   // z 0
    eng::RefVector<eng::Sprite> front_;  // z 1
    eng::Node* sceneNode_ = nullptr;     // child, z 2
    int brightness_ = kBright;
    bool brightening_ = false;
    bool changing_ = false;
    int weatherLevel_ = 0;
    GameScene* scene_ = nullptr;  // owner, not owned, not reached through
    ObjHero* hero_ = nullptr;     // the run controller's child, not owned
};
