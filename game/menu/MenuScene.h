// The scene the game opens on and returns to after every run: the main menu (z 0) and, drawn over
// it, the settings and shop panels (z 10) and the ranking and help panels (z 12), all hidden at
// first. Its creation starts the menu music; every key released while it runs asks the host to
// exit. A new menu scene is built for every visit, so every panel shows the record as it is then.
#pragma once

#include "game/app/SceneBase.h"

class LayerMenu;
class LayerSetter;
class LayerShop;
class LayerRank;
class LayerHelp;

class MenuScene : public SceneBase {
public:
    static constexpr float kPlayFade = 0.5f;
    static constexpr double kIdleDemoAfter = 20.0;

    static MenuScene* createScene();
    bool init() override;

    LayerMenu* getMenuLayer() const { return menuLayer_; }
    LayerSetter* getSetterLayer() const { return setterLayer_; }
    LayerShop* getShopLayer() const { return shopLayer_; }
    LayerRank* getRankLayer() const { return rankLayer_; }
    LayerHelp* getHelpLayer() const { return helpLayer_; }

    // The settings panel opens and closes only through here: true shows it with the pop-in, false
    // hides it with the shrink-out.
    void setSetterLayerShowHide(bool show);
    // The menu, settings, shop and ranking layers re-read what they show.
    void refreshData() override;
    // Replaces the running scene by a new game scene through a 0.5 s fade through black, through
    // the scene flow (GameFlow). Uses no state, so any node may schedule it (with delay 0: never
    // from inside a touch handler).
    static void playGame(float delta);
    // Any key released while this scene runs asks the host to exit.
    void registerBreak();
    // The ranking board up at once, without its pop-in (back from a replay watched from it).
    void showRankingAtOnce();
    // Seconds the menu has been left alone, as the idle demo counts them.
    double idleSeconds() const { return idle_; }
    // Starts the idle demo now; false when no replay can be played.
    bool startDemo();

private:
    // Hands the menu its panels' openers and the panels their buttons' actions.
    void wireLayers();
    void countIdle(float dt);
    // Touches and keys of the player: the idle time starts again.
    void registerIdle();

    LayerMenu* menuLayer_ = nullptr;      // child, z 0
    LayerSetter* setterLayer_ = nullptr;  // child, z 10
    LayerShop* shopLayer_ = nullptr;      // child, z 10
    LayerRank* rankLayer_ = nullptr;      // child, z 12
    LayerHelp* helpLayer_ = nullptr;      // child, z 12
    int prefetchStep_ = 0;                // the next step of GameFlow::prefetchRun
    double idle_ = 0;                     // seconds without a touch or key on the bare menu
};
