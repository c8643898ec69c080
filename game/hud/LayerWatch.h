// What a game scene that plays a replay back (replay::Session::watch) shows over its run, and the
// only input it takes. The run itself gets nothing live: every touch and key reaches this layer
// through the session's watch controls and is never dispatched, so the recorded inputs alone play
// the run, frame for frame.
//
// Watched from the ranking board (GameFlow::Watch::Board): a "REPLAY" plate with the run's distance
// and a close button (top right, where the HUD's pause button is drawn no more) over the HUD
// ("publish/Ui_watch.json"). At the run's death, once it has ended as recorded, the
// "replay ended" panel ("publish/Ui_replay_end.json": the run's distance and coins, watch again,
// close); when the playback goes out of step, the "replay stopped" panel with its line
// ("publish/Ui_replay_stop.json": close). Close, and the back key (any key released, as in the
// run), lead to a new menu scene with the board up; watch again plays the run from its start.
//
// The idle menu's demo (GameFlow::Watch::Demo): the run behind a dim with "TAP TO PLAY"
// ("publish/Ui_demo.json"); no effect plays (Audio::holdEffects). Any touch or key ends it on the
// frame it comes in, and so does the run's end (a second later) or its going out of step: the
// demo scene is popped off the menu it was pushed over.
//
// Leaving, the session's watch ends (the record comes back from the store) before the next scene
// is built. Trace: "panel" {name, show} for "replay ended" and "replay stopped"; "watch" {action}
// for "close", "again" and "demo end".
#pragma once

#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "game/app/GameFlow.h"
#include "game/app/SceneBase.h"

namespace eng::ui {
class Widget;
}

class GameRun;

class LayerWatch : public LayerBase {
public:
    using From = GameFlow::Watch;
    enum class Phase { Playing, Ended, Stopped, Leaving };
    static constexpr float kEndedPanelDelay = 1.0f;  // after the death, the hero's fall seen
    static constexpr float kLeaveFade = 1.0f;
    // Watching again: no longer than the shortest fade a recorded run came in by (the menu's play,
    // 0.5 s), since a fade keeps every input from the new scene, the recorded ones too.
    static constexpr float kAgainFade = 0.5f;

    // `run`: the run whose distance and coins the ended panel shows (non-owning).
    static LayerWatch* create(From from, GameRun* run);
    ~LayerWatch() override;
    bool init() override;
    void update(float dt) override;

    // The run failed; the session has checked it against the recording.
    void runEnded();
    Phase getPhase() const { return phase_; }
    From from() const { return from_; }

    // The line the stopped panel shows split in two at the space nearest its middle (a line without
    // a space stays whole, the second half empty).
    static std::pair<std::string, std::string> splitLine(const std::string& line);

private:
    enum class Action { Close, Again, DemoEnd };
    struct Control {
        eng::ui::Widget* widget;
        Action action;
    };

    LayerWatch(From from, GameRun* run) : from_(from), run_(run) {}
    void onLive(const eng::Director::Input& in);
    // Opens the end panel `file` over the run; null when the demo just ends instead, or when the
    // file did not load and the watch closes.
    eng::ui::Widget* openPanel(const char* file);
    void showEnded();
    void showStopped(const std::string& line);
    // The action, on the frame it was asked for, from a timer of the running scene (the input
    // call it comes from must not change scenes or the session).
    void ask(Action action);
    static void leave(From from, Action action, eng::RefPtr<eng::Scene> own);
    void press(eng::ui::Widget* widget, bool down);

    From from_;
    GameRun* run_;  // sibling, not owned
    Phase phase_ = Phase::Playing;
    bool endedPanelDue_ = false;
    double sinceEnd_ = 0;            // seconds since the run ended as recorded
    std::vector<Control> controls_;  // the buttons that take a touch now, topmost last
    eng::ui::Widget* pressed_ = nullptr;
    int pressedId_ = -1;
    eng::Node* bar_ = nullptr;  // the plate and close button, or the demo's dim
};
