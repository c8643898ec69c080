// Runs the game: the scene stack, scene changes with a colour fade, the frame loop, the view.
//
// The host calls mainLoop(dt) once per frame after delivering that frame's input. A frame runs
// the actions, the per-frame updates and the timers (Scheduler), then the running scene's
// post-update hooks (physics), then draws (when a renderer is attached), then drains the
// autorelease pool. While the loop is stopped (background) nothing of this happens.
//
// The view: a design resolution with the show-all policy (the whole design area visible, scaled
// uniformly, centred, the leftover strips empty) over a frame size in pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/base/Geometry.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scheduler/Scheduler.h"

namespace eng {

class Director {
public:
    static Director& get();
    // Test hook: ends every scene and forgets all state (scheduler, actions, input, view).
    static void reset();

    Scheduler& scheduler() { return scheduler_; }
    ActionManager& actionManager() { return actions_; }
    EventDispatcher& eventDispatcher() { return events_; }

    // ---- view
    void setDesignResolution(Size design);
    void setFrameSize(Size pixels);
    Size getDesignResolution() const { return design_; }
    Size getFrameSize() const { return frame_; }
    Size getVisibleSize() const { return design_; }
    Vec2 getVisibleOrigin() const { return {0, 0}; }
    Viewport viewport() const;
    // Window pixels (origin top-left, y down) to design points (y up).
    Vec2 pixelsToDesign(Vec2 pixels) const;
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    void setDisplayStats(bool on) { stats_ = on; }
    bool isDisplayStats() const { return stats_; }

    // ---- renderer (null in pure logic tests)
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* renderer() const { return renderer_; }
    // Whether the frame loop draws the scene at the end of each frame (on by default). A host that
    // only shows some frames switches it off for the others; the renderer stays set for drawing
    // into render textures.
    void setDrawsFrames(bool on) { drawsFrames_ = on; }
    bool drawsFrames() const { return drawsFrames_; }
    void setClearColor(Color4B c) { clear_ = c; }

    // ---- scenes
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    // Fades the running scene out to `color` over half of `duration`, then the new scene in.
    void replaceSceneWithFade(Scene* scene, float duration, Color3B color = Color3B::black());
    void pushScene(Scene* scene);
    void popScene();
    Scene* getRunningScene() const;
    std::size_t sceneStackSize() const { return stack_.size(); }
    bool isInTransition() const { return fade_.active; }

    // ---- frame loop
    void mainLoop(float dt);
    void drawScene();
    void stopAnimation() { stopped_ = true; }
    void startAnimation() { stopped_ = false; }
    bool isAnimationStopped() const { return stopped_; }
    std::int64_t frameCount() const { return frames_; }
    // Steady-clock nanoseconds the last mainLoop spent drawing (0 when it drew nothing).
    std::int64_t lastDrawNanos() const { return drawNanos_; }

    // ---- input from the host (design points)
    void handleTouch(EventDispatcher::Phase phase, int id, Vec2 location);
    void handleKey(bool pressed, KeyCode code);
    // Sees each touch and key the host hands in, before it is traced or dispatched; returning false
    // drops it. A replay's recorder writes them down through it, its player keeps live input out.
    // Empty (the default): every input goes through.
    struct Input {
        bool touch = true;  // else a key
        EventDispatcher::Phase phase = EventDispatcher::Phase::Began;
        int id = 0;
        Vec2 location;
        bool pressed = false;
        KeyCode code{};
    };
    void setInputFilter(std::function<bool(const Input&)> filter) { inputFilter_ = std::move(filter); }

private:
    Director() = default;
    void setRunning(Scene* scene);
    void enter(Scene* scene);
    void exit(Scene* scene);
    void drawStats();
    void finishFade();
    // The "scene" trace event: the new running scene and how it came (run, replace, push, pop).
    void announce(const char* how);

    Scheduler scheduler_;
    ActionManager actions_;
    EventDispatcher events_;
    Renderer* renderer_ = nullptr;
    std::function<bool(const Input&)> inputFilter_;
    bool drawsFrames_ = true;
    Color4B clear_{0, 0, 0, 255};

    Size design_{540, 960};
    Size frame_{540, 960};
    double interval_ = 1.0 / 60.0;
    bool stats_ = false;
    bool stopped_ = false;
    std::int64_t frames_ = 0;
    std::int64_t drawNanos_ = 0;

    std::vector<RefPtr<Scene>> stack_;  // back() is running
    struct Fade {
        bool active = false;
        RefPtr<Scene> from, to;
        float duration = 0, elapsed = 0;
        Color3B color;
        bool switched = false;
    } fade_;
};

}  // namespace eng
