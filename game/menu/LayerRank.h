// The ranking board: the eight best distances of the player record, best first, each with the
// title image its distance has earned. Filled once, when the layer is built; the menu scene and
// the in-run display each own one.
#pragma once

#include <functional>

#include "game/app/SceneBase.h"

namespace eng::ui {
class Widget;
}

class LayerRank : public LayerBase {
public:
    static LayerRank* create();
    bool init() override;
    void initData() {}
    void initView();

    // The rows keep what they showed when the board was built.
    void refreshData() override {}
    // True: visible, then the pop-in; false: the shrink-out, hidden at its end.
    void setShowHide(bool show) override;

    // The title 0..17 a distance earns: the first stage whose climb it has not yet reached, or the
    // endless last one.
    static int getLeve(int distance);

    // What the race button (65) does (arm the race, race::armNext, and start it); the button
    // shows only with one set and a best run that can be raced (race::best).
    void setOnRace(std::function<void()> onRace);
    bool showsRace() const;

private:
    void fillRow(int index);

    eng::ui::Widget* root_ = nullptr;  // the layout's root widget, child of this layer
    std::function<void()> onRace_;
};
