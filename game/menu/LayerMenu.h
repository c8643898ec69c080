// The main menu: the intro animation, then (after its first loop) the title art, the five buttons
// (play, ranking, shop, settings, help) and the coin and skill-item counters.
#pragma once

#include "game/app/SceneBase.h"

class MenuScene;

class LayerMenu : public LayerBase {
public:
    static LayerMenu* create(MenuScene* scene);
    bool init() override;
    void initData() {}
    void initView();

    // Writes the two skill-item stocks and the coins from the player record.
    void refreshData() override;

private:
    void onButton(int tag);
    void revealMenu();

    MenuScene* scene_ = nullptr;  // owner, not owned
    eng::Node* root_ = nullptr;   // the scene file's root, child of this layer
};
