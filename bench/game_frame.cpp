// One frame of a run as the headless host plays it: the backdrop scrolls, the course streams, the
// hero climbs and jumps, contacts are resolved, the HUD writes its numbers and, with the two skills
// cast, refreshes two time bars; in the drawn variants SDL's software renderer draws the frame. And
// one frame of the results screen over a finished run. And the cost of recording a replay: a run
// frame with a finger moving on every frame, recorded or not, the writing of a replay file, and a
// bank that moves every ranked run's replay. Reports the
// time per frame and the quads and batches of the last drawn frame.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "bench/support/ResultsScreen.h"
#include "engine/base/Clock.h"
#include "engine/director/Director.h"
#include "engine/files/FileSystem.h"
#include "engine/render/Renderer.h"
#include "engine/store/KeyValueStore.h"
#include "game/app/GameData.h"
#include "game/app/GameScene.h"
#include "game/app/ReplayFormat.h"
#include "game/app/ReplaySession.h"
#include "game/hud/LayerData.h"
#include "game/objects/ObjHero.h"
#include "game/objects/ObjIds.h"
#include "game/run/GameRun.h"

namespace {

namespace fs = std::filesystem;

// A game scene on the game's assets and a fresh save (the help already seen), optionally drawn.
class Session {
public:
    explicit Session(bool draw) {
        eng::FileSystem::get().setRoots({fs::path(BC_SOURCE_DIR) / "assets"});
        save_ = fs::temp_directory_path() / "bc-bench-save.db";
        fs::remove(save_);
        eng::KeyValueStore::get().open(save_.string());
        GameData::getInstance()->readLengthRank();
        GameData::getInstance()->saveIsFirst(true);
        eng::sys::setVirtualClock(1000);
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
        sdl_ = SDL_CreateSoftwareRenderer(surface_);
        renderer_ = std::make_unique<eng::Renderer>(sdl_);
        if (draw) eng::Director::get().setRenderer(renderer_.get());
        scene = GameScene::createScene();
        eng::Director::get().runWithScene(scene);
        run = scene->getGameLayer();
        run->startGame();
        scene->getDataLayer()->unschedule("showHelp");
    }
    ~Session() {
        eng::Director::reset();
        renderer_.reset();
        SDL_DestroyRenderer(sdl_);
        SDL_FreeSurface(surface_);
        eng::KeyValueStore::get().close();
        fs::remove(save_);
    }
    void frame() {
        eng::Director::get().mainLoop(1.0f / 60.0f);
        eng::sys::advanceFrame();
    }
    void report(benchmark::State& state) const {
        state.counters["quads"] = renderer_->quadCount();
        state.counters["batches"] = renderer_->batchCount();
    }

    GameScene* scene = nullptr;
    GameRun* run = nullptr;

private:
    fs::path save_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<eng::Renderer> renderer_;
};

// Touch every 45 frames, as a player hopping from wall to wall; the hero is kept invincible so the
// run goes on. With `bars` both skills are cast again every 9 s, so two time bars always count.
void playFrames(benchmark::State& state, bool draw, bool bars) {
    Session s(draw);
    std::int64_t frame = 0;
    auto& director = eng::Director::get();
    for (auto _ : state) {
        if (frame % 45 == 0) {
            director.handleTouch(eng::EventDispatcher::Phase::Began, 0, {270, 480});
            director.handleTouch(eng::EventDispatcher::Phase::Ended, 0, {270, 480});
        }
        if (bars && frame % 540 == 0) {
            s.run->castSkill0();
            s.run->castSkill1();
        }
        s.run->getHero()->setIsWuDi(true);
        s.run->getHero()->setWuDiTime(1);
        s.frame();
        ++frame;
    }
    s.report(state);
}

void BM_RunFrameLogic(benchmark::State& state) {
    playFrames(state, false, false);
}
void BM_RunFrameDrawn(benchmark::State& state) {
    playFrames(state, true, false);
}
void BM_RunFrameTwoBarsDrawn(benchmark::State& state) {
    playFrames(state, true, true);
}

// The results screen (bench::showResults): the first 50 frames count up, the rest show the final
// numbers.
void BM_ResultsFrameDrawn(benchmark::State& state) {
    Session s(true);
    for (int i = 0; i < 60; ++i) s.frame();
    bench::showResults(s.scene);
    for (auto _ : state) s.frame();
    s.report(state);
}

// A finger held down and moved on every frame, the most input a frame gets from one finger; with
// `record` the replay session writes it down (inputs, draws, the hero's track) into a file, as
// --record does; without, the session is stopped once the run is built, so that nothing is kept
// (a run played by a player is kept in memory for the bank, which costs what recording does).
void fingerFrames(benchmark::State& state, bool record) {
    const fs::path file = fs::temp_directory_path() / "bc-bench-replay.bcr";
    if (record) replay::Session::get().record(file.string());
    {
        Session s(false);
        if (!record) replay::Session::get().stop();
        auto& director = eng::Director::get();
        director.handleTouch(eng::EventDispatcher::Phase::Began, 0, {270, 480});
        float x = 270;
        for (auto _ : state) {
            x = x > 500 ? 40 : x + 1;
            director.handleTouch(eng::EventDispatcher::Phase::Moved, 0, {x, 480});
            s.run->getHero()->setIsWuDi(true);
            s.run->getHero()->setWuDiTime(1);
            replay::Session::get().beginFrame();
            s.frame();
            replay::Session::get().endFrame();
        }
    }
    replay::Session::get().stop();
    fs::remove(file);
}

void BM_RunFrameFingerMoving(benchmark::State& state) {
    fingerFrames(state, false);
}
void BM_RunFrameFingerMovingRecorded(benchmark::State& state) {
    fingerFrames(state, true);
}

// What a failure costs the recorder after N runs of a minute each, a finger moving on every frame
// of them: the new run encoded, the file (the header, then each run's bytes as kept) written to a
// temporary file and renamed over the old one. Counters: the file's bytes.
void BM_ReplayWriteAtFailure(benchmark::State& state) {
    replay::Run run;
    run.frames = 3600;
    run.seeds.assign(120, 1700000000);
    for (std::uint32_t f = 0; f < run.frames; ++f)
        run.inputs.push_back({f, replay::Input::Kind::Touch, 1, 0, 270.0f + float(f % 200), 480.0f});
    const auto runs = static_cast<std::size_t>(state.range(0));
    std::string kept;
    for (std::size_t i = 1; i < runs; ++i) kept += replay::encodeRun(run);
    const fs::path file = fs::temp_directory_path() / "bc-bench-replay.bcr", tmp = file.string() + ".tmp";
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string last = replay::encodeRun(run);
        const std::string header = replay::encodeHeader(replay::kSimulationVersion, runs);
        {
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            out.write(header.data(), static_cast<std::streamsize>(header.size()));
            out.write(kept.data(), static_cast<std::streamsize>(kept.size()));
            out.write(last.data(), static_cast<std::streamsize>(last.size()));
        }
        fs::rename(tmp, file);
        bytes = header.size() + kept.size() + last.size();
    }
    fs::remove(file);
    state.counters["bytes"] = static_cast<double>(bytes);
}

// The bank at its dearest with replays kept: a new best on a full board, so that all eight replay
// rows move down and are written again with the ranking and the coins, in one transaction on a file
// (synchronous FULL). Each replay is the argument's kilobytes. Counters: the bytes of replays written.
void BM_BankNewBestWithReplays(benchmark::State& state) {
    const fs::path save = fs::temp_directory_path() / "bc-bench-bank.db";
    fs::remove(save);
    eng::KeyValueStore::get().open(save.string());
    GameData::release();
    GameData* data = GameData::getInstance();
    replay::File file;
    replay::Run run;
    while (replay::encode(file).size() < static_cast<std::size_t>(state.range(0)) * 1024) {
        run.inputs.push_back({static_cast<std::uint32_t>(run.inputs.size()), replay::Input::Kind::Touch, 1, 0,
                              270.0f, 480.0f});
        file.runs = {run};
    }
    int distance = 0;
    auto bank = [&] {
        file.runs[0].distance = ++distance;
        data->saveRun(1, distance, replay::encode(file));
    };
    for (int i = 0; i < 8; ++i) bank();
    for (auto _ : state) bank();
    state.counters["replay_bytes"] = static_cast<double>(8 * replay::encode(file).size());
    eng::KeyValueStore::get().close();
    GameData::release();
    fs::remove(save);
}

BENCHMARK(BM_RunFrameFingerMoving)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunFrameFingerMovingRecorded)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReplayWriteAtFailure)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BankNewBestWithReplays)->Arg(4)->Arg(66)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunFrameLogic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunFrameDrawn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunFrameTwoBarsDrawn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResultsFrameDrawn)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
