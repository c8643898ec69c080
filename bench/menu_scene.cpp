// Building a menu scene: the main menu with its intro armature and the settings, shop, ranking and
// help panels, as every return to the menu does. Cold: every cache emptied first (textures, sprite
// frames, armature exports, bitmap fonts), so each iteration reads, decodes and registers all of
// it, as the first launch does. Warm: the caches kept, as a return from a run finds them.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/armature/ArmatureDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/files/FileSystem.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/store/KeyValueStore.h"
#include "engine/text/LabelBMFont.h"
#include "game/menu/MenuScene.h"

namespace {

namespace fs = std::filesystem;

class Session {
public:
    Session() {
        eng::FileSystem::get().setRoots({fs::path(BC_SOURCE_DIR) / "assets"});
        eng::AudioEngine::get().init(false);
        save_ = fs::temp_directory_path() / ("bc-bench-menu-" + std::to_string(getpid()) + ".db");
        fs::remove(save_);
        eng::KeyValueStore::get().open(save_.string());
    }
    ~Session() {
        eng::Director::reset();
        eng::AutoreleasePool::instance().drain();
        eng::KeyValueStore::get().close();
        fs::remove(save_);
    }

private:
    fs::path save_;
};

void emptyCaches() {
    eng::ArmatureDataManager::get().clear();
    eng::SpriteFrameCache::get().clear();
    eng::BMFont::clearCache();
    eng::TextureCache::get().clear();
}

void BM_BuildMenuSceneCold(benchmark::State& state) {
    Session session;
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
    Session session;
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
