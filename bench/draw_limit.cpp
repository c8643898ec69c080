// The drawing limit: the same frame drawn twice in one run, through the engine (the director draws
// the scene) and as the plain SDL calls a hand-written renderer would make for the same sprites.
// The plain calls are built from the engine's own list of what it drew (Renderer::recordInto): the
// same textures, rectangles, rotations, colours and blend modes, one SDL_RenderCopyExF (or
// SDL_RenderCopyF, SDL_RenderFillRectF) per sprite. Frames alternate between the two in every
// iteration, so both see the same machine.
//
// Frames: "run" (a run five seconds in: backdrop, course, hero, HUD), "menu" (the main menu two
// seconds in) and "results" (the results screen over that run).
//
// Counters: engine_us and plain_us per frame, ratio = engine / plain; quads, blits (quads the
// software renderer drew as rectangle copies) and geometry (quads the plain calls could not express
// as a copy, drawn as triangles). Renderers: "software" (what the headless host draws, a 540 × 960
// surface) and "default" (SDL's default renderer for a 540 × 960 window; skipped without a display).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/ResultsScreen.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/director/Director.h"
#include "engine/files/FileSystem.h"
#include "engine/render/Renderer.h"
#include "engine/store/KeyValueStore.h"
#include "game/app/GameData.h"
#include "game/app/GameScene.h"
#include "game/hud/LayerData.h"
#include "game/menu/MenuScene.h"
#include "game/objects/ObjHero.h"
#include "game/run/GameRun.h"

namespace {

namespace fs = std::filesystem;
using Command = eng::Renderer::Command;

constexpr int kWidth = 540, kHeight = 960;

// An SDL renderer to draw with: the headless host's software one, or the default one of a window.
class Target {
public:
    explicit Target(bool software) {
        if (software) {
            surface_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
            if (surface_) sdl_ = SDL_CreateSoftwareRenderer(surface_);
            return;
        }
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error_ = std::string("no display: ") + SDL_GetError();
            return;
        }
        video_ = true;
        window_ = SDL_CreateWindow("draw limit", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth,
                                   kHeight, 0);
        if (window_) sdl_ = SDL_CreateRenderer(window_, -1, 0);
        if (!sdl_) error_ = std::string("no window renderer: ") + SDL_GetError();
    }
    ~Target() {
        if (sdl_) SDL_DestroyRenderer(sdl_);
        if (window_) SDL_DestroyWindow(window_);
        if (surface_) SDL_FreeSurface(surface_);
        if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_Renderer* sdl() const { return sdl_; }
    const std::string& error() const { return error_; }
    std::string name() const {
        SDL_RendererInfo info;
        return sdl_ && SDL_GetRendererInfo(sdl_, &info) == 0 ? info.name : "none";
    }
    // Waits until what was drawn is done (a hardware renderer works behind the calls).
    void finish() const {
        if (surface_) return;
        Uint32 pixel = 0;
        SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(sdl_, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
    }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    bool video_ = false;
    std::string error_;
};

// What a hand-written renderer does for one sprite: its texture region, its rectangle on screen
// turned about its centre, mirrored when the corners run the other way round, tinted and faded.
// A region stored turned a quarter in its atlas has no plain copy call: it goes as two triangles.
struct Plain {
    int copies = 0, geometry = 0;

    static float length(float x, float y) { return std::sqrt(x * x + y * y); }

    void geometryCall(SDL_Renderer* sdl, const Command& c) {
        SDL_Vertex v[4];
        const SDL_Color colour{c.color.r, c.color.g, c.color.b, c.color.a};
        for (int i = 0; i < 4; ++i) v[i] = {c.px[i], colour, {c.uv[i].x, c.uv[i].y}};
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        if (c.texture)
            SDL_SetTextureBlendMode(c.texture, c.blend);
        else
            SDL_SetRenderDrawBlendMode(sdl, c.blend);
        SDL_RenderGeometry(sdl, c.texture, v, 4, indices, 6);
        ++geometry;
    }

    void draw(SDL_Renderer* sdl, const Command& c) {
        if (c.kind == Command::Kind::Clear) {
            SDL_SetRenderDrawColor(sdl, c.color.r, c.color.g, c.color.b, c.color.a);
            SDL_RenderClear(sdl);
            return;
        }
        // Corners: bottom-left, bottom-right, top-right, top-left (pixels, y down).
        const SDL_FPoint& bl = c.px[0];
        const SDL_FPoint& br = c.px[1];
        const SDL_FPoint& tl = c.px[3];
        const float ex = br.x - bl.x, ey = br.y - bl.y;  // along the bottom edge
        const float fx = bl.x - tl.x, fy = bl.y - tl.y;  // down the left edge
        const float w = length(ex, ey), h = length(fx, fy);
        if (w <= 0 || h <= 0 || std::fabs(ex * fx + ey * fy) > 1e-3f * w * h) {
            geometryCall(sdl, c);  // sheared: not a rectangle
            return;
        }
        // Upright, the left edge points down when the bottom edge points right (cross product > 0).
        const bool mirrored = ex * fy - ey * fx < 0;
        const double angle = std::atan2(mirrored ? -ey : ey, mirrored ? -ex : ex) * 180.0 / M_PI;
        const SDL_FPoint centre{(bl.x + c.px[2].x) / 2, (bl.y + c.px[2].y) / 2};
        const SDL_FRect dst{centre.x - w / 2, centre.y - h / 2, w, h};
        if (c.kind == Command::Kind::Fill) {
            if (std::fmod(std::fabs(angle), 90.0) > 1e-4) {
                geometryCall(sdl, c);
                return;
            }
            const bool quarter = std::fabs(std::fabs(angle) - 90) < 1e-3;
            const SDL_FRect box = quarter ? SDL_FRect{centre.x - h / 2, centre.y - w / 2, h, w} : dst;
            SDL_SetRenderDrawBlendMode(sdl, c.blend);
            SDL_SetRenderDrawColor(sdl, c.color.r, c.color.g, c.color.b, c.color.a);
            SDL_RenderFillRectF(sdl, &box);
            ++copies;
            return;
        }
        // The region: u along the bottom edge, v down the left edge, either way round.
        const bool uAlongBottom = c.uv[0].y == c.uv[1].y && c.uv[3].x == c.uv[0].x;
        if (!uAlongBottom) {
            geometryCall(sdl, c);
            return;
        }
        const float u0 = std::min(c.uv[0].x, c.uv[1].x), u1 = std::max(c.uv[0].x, c.uv[1].x);
        const float v0 = std::min(c.uv[0].y, c.uv[3].y), v1 = std::max(c.uv[0].y, c.uv[3].y);
        const int tw = c.image->width(), th = c.image->height();
        const SDL_Rect src{int(std::lround(u0 * float(tw))), int(std::lround(v0 * float(th))),
                           int(std::lround((u1 - u0) * float(tw))), int(std::lround((v1 - v0) * float(th)))};
        int flip = SDL_FLIP_NONE;
        if ((c.uv[1].x < c.uv[0].x) != mirrored) flip |= SDL_FLIP_HORIZONTAL;
        if (c.uv[3].y > c.uv[0].y) flip |= SDL_FLIP_VERTICAL;
        SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
        SDL_SetTextureAlphaMod(c.texture, c.color.a);
        SDL_SetTextureBlendMode(c.texture, c.blend);
        if (angle == 0 && flip == SDL_FLIP_NONE) {
            SDL_RenderCopyF(sdl, c.texture, &src, &dst);
        } else {
            SDL_RenderCopyExF(sdl, c.texture, &src, &dst, angle, nullptr,
                              static_cast<SDL_RendererFlip>(flip));
        }
        ++copies;
    }
};

// A frame to draw: builds its scene and plays it to the frame measured (logic only).
struct FrameCase {
    const char* name;
    std::function<void()> build;
};

// A run a few seconds in, as a player who has seen the help plays it: the backdrop has scrolled,
// the hero has hopped from wall to wall, the course has streamed, the HUD shows its numbers.
GameScene* playRun(int frames) {
    GameData::getInstance()->readLengthRank();
    GameData::getInstance()->saveIsFirst(true);
    auto& director = eng::Director::get();
    GameScene* scene = GameScene::createScene();
    director.runWithScene(scene);
    scene->getDataLayer()->unschedule("showHelp");
    scene->getGameLayer()->startGame();
    for (int frame = 0; frame < frames; ++frame) {
        if (frame % 45 == 0) {
            director.handleTouch(eng::EventDispatcher::Phase::Began, 0, {270, 480});
            director.handleTouch(eng::EventDispatcher::Phase::Ended, 0, {270, 480});
        }
        scene->getGameLayer()->getHero()->setIsWuDi(true);
        scene->getGameLayer()->getHero()->setWuDiTime(1);
        director.mainLoop(1.0f / 60.0f);
        eng::sys::advanceFrame();
    }
    return scene;
}

void buildRunFrame() {
    playRun(300);
}

// The results screen over that run (bench::showResults), its count-up finished.
void buildResultsFrame() {
    GameScene* scene = playRun(300);
    bench::showResults(scene);
    for (int frame = 0; frame < 90; ++frame) {
        eng::Director::get().mainLoop(1.0f / 60.0f);
        eng::sys::advanceFrame();
    }
}

// The main menu two seconds in: its intro has played and its buttons stand still.
void buildMenuFrame() {
    auto& director = eng::Director::get();
    director.runWithScene(MenuScene::createScene());
    for (int frame = 0; frame < 120; ++frame) {
        director.mainLoop(1.0f / 60.0f);
        eng::sys::advanceFrame();
    }
}

const FrameCase kFrames[] = {
    {"run", buildRunFrame},
    {"menu", buildMenuFrame},
    {"results", buildResultsFrame},
};

void BM_DrawLimit(benchmark::State& state, const FrameCase& frame, bool software) {
    eng::FileSystem::get().setRoots({fs::path(BC_SOURCE_DIR) / "assets"});
    const fs::path save = fs::temp_directory_path() / "bc-bench-draw-limit.db";
    fs::remove(save);
    eng::KeyValueStore::get().open(save.string());
    eng::sys::setVirtualClock(1000);
    eng::AudioEngine::get().init(false);
    {
        Target target(software);
        if (!target.sdl()) {
            state.SkipWithError(target.error().c_str());
        } else {
            auto renderer = std::make_unique<eng::Renderer>(target.sdl());
            auto& director = eng::Director::get();
            director.setFrameSize({kWidth, kHeight});
            director.setRenderer(renderer.get());
            director.setDrawsFrames(false);
            frame.build();

            std::vector<Command> commands;
            renderer->recordInto(&commands);
            director.drawScene();
            renderer->present();
            renderer->recordInto(nullptr);

            using Clock = std::chrono::steady_clock;
            double engineSeconds = 0, plainSeconds = 0;
            Plain plain;
            for (auto _ : state) {
                auto t0 = Clock::now();
                director.drawScene();
                renderer->present();
                target.finish();
                auto t1 = Clock::now();
                plain = Plain{};
                for (const Command& c : commands) plain.draw(target.sdl(), c);
                SDL_RenderPresent(target.sdl());
                target.finish();
                auto t2 = Clock::now();
                engineSeconds += std::chrono::duration<double>(t1 - t0).count();
                plainSeconds += std::chrono::duration<double>(t2 - t1).count();
            }
            const double n = static_cast<double>(state.iterations());
            state.counters["engine_us"] = engineSeconds / n * 1e6;
            state.counters["plain_us"] = plainSeconds / n * 1e6;
            state.counters["ratio"] = plainSeconds > 0 ? engineSeconds / plainSeconds : 0;
            state.counters["quads"] = renderer->quadCount();
            state.counters["blits"] = renderer->blitCount();
            state.counters["batches"] = renderer->batchCount();
            state.counters["geometry"] = plain.geometry;
            state.SetLabel(target.name());
            eng::Director::reset();
            eng::AutoreleasePool::instance().drain();
        }
    }
    eng::KeyValueStore::get().close();
    fs::remove(save);
}

[[maybe_unused]] const bool registered = [] {
    for (const FrameCase& frame : kFrames) {
        for (bool software : {true, false}) {
            std::string name =
                std::string("BM_DrawLimit/") + frame.name + (software ? "/software" : "/default");
            benchmark::RegisterBenchmark(name.c_str(), BM_DrawLimit, frame, software)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
