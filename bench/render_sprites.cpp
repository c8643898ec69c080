// Draws 500 sprites of one texture through the software renderer on a 540 × 960 surface: the
// cost of a busy run screen's sprite pass (transform, batching, rasterising).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/render/Renderer.h"
#include "engine/scene/Sprite.h"

namespace {

// The sprites are built once, before the timed loop, so an iteration pays only for clearing,
// visiting the tree and presenting.
void BM_Draw500Sprites(benchmark::State& state) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    {
        eng::Renderer renderer(sdl);
        SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(image, nullptr, SDL_MapRGBA(image->format, 200, 120, 40, 255));
        eng::RefPtr<eng::Texture> texture = eng::Texture::createWithSurface(image, "bench");
        eng::RefPtr<eng::Node> root = eng::Node::create();
        for (int i = 0; i < 500; ++i) {
            eng::Sprite* s = eng::Sprite::createWithTexture(texture.get());
            // The strides share no factor with 540 or 960, so no two sprites get the same
            // position; sprite 15 lands at x = 555 % 540 = 15.
            s->setPosition(float((i * 37) % 540), float((i * 91) % 960));
            s->setRotation(float(i % 360));
            // Four scales in turn, 0.5 to 1.25, so the 32-pixel image is drawn 16 to 40 pixels
            // wide.
            s->setScale(0.5f + float(i % 4) * 0.25f);
            // Stays within 128 to 255, so the cast never wraps; only i = 127, 255 and 383 are
            // fully opaque.
            s->setOpacity(static_cast<std::uint8_t>(128 + i % 128));
            root->addChild(s);
        }
        for (auto _ : state) {
            // Restarted per frame, so the counters read after the loop describe the last frame,
            // not a sum.
            renderer.resetStats();
            renderer.clear({0, 0, 0, 255});
            root->visit(renderer, eng::DrawState{});
            renderer.present();
        }
        state.counters["batches"] = renderer.batchCount();
        state.counters["quads"] = renderer.quadCount();
    }
    // The block above has already destroyed the engine renderer that uses sdl; the surface goes
    // last because sdl draws into it.
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_Draw500Sprites)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
