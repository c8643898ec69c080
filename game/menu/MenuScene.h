// The scene the game opens on and returns to after every run: the main menu and, drawn over it,
// the settings, shop, ranking and help panels.
#pragma once

#include "game/app/SceneBase.h"

class MenuScene : public SceneBase {
public:
    // Replaces the running scene by a new game scene through a 0.5 s fade through black. Uses no
    // state, so any node may schedule it (with delay 0: never from inside a touch handler).
    static void playGame(float delta);
};
