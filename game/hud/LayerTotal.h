// The results screen, opened over the run by the failure panel as a child of the HUD (z 8). At
// creation it banks the run in one transaction (the coins added to the balance, the distance
// entered into the ranking), then counts the distance up by 10 a frame (label 29). The best label
// (30) shows the best before this run and is replaced only when the count ends, and only for a
// strictly better run, and the badge 446 ("NEW RECORD!", hidden until then) pops up as the count
// passes that best; label 31 shows the run's coins. Buttons: 443 and 28 to the menu, 444 the
// ranking board over the screen, 445 play again; 447 races the best run, shown (on the taller
// panel "panel race") only when the best run can be raced (race::best).
//
// Trace: "bank" {coins, distance, best} when it banks (best: the best before this run).
#pragma once

#include <functional>

#include "game/app/GameAssets.h"
#include "game/app/SceneBase.h"

namespace eng::ui {
class Widget;
}

class LayerTotal : public LayerBase {
public:
    // What the screen reads of the run and what its buttons ask for; the HUD that opens it hands
    // them in.
    struct RunLinks {
        std::function<int()> coins;      // the run's coins
        std::function<int()> distance;   // the run's distance
        std::function<void()> toMenu;    // 443, 28
        std::function<void()> again;     // 445
        std::function<void()> showRank;  // 444
        std::function<void()> race;      // 447: race the best run (shown when it can be raced)
    };

    using Tag = game_assets::tags::Results;
    static constexpr int kCountStep = 10;

    static LayerTotal* create(RunLinks run);
    bool init() override;
    void refreshData() override;
    // One frame of the count-up; stops itself at the run's distance.
    void countStep(float);

    int getShownDistance() const { return shown_; }
    int getPreviousBest() const { return previousBest_; }
    bool isCounting() const { return counting_; }
    eng::ui::Widget* getLayoutRoot() const { return root_; }
    bool showsRace() const;

private:
    void onButton(int tag);
    void showRecordBadge();
    // Sets the distance count and keeps its icon beside it, the two centred as one group.
    void showDistance(int distance);
    int runCoins() const;
    int runDistance() const;

    eng::ui::Widget* root_ = nullptr;  // child, z 0
    RunLinks run_;
    int shown_ = 0;
    int previousBest_ = 0;
    bool counting_ = false;
};
