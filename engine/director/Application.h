// What a host drives: the game's application object. The host creates it once, calls
// applicationDidFinishLaunching when the engine is ready, and the background and foreground
// hooks when the app leaves or comes back to the screen.
#pragma once

namespace eng {

class Application {
public:
    virtual ~Application() = default;
    // Configures the view and runs the first scene; false stops the host.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

}  // namespace eng
