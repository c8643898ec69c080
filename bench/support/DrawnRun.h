// A run drawn as the headless host draws it: SDL's software renderer into a 540 × 960 surface, a
// fresh game scene with its run started, a tap (a jump; the first dismisses the first-run help)
// every 45 frames, each frame presented and the virtual clock moved on. For the allocation benchmark
// and the test that holds its goal; the caller sets up the asset roots, the save and the clock.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/director/Director.h"
#include "engine/render/Renderer.h"
#include "game/app/GameScene.h"
#include "game/run/GameRun.h"

namespace bench {

class DrawnRun {
public:
    DrawnRun() {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
        sdl_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
        if (!sdl_) return;
        renderer_ = std::make_unique<eng::Renderer>(sdl_);
        auto& director = eng::Director::get();
        director.setRenderer(renderer_.get());
        GameScene* scene = GameScene::createScene();
        director.runWithScene(scene);
        scene->getGameLayer()->startGame();
    }
    ~DrawnRun() {
        eng::Director::reset();
        eng::AutoreleasePool::instance().drain();
        renderer_.reset();
        if (sdl_) SDL_DestroyRenderer(sdl_);
        SDL_FreeSurface(surface_);
    }
    DrawnRun(const DrawnRun&) = delete;
    DrawnRun& operator=(const DrawnRun&) = delete;

    bool ok() const { return renderer_ != nullptr; }
    // Frames played so far.
    std::int64_t frame() const { return frame_; }

    void play() {
        auto& director = eng::Director::get();
        if (frame_ % 45 == 0) {
            director.handleTouch(eng::EventDispatcher::Phase::Began, 0, {270, 480});
            director.handleTouch(eng::EventDispatcher::Phase::Ended, 0, {270, 480});
        }
        director.mainLoop(1.0f / 60.0f);
        SDL_RenderPresent(sdl_);
        eng::sys::advanceFrame();
        ++frame_;
    }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<eng::Renderer> renderer_;
    std::int64_t frame_ = 0;
};

}  // namespace bench
