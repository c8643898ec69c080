// The game's application object: configures the view at launch and runs the first scene; going to
// the background stops the frame loop, coming back restarts it. Holds no game state.
#pragma once

#include "engine/director/Application.h"

class AppDelegate : public eng::Application {
public:
    enum class FirstScene { Menu, Game };
    explicit AppDelegate(FirstScene first = FirstScene::Menu) : first_(first) {}

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

private:
    FirstScene first_;
};
