// One frame of a run as the headless host plays it: the course streams, the hero climbs and
// jumps, contacts are resolved, and (in the drawn variant) the software renderer draws the frame.
// Reports the time per frame and the quads and batches of the last drawn frame.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "engine/base/Clock.h"
#include "engine/director/Director.h"
#include "engine/files/FileSystem.h"
#include "engine/render/Renderer.h"
#include "engine/store/KeyValueStore.h"
#include "game/app/GameScene.h"
#include "game/run/GameRun.h"

namespace {

void playFrames(benchmark::State& state, bool draw) {
    namespace fs = std::filesystem;
    eng::FileSystem::get().setRoots({fs::path(BC_SOURCE_DIR) / "assets"});
    fs::path save = fs::temp_directory_path() / "bc-bench-save.db";
    fs::remove(save);
    eng::KeyValueStore::get().open(save.string());
    eng::sys::setVirtualClock(1000);

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    auto renderer = std::make_unique<eng::Renderer>(sdl);
    auto& director = eng::Director::get();
    if (draw) director.setRenderer(renderer.get());
    GameScene* scene = GameScene::createScene();
    director.runWithScene(scene);
    scene->getGameLayer()->startGame();

    // Touch every 45 frames, as a player hopping from wall to wall; a new run starts after a death.
    std::int64_t frame = 0;
    for (auto _ : state) {
        if (frame % 45 == 0) {
            director.handleTouch(eng::EventDispatcher::Phase::Began, 0, {270, 480});
            director.handleTouch(eng::EventDispatcher::Phase::Ended, 0, {270, 480});
        }
        director.mainLoop(1.0f / 60.0f);
        eng::sys::advanceFrame();
        ++frame;
    }
    state.counters["quads"] = renderer->quadCount();
    state.counters["batches"] = renderer->batchCount();

    eng::Director::reset();
    renderer.reset();
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    eng::KeyValueStore::get().close();
    fs::remove(save);
}

void BM_RunFrameLogic(benchmark::State& state) {
    playFrames(state, false);
}
void BM_RunFrameDrawn(benchmark::State& state) {
    playFrames(state, true);
}

BENCHMARK(BM_RunFrameLogic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunFrameDrawn)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
