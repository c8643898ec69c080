// What passes between the game and the host that runs it (the desktop window, the headless host,
// the Android activity), in the game's own terms: the game asks to exit; the host says sound on or
// off, and that the app goes to the background or comes back. Each host answers through a Host of
// its own; nothing here knows a window system or a Java VM.
#pragma once

#include <functional>

namespace eng {
class Application;
}

class HostBridge {
public:
    // What a host does for the game.
    class Host {
    public:
        virtual ~Host() = default;
        // The game asks to exit (a key released in the menu). What follows is the host's: a dialog,
        // quitting, or nothing.
        virtual void callGameExit() = 0;
    };

    // Non-owning; null means no host, and the game's requests do nothing. Main thread.
    static void setHost(Host* host);
    static Host* getHost();
    // The application the lifecycle calls reach (non-owning; null: they do nothing). Main thread.
    static void setApplication(eng::Application* app);

    // Game → host. Main thread.
    static void callGameExit();

    // Host → game.
    // Music and effects on or off for every sound requested afterwards; playing sound is left as
    // it is. Any thread: it only writes the two sound switches. Defined by the sound module that
    // owns them (toolkit/Audio.cpp).
    static void setSoundOn(bool on);
    // The switches as they stand (the settings panel changes them), for a host that remembers them.
    static bool isSoundOn();
    // A run is on screen (the game scene runs, no suspending panel over it). Main thread.
    static bool isPlaying();
    // A key or pad button of a host that has them (the desktop window). Main thread.
    enum class Command {
        Jump,        // a touch in the run on no button (a jump, or a turn-back in mid-air)
        MainButton,  // a touch on the topmost panel's main button (continue, play again, play ...)
        Pause,       // a touch on the pause button, or on the pause panel's continue
    };
    // True when it reached the game as a touch; false when it means nothing where the game is (no
    // run, no such button, or the button covered by another).
    static bool command(Command command);
    // The frame loop stops (everything stays as it is) or restarts. Main thread.
    static void enterBackground();
    static void enterForeground();
    // Sees each of the two before it reaches the application; returning false drops it. A replay's
    // recorder writes them down, its player keeps the host's own out. Empty: both go through.
    static void setLifecycleFilter(std::function<bool(bool background)> filter);
};
