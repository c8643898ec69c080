// The main menu: the intro animation, then (after its first loop, or at once on a tap) the title art, the
// five buttons (play, ranking, shop, settings, help) and the coin and skill-item counters.
#pragma once

#include <functional>

#include "game/app/SceneBase.h"

class MenuScene;

class LayerMenu : public LayerBase {
public:
    // What the buttons do, handed in by the scene: play is scheduled once, with delay 0, on this
    // layer (never a scene change inside a touch handler); the others open their panel.
    struct Links {
        void (*play)(float) = nullptr;
        std::function<void()> rank, shop, settings, help;
    };

    static LayerMenu* create(MenuScene* scene);
    void setLinks(Links links) { links_ = std::move(links); }
    bool init() override;
    void initData() {}
    void initView();

    // Writes the two skill-item stocks and the coins from the player record.
    void refreshData() override;

private:
    void onButton(int tag);
    void revealMenu();
    void finishIntroOnTap(eng::Node* intro);
    void startIdleLife(eng::Node* title);

    MenuScene* scene_ = nullptr;  // owner, not owned, not reached through
    Links links_;
    eng::Node* root_ = nullptr;  // the scene file's root, child of this layer
};
