// Building a menu scene: the main menu with its intro armature and the settings, shop, ranking and
// help panels, as every return to the menu does. Cold: every cache emptied first (textures, sprite
// frames, armature exports, bitmap fonts), so each iteration reads, decodes and registers all of
// it, as the first launch does. Warm: the caches kept, as a return from a run finds them.
#include <benchmark/benchmark.h>


#include "bench/support/BenchSession.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/text/LabelBMFont.h"
#include "game/menu/MenuScene.h"

namespace {

void emptyCaches() {
    eng::ArmatureDataManager::get().clear();
    eng::SpriteFrameCache::get().clear();
    eng::BMFont::clearCache();
    eng::TextureCache::get().clear();
}

void BM_BuildMenuSceneCold(benchmark::State& state) {
    bench::Session session("menu");
    eng::AudioEngine::get().init(false);
    for (auto _ : state) {
        state.PauseTiming();
        emptyCaches();
        state.ResumeTiming();
        MenuScene* scene = MenuScene::createScene();
        benchmark::DoNotOptimize(scene);
        eng::AutoreleasePool::instance().drain();  // the scene goes with its pool
    }
}

void BM_BuildMenuSceneWarm(benchmark::State& state) {
    bench::Session session("menu");
    eng::AudioEngine::get().init(false);
    eng::AutoreleasePool::instance().drain();
    MenuScene::createScene();
    eng::AutoreleasePool::instance().drain();
    for (auto _ : state) {
        MenuScene* scene = MenuScene::createScene();
        benchmark::DoNotOptimize(scene);
        eng::AutoreleasePool::instance().drain();
    }
}

}  // namespace

BENCHMARK(BM_BuildMenuSceneCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildMenuSceneWarm)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
