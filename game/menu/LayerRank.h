// The ranking board: the eight best distances of the player record, best first, each with the
// title image its distance has earned. Filled once, when the layer is built; the menu scene and
// the in-run display each own one.
//
// A row whose run has a replay (rank_replays::get) shows a small play sign between its rank and its title;
// tapping it plays that run back in a game scene (replay::Session::watch, then the scene flow's
// toWatch on the next frame). A replay the reader refuses is not played: its one line shows under
// the rows for a few seconds, with the refusal sound.
#pragma once

#include <functional>
#include <string>

#include "game/app/SceneBase.h"

namespace eng::ui {
class Widget;
class TextBMFont;
}  // namespace eng::ui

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

    // The play sign's action: watch the run of row `index`, or say why it cannot be played.
    void watch(int index);
    // The line under the rows ("" while none shows).
    std::string shownLine() const;
    // What the race button (65) does (arm the race, race::armNext, and start it); the button
    // shows only with one set and a best run that can be raced (race::best).
    void setOnRace(std::function<void()> onRace);
    bool showsRace() const;

private:
    void fillRow(int index);
    void say(const std::string& line);

    eng::ui::Widget* root_ = nullptr;      // the layout's root widget, child of this layer
    eng::ui::TextBMFont* line_ = nullptr;  // the refusal line, child of root_
    bool watching_ = false;                // a watch is on its way: no second one
    std::function<void()> onRace_;
};
