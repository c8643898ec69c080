// A run frame that creates nothing allocates nothing: drawn by the software renderer as the
// headless host draws it, once the course has streamed its first screens. Frames that create
// engine objects (a band of pickups, an effect, an action) allocate by design and are left out.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "bench/support/AllocationCounter.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/files/FileSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/store/KeyValueStore.h"
#include "game/app/GameScene.h"
#include "game/run/GameRun.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(SteadyFrameAllocations, RunFramesThatCreateNothingAllocateNothing) {
    test::TempDir dir;
    eng::FileSystem::get().setRoots({test::sourceDir() / "assets"});
    eng::KeyValueStore::get().open((dir / "save.db").string());
    eng::sys::setVirtualClock(1000);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr);
    {
        eng::Renderer renderer(sdl);
        auto& director = eng::Director::get();
        director.setRenderer(&renderer);
        GameScene* scene = GameScene::createScene();
        director.runWithScene(scene);
        scene->getGameLayer()->startGame();

        long frame = 0;
        auto play = [&] {
            // A jump every 45 frames; the first-run help is dismissed by the first tap.
            if (frame % 45 == 0) {
                director.handleTouch(eng::EventDispatcher::Phase::Began, 0, {270, 480});
                director.handleTouch(eng::EventDispatcher::Phase::Ended, 0, {270, 480});
            }
            director.mainLoop(1.0f / 60.0f);
            SDL_RenderPresent(sdl);
            eng::sys::advanceFrame();
            ++frame;
        };
        while (frame < 600) play();

        long steady = 0, allocating = 0;
        for (int i = 0; i < 900; ++i) {
            const long created = eng::Ref::createdCount();
            alloc::captureBacktraces(allocating == 0);
            const long before = alloc::count.load();
            play();
            alloc::captureBacktraces(false);
            if (eng::Ref::createdCount() != created) continue;
            ++steady;
            if (const long n = alloc::count.load() - before; n > 0 && allocating++ == 0) {
                std::fprintf(stderr, "frame %ld allocated %ld times:\n", frame - 1, n);
                alloc::printBacktraces();
            }
        }
        EXPECT_GT(steady, 800);  // most frames create nothing
        EXPECT_EQ(allocating, 0) << "of " << steady << " frames that created no engine object";
        eng::Director::reset();
        eng::AutoreleasePool::instance().drain();
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    eng::KeyValueStore::get().close();
}

}  // namespace
