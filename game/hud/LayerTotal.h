// The results screen, opened over the run by the failure panel as a child of the HUD (z 8). At
// creation it banks the run in one transaction (the coins added to the balance, the distance
// entered into the ranking), then counts the distance up by 10 a frame (label 29). The best label
// (30) shows the best before this run and is replaced only when the count ends, and only for a
// strictly better run; label 31 shows the run's coins. Buttons: 443 and 28 to the menu, 444 the
// ranking board over the screen, 445 play again.
//
// Trace: "bank" {coins, distance, best} when it banks (best: the best before this run).
#pragma once

#include "game/app/SceneBase.h"

namespace eng::ui {
class Widget;
}

class LayerData;

class LayerTotal : public LayerBase {
public:
    struct Tag {
        static constexpr int kDistance = 29, kBest = 30, kCoins = 31, kMenu = 443, kRank = 444, kAgain = 445,
                             kClose = 28;
    };
    static constexpr int kCountStep = 10;

    static LayerTotal* create(LayerData* hud);
    bool init() override;
    void refreshData() override;
    // One frame of the count-up; stops itself at the run's distance.
    void countStep(float);

    int getShownDistance() const { return shown_; }
    int getPreviousBest() const { return previousBest_; }
    bool isCounting() const { return counting_; }
    eng::ui::Widget* getLayoutRoot() const { return root_; }

private:
    void onButton(int tag);

    eng::ui::Widget* root_ = nullptr;  // child, z 0
    LayerData* hud_ = nullptr;         // owner, not owned
    int shown_ = 0;
    int previousBest_ = 0;
    bool counting_ = false;
};
