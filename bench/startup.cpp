// Start-up inside the process, phase by phase, as the headless host starts (a fresh process each
// time is measured by bench/startup.sh): the SDL renderer on a 540 × 960 surface, the save store
// and the silent sound backend, the launch (the first scene built: its layouts, chunks and
// animations read, its images' headers read and their decodes queued on the image decoder's
// workers), and the first frame drawn (waiting for the images it shows). Every image, font and
// sound cache is emptied before each iteration, so each start reads its assets from disk as a new
// process would (the files themselves stay in the operating system's cache, as on a second launch).
//
// Counters (milliseconds): renderer_ms, store_audio_ms, launch_ms, first_frame_ms, total_ms, and
// all_decoded_ms (from the start until the last queued image, the hidden panels' included, is
// decoded, behind the first frame); the resident memory and the texture memory (CPU pixels,
// renderer-side copies) once the first frame is drawn, and the CPU pixels once all are decoded.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "bench/support/BenchSession.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/director/Director.h"
#include "engine/files/FileSystem.h"
#include "engine/render/ImageDecoder.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/store/KeyValueStore.h"
#include "engine/text/LabelBMFont.h"
#include "game/app/AppDelegate.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

void forgetAssets() {
    eng::TextureCache::get().clear();
    eng::SpriteFrameCache::get().clear();
    eng::BMFont::clearCache();
    eng::ArmatureDataManager::get().clear();
}

void BM_StartHeadless(benchmark::State& state) {
    eng::FileSystem::get().setRoots({fs::path(BC_SOURCE_DIR) / "assets"});
    const fs::path save = fs::temp_directory_path() / "bc-bench-startup.db";
    double renderer = 0, storeAudio = 0, launch = 0, firstFrame = 0, allDecoded = 0;
    long rss = 0;
    double cpuTextures = 0, gpuTextures = 0, cpuDecoded = 0;
    auto& decoder = eng::ImageDecoder::get();
    decoder.start(eng::ImageDecoder::suitableThreads());
    for (auto _ : state) {
        fs::remove(save);
        eng::sys::setVirtualClock(1000);
        const auto t0 = Clock::now();
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
        auto r = std::make_unique<eng::Renderer>(sdl);
        auto& director = eng::Director::get();
        director.setFrameSize({540, 960});
        director.setRenderer(r.get());
        const auto t1 = Clock::now();
        eng::KeyValueStore::get().open(save.string());
        eng::AudioEngine::get().init(false);
        const auto t2 = Clock::now();
        AppDelegate app;
        if (!app.applicationDidFinishLaunching()) state.SkipWithError("the game did not start");
        const auto t3 = Clock::now();
        director.mainLoop(1.0f / 60.0f);
        r->present();
        const auto t4 = Clock::now();
        renderer += ms(t0, t1);
        storeAudio += ms(t1, t2);
        launch += ms(t2, t3);
        firstFrame += ms(t3, t4);
        rss = bench::residentKiB();
        cpuTextures = static_cast<double>(eng::Texture::cpuBytes());
        gpuTextures = static_cast<double>(eng::Texture::gpuBytes());
        decoder.waitIdle();
        allDecoded += ms(t0, Clock::now());

        state.PauseTiming();
        eng::TextureCache::get().adoptDecoded();
        cpuDecoded = static_cast<double>(eng::Texture::cpuBytes());
        eng::Director::reset();
        eng::AutoreleasePool::instance().drain();
        r.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
        eng::AudioEngine::get().shutdown();
        eng::KeyValueStore::get().close();
        forgetAssets();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["renderer_ms"] = renderer / n;
    state.counters["store_audio_ms"] = storeAudio / n;
    state.counters["launch_ms"] = launch / n;
    state.counters["first_frame_ms"] = firstFrame / n;
    state.counters["total_ms"] = (renderer + storeAudio + launch + firstFrame) / n;
    state.counters["all_decoded_ms"] = allDecoded / n;
    state.counters["rss_KiB"] = static_cast<double>(rss);
    state.counters["textures_cpu_KiB"] = cpuTextures / 1024;
    state.counters["textures_gpu_KiB"] = gpuTextures / 1024;
    state.counters["decoded_cpu_KiB"] = cpuDecoded / 1024;
    decoder.stop();
    fs::remove(save);
}

BENCHMARK(BM_StartHeadless)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
