// The one place through which the game plays sound: one looping menu track, the button click and
// eighteen numbered effects, gated by two process-wide switches.
#pragma once

#include <atomic>

class Audio {
public:
    static Audio* getInstance();

    // Preloads the menu track and the effects.
    void prepare();
    // Starts the menu track looped; paused at once while music is switched off.
    void playBGM();
    // The button click, when effects are on.
    void playBtnM();
    // Effect `id` (0..17), when effects are on; other ids play nothing.
    void playEffect(int id);
    // Switches music and effects together. Off pauses the track and the playing effects; on resumes
    // the effects and restarts the track from its beginning.
    void pauseAll(bool on);

    // While held (the idle menu's demo), no effect and no click plays, whatever the switches say;
    // the music is left as it is. Main thread.
    void holdEffects(bool held) { effectsHeld_ = held; }
    bool effectsHeld() const { return effectsHeld_; }

    // True while music (effects) is switched on. The host writes them from its own thread, so they
    // are atomic.
    static std::atomic<bool> isNoMusic;
    static std::atomic<bool> isNoEffe;
    static Audio* m_instance;

private:
    Audio() = default;
    bool effectsHeld_ = false;
};

// The host activity's native call: sets both switches, nothing else.
void setSoundOn(bool on);
