// The game's application object: configures the view at launch, sets the scene flow and runs the
// first scene; going to the background stops the frame loop, coming back restarts it. Holds no game
// state. With GameScene it is where the game is put together: nothing of game/ includes either.
#pragma once

#include "engine/director/Application.h"

class AppDelegate : public eng::Application {
public:
    enum class FirstScene { Menu, Game };
    explicit AppDelegate(FirstScene first = FirstScene::Menu) : first_(first) {}

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // Sets the game's scene flow (GameFlow) to the one over MenuScene and GameScene. Launch does it;
    // a test that builds scenes itself calls it before it changes scenes.
    static void installSceneFlow();

private:
    FirstScene first_;
};
