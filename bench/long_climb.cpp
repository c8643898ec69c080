// Building a game scene (every course chunk read, every export registered), and a climb of several
// hours of frames: the hero is kept invincible so one run goes on and on, hopping from wall to wall
// while the course streams; every 60th frame is drawn by the software renderer (so the images'
// renderer-side copies are made and kept as in the headless host). The climb reports, at every
// simulated half hour, the live engine objects, the nodes in the scene, the resident memory and the
// texture memory (CPU pixels and renderer-side copies), so a leak or an unbounded list shows as a
// figure that keeps rising.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/support/BenchSession.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "game/app/GameScene.h"
#include "game/objects/ObjHero.h"
#include "game/run/GameRun.h"

namespace {

constexpr std::int64_t kFramesPerHour = 60 * 60 * 60;

long nodesBelow(const eng::Node* node) {
    long n = 1;
    for (const eng::Node* child : node->getChildren()) n += nodesBelow(child);
    return n;
}

void BM_BuildGameScene(benchmark::State& state) {
    bench::Session session("climb");
    eng::sys::setVirtualClock(1000);
    for (auto _ : state) {
        GameScene* scene = GameScene::createScene();
        benchmark::DoNotOptimize(scene);
        eng::AutoreleasePool::instance().drain();  // the scene goes with its pool
    }
}

void BM_LongClimb(benchmark::State& state) {
    const std::int64_t frames = state.range(0) * kFramesPerHour;
    bench::Session session("climb");
    eng::sys::setVirtualClock(1000);
    auto& director = eng::Director::get();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    auto renderer = std::make_unique<eng::Renderer>(sdl);
    director.setRenderer(renderer.get());
    for (auto _ : state) {
        GameScene* scene = GameScene::createScene();
        director.runWithScene(scene);
        GameRun* run = scene->getGameLayer();
        run->startGame();
        long firstLive = 0, maxLive = 0, firstRss = 0, maxRss = 0, maxNodes = 0, maxTextures = 0;
        for (std::int64_t frame = 0; frame < frames; ++frame) {
            run->getHero()->setIsWuDi(true);
            run->getHero()->setWuDiTime(1);
            if (frame % 45 == 0) {
                director.handleTouch(eng::EventDispatcher::Phase::Began, 0, {270, 480});
                director.handleTouch(eng::EventDispatcher::Phase::Ended, 0, {270, 480});
            }
            director.setDrawsFrames(frame % 60 == 0);
            director.mainLoop(1.0f / 60.0f);
            eng::sys::advanceFrame();
            if ((frame + 1) % (kFramesPerHour / 2) == 0) {
                const long live = eng::Ref::liveCount(), rss = bench::residentKiB(),
                           nodes = nodesBelow(scene);
                const long cpu = static_cast<long>(eng::Texture::cpuBytes() / 1024);
                const long gpu = static_cast<long>(eng::Texture::gpuBytes() / 1024);
                maxTextures = std::max(maxTextures, cpu + gpu);
                if (firstLive == 0) firstLive = live, firstRss = rss;
                maxLive = std::max(maxLive, live);
                maxRss = std::max(maxRss, rss);
                maxNodes = std::max(maxNodes, nodes);
                std::fprintf(stderr,
                             "%5.1f h  distance %7d  live objects %6ld  nodes %5ld  resident %7ld KiB  "
                             "textures %6ld + %6ld KiB\n",
                             static_cast<double>(frame + 1) / kFramesPerHour, run->getPathHeight(), live,
                             nodes, rss, cpu, gpu);
            }
        }
        state.counters["distance"] = run->getPathHeight();
        state.counters["live_first"] = static_cast<double>(firstLive);
        state.counters["live_max"] = static_cast<double>(maxLive);
        state.counters["nodes_max"] = static_cast<double>(maxNodes);
        state.counters["rss_first_KiB"] = static_cast<double>(firstRss);
        state.counters["rss_max_KiB"] = static_cast<double>(maxRss);
        state.counters["textures_max_KiB"] = static_cast<double>(maxTextures);
        eng::Director::reset();
        eng::AutoreleasePool::instance().drain();
    }
    director.setRenderer(nullptr);
    renderer.reset();
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}

BENCHMARK(BM_BuildGameScene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongClimb)->Arg(3)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
