// The panels over a run that belong to the HUD layer, in the order a run meets them, as one phase:
// help (from the HUD's creation: the first-run help panel, tag 5682, or none), running, failed (the
// failure panel, tag 7443), results (the results screen, which banks the run), and leaving (a scene
// switch is scheduled, on the next frame; it is the last phase). A phase is only ever left for a
// later one. While leaving no panel opens or closes, and a panel that took the touches when the
// switch was scheduled goes on taking them until the scene is gone.
#pragma once

#include <functional>

namespace eng {
class Node;
}

class LayerTotal;

class RunPanels {
public:
    enum class Phase { Help, Running, Failed, Results, Leaving };
    // Where the scene goes when the HUD leaves it.
    enum class Leave { ToMenu, Again };

    static constexpr int kFailureTag = 7443;
    static constexpr int kHelpTag = 5682;
    static constexpr float kHelpDelay = 0.3f;

    struct Links {
        eng::Node* hud = nullptr;        // the panels' parent, where "leave" is scheduled
        std::function<void()> startRun;  // the run controller's startGame
        std::function<int()> coins;      // the run's coins and distance, for the results
        std::function<int()> distance;
        std::function<void()> showRank;  // the results screen's ranking button
    };
    explicit RunPanels(Links links) : links_(std::move(links)) {}

    // What leaving does (the scene's switches), called on the frame after leaveTo.
    void setOnLeave(std::function<void(Leave)> onLeave) { onLeave_ = std::move(onLeave); }

    // 0.3 s after the HUD is built: the help panel on the very first run, else the run starts.
    void showHelp();
    // The failure panel, once per run.
    void failView();
    // The results screen, which banks the run.
    void totalView();
    // Schedules a scene switch once, on the next frame; nothing after that.
    void leaveTo(Leave to);
    // The race buttons: unless leaving already, arms a race against the best run and leaves for
    // it (a new run); nothing when there is none to race.
    void raceBest();
    // The back key over the run's own panels: what the shown panel's close (or only) button does
    // (help: starts the run; failure: on to the results, which bank; results: to the menu), once
    // the panel is fully up, and nothing while it pops in or shrinks out or while leaving. False
    // only while the run is running, where the key opens the back-key panel.
    bool backKey();
    // Shown, and done popping in or shrinking out.
    static bool isPanelUp(const eng::Node* panel);

    Phase phase() const { return phase_; }

private:
    void start();
    void closeHelp(eng::Node* panel);
    void closeFailure(eng::Node* panel);
    // The phase whose panel takes the touches: the phase, or while leaving the one left.
    Phase shown() const { return phase_ == Phase::Leaving ? left_ : phase_; }

    Links links_;
    std::function<void(Leave)> onLeave_;
    Phase phase_ = Phase::Help;
    Phase left_ = Phase::Help;     // the phase leaving began in
    LayerTotal* total_ = nullptr;  // child of the HUD, z 8, once the run is over
};
