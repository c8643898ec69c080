// The scene that holds one run: a physics world without gravity, the backdrop (z −1), the run
// controller (z 0) and the HUD (z 1). Any key release opens the back-key panel. A new game scene is
// built for every run. It builds the three layers and wires them: the backdrop is handed the hero,
// the HUD the run controller, the run's call-backs (a prop started, the run failed) reach the HUD,
// and the HUD's leaving reaches this scene's two switches. No layer includes another's scene.
#pragma once

#include "game/app/GameFlow.h"
#include "game/app/SceneBase.h"

class GameRun;
class LayerWatch;
class LayerData;
class LayerBg;

class GameScene : public SceneBase {
public:
    static constexpr float kLeaveFade = 1.0f;
    static constexpr int kWatchZ = 20;

    static GameScene* createScene();
    // A game scene that plays back the run the replay session was handed to watch, with the
    // watch's own layer over the HUD (LayerWatch, z 20): it takes no live input but the watch's
    // buttons and the back key, and its run's failure ends the watch instead of opening the
    // failure panel.
    static GameScene* createWatchScene(GameFlow::Watch from);
    bool init() override;
    // Reads ahead what the first game scene of the process would otherwise read in the frame it is
    // built, a step a frame while the menu is on screen (the menu calls it): step 0 hands the run's
    // images to the image decoder's workers (skipped without workers, on a single core, where it
    // would decode them all in that frame), each later step parses one course chunk, then registers one of
    // the run's skeletal animations, then builds one of its panels and drops it (their images stay
    // cached). False once every step is done.
    static bool prefetch(int step);

    GameRun* getGameLayer() const { return gameLayer_; }
    LayerData* getDataLayer() const { return dataLayer_; }
    LayerBg* getBglayer() const { return bgLayer_; }

    // A replay being recorded or played counts the run's frames from here.
    void onEnter() override;
    void refreshData() override;
    // A watched run takes no jumps from the player.
    bool takesJumps() const override { return watchLayer_ == nullptr; }
    LayerWatch* getWatchLayer() const { return watchLayer_; }
    // Replace the running scene by a new game scene (a fresh run) or by a new menu scene, through a
    // 1 s fade through black, through the scene flow (GameFlow). The argument (a timer's elapsed
    // time) is not used.
    void gotoMySelf(float);
    void gotoMainMenuScene(float);
    // Any key release during the run opens the back-key panel.
    void registerBreak();

private:
    // Hands each layer what it reads of the others and connects their call-backs.
    void wireLayers();

    GameRun* gameLayer_ = nullptr;      // child, z 0
    LayerData* dataLayer_ = nullptr;    // child, z 1
    LayerBg* bgLayer_ = nullptr;        // child, z −1
    LayerWatch* watchLayer_ = nullptr;  // child, z 20, watching only
    bool watching_ = false;
    GameFlow::Watch watchFrom_ = GameFlow::Watch::Board;
};
