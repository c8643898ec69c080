// The shop panel: coins buy the two skill items at 300 each, and a start button begins a run. The
// menu scene owns one; the in-run display owns its own with the start button hidden. Every number
// it shows is read from the player record by refreshData.
#pragma once

#include "game/app/SceneBase.h"

namespace eng::ui {
class Widget;
}

class LayerShop : public LayerBase {
public:
    static constexpr int kPrice = 300;

    static LayerShop* create();
    bool init() override;
    void initData() {}
    void initView();

    // Writes the coins and the two stocks into the labels.
    void refreshData() override;
    // True: visible, then the pop-in; false: the shrink-out, hidden at its end. Showing does not
    // refresh the counters.
    void setShowHide(bool show) override;
    // Shows or hides the start button.
    void setStartSL(bool show);
    // What the start button schedules once, with delay 0, on this layer (the menu scene hands in
    // its playGame; without one the button only clicks).
    void setOnStart(void (*start)(float)) { start_ = start; }

    // A purchase of skill item `item` (0 or 1): with at least 300 coins, spends them and adds one
    // to the stock as one write; with fewer, nothing happens. True when something was bought.
    bool buy(int item);

private:
    void onButton(int tag);

    eng::Node* root_ = nullptr;             // the scene file's root, child of this layer
    eng::ui::Widget* topBar_ = nullptr;     // UI root of node 10005
    eng::ui::Widget* itemPanel_ = nullptr;  // UI root of node 10007
    void (*start_)(float) = nullptr;
};
