// The shop panel: coins buy the two skill items at 300 each, and a start button begins a run. The
// menu scene owns one; the in-run display owns its own with the start button hidden. Every number
// it shows is read from the player record by refreshData, which also gives a buy button whose price
// the balance does not reach its dimmed look (its disabled image, a grey price).
#pragma once

#include <functional>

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
    // Called after each purchase, so that the screen under the shop shows the record's new coins
    // and stocks (the menu's top bar, the HUD's stocks).
    void setOnPurchase(std::function<void()> onPurchase) { onPurchase_ = std::move(onPurchase); }

    // A purchase of skill item `item` (0 or 1): with at least 300 coins, spends them and adds one
    // to the stock as one write. With fewer the record is left as it is, and the item's card
    // shakes with the refusal sound. True when something was bought.
    bool buy(int item);

private:
    void onButton(int tag);
    // The refused purchase of skill item `item`: the refusal sound and a shake of its card.
    void refuse(int item);

    eng::Node* root_ = nullptr;             // the scene file's root, child of this layer
    eng::ui::Widget* topBar_ = nullptr;     // UI root of node 10005
    eng::ui::Widget* itemPanel_ = nullptr;  // UI root of node 10007
    std::function<void()> onPurchase_;
    void (*start_)(float) = nullptr;
};
