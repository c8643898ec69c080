// The HUD of the game scene (z 1): the run's distance (label 458) and coins (456) rewritten every
// frame unless the run is held, the stocks of the two skill items (465, 466), the buttons of
// "publish/Ui_8.json" (461 in-run shop, 462 pause, 463 fire skill, 464 shield skill), the prop time
// bars, and every panel over a run: the first-run help (tag 5682), the failure panel (7443), the
// results screen, and the pause and back-key panels, which suspend the scene under a snapshot of
// it. It also holds the shop and the ranking board as hidden children, and in a race the plate
// that says so ("publish/Ui_race.json": "RACE", 841 the best run's distance).
//
// Three helpers do the work: the time-bar rack (TimeBarRack), the run's panels in one phase
// (RunPanels: help, running, failed, results, leaving) and the suspending panels (SuspendingPanel);
// the methods below that name them hand on to them.
//
// Touches: a button's touch is the button's (it swallows it, so the hero does not also jump); the
// HUD's own listener claims every other touch without swallowing it, so the run controller still
// hears it. The help, failure and results panels, the shop and the ranking board are modal: they
// take every touch that reaches them, so nothing under them acts.
//
// Scene switches (to the menu, to a new run) are scheduled once, on the next frame; after one is
// scheduled no panel opens and no second switch is scheduled.
//
// Trace: "panel" {name, show} for help, pause, backkey, failure, results, shop and rank.
#pragma once

#include <functional>

#include "game/app/GameAssets.h"
#include "game/app/SceneBase.h"
#include "game/hud/RunPanels.h"
#include "game/hud/SuspendingPanel.h"
#include "game/hud/TimeBarRack.h"

namespace eng {
class Scene;
namespace ui {
class Widget;
}
}  // namespace eng

class GameScene;
class GameRun;
class LayerRank;
class LayerShop;

class LayerData : public LayerBase {
public:
    static constexpr int kFailureTag = RunPanels::kFailureTag;
    static constexpr int kHelpTag = RunPanels::kHelpTag;
    // Label and button tags of the HUD layout.
    using Tag = game_assets::tags::Hud;
    static constexpr float kHelpDelay = RunPanels::kHelpDelay;
    static constexpr int kSubLayerZ = 10;
    using Leave = RunPanels::Leave;

    static LayerData* create(GameScene* scene);
    bool init() override;
    // The run controller whose numbers it shows and whose skills and start its buttons call
    // (non-owning; the scene hands it in).
    void setRun(GameRun* run) { run_ = run; }
    // What leaving does (the scene's switches); called at most once, on the frame after leaveTo.
    void setOnLeave(std::function<void(Leave)> onLeave) { panels_.setOnLeave(std::move(onLeave)); }
    void initData() {}
    void initView();
    void refreshData() override;
    // The two skill items' stocks, from the record.
    void refreshStocks();
    // A watched replay's HUD shows the run's distance and coins alone: the buttons that take the
    // player's touches in a run (shop, pause, the two skills) and the skills' stocks are not drawn
    // (opacity 0), yet stay where they are and as they are, for the recorded touches to reach. The
    // distance and coins show the run's at once (the run handed in first).
    void hideLiveControls();
    void update(float dt) override;
    void registerTouch();

    // The run's distance and coins (the results screen banks them).
    int getCurLength() const;
    int getCurMoney() const;
    void setRankShowHide(bool show);
    LayerShop* getShopLayer() const { return shop_; }
    LayerRank* getRankLayer() const { return rank_; }
    eng::ui::Widget* getLayoutRoot() const { return root_; }
    GameScene* getGameScene() const { return scene_; }

    // ---- time bars (TimeBarRack)
    // A bar for the prop, unless one that still counts is on screen (it refills by itself).
    void createTimeBar(int propId) { rack_.create(propId); }
    // Each frame: every counting bar shows its prop's time.
    void updateBar();
    // Every listed bar moves to the slot of its index.
    void neatenAllBar() { rack_.neaten(); }
    // A bar that has slid out: unlisted, the others re-slot, the bar leaves the HUD.
    void clearBar(ObjPropTimeBar* bar) { rack_.clear(bar); }
    const eng::RefVector<ObjPropTimeBar>& getBars() const { return rack_.bars(); }

    // ---- panels (SuspendingPanel, RunPanels)
    // A scene showing the game scene as last drawn, dimmed (black at alpha 100), without a panel.
    eng::Scene* getTwoScene() { return suspending_.snapshot(); }
    // The pause panel (button 462) and the back-key panel (any key release): each pushes a
    // snapshot scene; continue pops it, menu pops it and leaves to the menu, banking nothing.
    void stopView();
    void bleakMenuView();
    // The failure panel, once per run.
    void failView() { panels_.failView(); }
    // The results screen, which banks the run.
    void totalView() { panels_.totalView(); }
    // 0.3 s after the HUD is built: the help panel on the very first run, else the run starts.
    void showHelp(float) { panels_.showHelp(); }

    // Schedules a scene switch of the game scene once, on the next frame.
    void leaveTo(Leave to) { panels_.leaveTo(to); }
    bool isLeaving() const { return panels_.phase() == RunPanels::Phase::Leaving; }
    // True from the push of a snapshot scene until its pop.
    bool isSuspended() const { return suspending_.isOpen(); }
    RunPanels::Phase getPhase() const { return panels_.phase(); }

    // The back key. Over the ranking board, the shop, the results, the failure panel or the help
    // panel it does what that panel's close (or only) button does, once the panel is fully up,
    // and nothing while it pops in or shrinks out; it never opens a panel over another, nor once
    // the run has failed. Otherwise it opens the back-key panel (bleakMenuView).
    void onBackKey();

private:
    LayerData();
    void onHudButton(int tag);
    // In a race, the plate that says so, with the best run's distance ("publish/Ui_race.json").
    void showRacePlate();
    // The run's banners sit above the HUD: they are held out of sight while a panel is up.
    void holdBanners();

    eng::ui::Widget* root_ = nullptr;  // child, z 0
    GameScene* scene_ = nullptr;       // owner, not owned, not reached through

    GameRun* run_ = nullptr;     // sibling, not owned
    bool bannersHeld_ = false;   // as last handed to the run
    LayerShop* shop_ = nullptr;  // child, z 10
    LayerRank* rank_ = nullptr;  // child, z 10
    TimeBarRack rack_;
    RunPanels panels_;
    SuspendingPanel suspending_;
};
