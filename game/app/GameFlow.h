// The scene changes of the game, behind one small interface: from a run or the menu to a new run,
// from a run to the menu, and reading ahead what the next run reads. Start-up sets the one flow
// (AppDelegate builds it over the two scenes), so no layer and no scene includes another scene:
// each asks the flow. Main thread.
#pragma once

class GameFlow {
public:
    virtual ~GameFlow() = default;

    // Replaces the running scene by a new menu scene through a fade of `fade` seconds through black.
    virtual void toMenu(float fade) = 0;
    // Replaces the running scene by a new game scene (a fresh run), through the same kind of fade.
    virtual void toNewRun(float fade) = 0;
    // Where a watched replay was started from (replay::Session::watch), and so where it leads back.
    enum class Watch {
        Board,  // the ranking board's play sign: the run replaces the scene through a fade; its end
                // leads to a new menu scene with the board up
        Demo,   // the idle menu: the run is pushed over the menu at once and popped off again
    };
    // Starts the game scene that plays back the run the session was handed to watch.
    virtual void toWatch(Watch from, float fade) = 0;
    // Replaces the running scene by a new menu scene with its ranking board up, through a fade.
    virtual void toRanking(float fade) = 0;
    // One step of reading ahead what the first run of the process reads in the frame its scene is
    // built; false once every step is done.
    virtual bool prefetchRun(int step) = 0;

    // The flow the scenes ask (non-owning; null: scene changes do nothing and nothing is read ahead).
    static void set(GameFlow* flow);
    static GameFlow* get();
};
