// Drawing tests' helpers: a 540 × 960 software-rendered canvas whose pixels can be read back in
// design points, and patterned PNG fixtures.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "engine/director/Director.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "tests/support/TestSupport.h"

namespace test {

inline std::uint32_t rgba(const eng::Color4B& c) {
    return (std::uint32_t(c.r) << 24) | (std::uint32_t(c.g) << 16) | (std::uint32_t(c.b) << 8) | c.a;
}

// A software renderer drawing into an RGBA surface, attached to the director while it lives.
class Canvas {
public:
    static constexpr int kW = 540, kH = 960;
    Canvas() {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
        sdl_ = SDL_CreateSoftwareRenderer(surface_);
        renderer_ = std::make_unique<eng::Renderer>(sdl_);
        eng::Director::get().setRenderer(renderer_.get());
        renderer_->clear({0, 0, 0, 255});
    }
    ~Canvas() {
        eng::Director::get().setRenderer(nullptr);
        renderer_.reset();
        SDL_DestroyRenderer(sdl_);
        SDL_FreeSurface(surface_);
    }
    eng::Renderer& renderer() { return *renderer_; }

    // Draws a node tree (its own transform included) and flushes.
    void draw(eng::Node* root) {
        root->visit(*renderer_, eng::DrawState{});
        renderer_->flush();
        SDL_RenderFlush(sdl_);
    }
    // Writes what is drawn so far to a PNG (for looking at a failing drawing test).
    bool save(const std::filesystem::path& path) const { return IMG_SavePNG(surface_, path.c_str()) == 0; }
    // The pixel that covers design point (x, y), y up.
    eng::Color4B at(float x, float y) const {
        int px = int(x), py = kH - 1 - int(y);
        if (px < 0 || py < 0 || px >= kW || py >= kH) return {0, 0, 0, 0};
        const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + py * surface_->pitch;
        const std::uint8_t* p = row + px * 4;
        return {p[0], p[1], p[2], p[3]};
    }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<eng::Renderer> renderer_;
};

// Colours match within a small rounding tolerance (alpha ignored: the canvas is opaque).
inline ::testing::AssertionResult near(const eng::Color4B& got, const eng::Color4B& want, int tol = 3) {
    auto off = [tol](int a, int b) { return a - b > tol || b - a > tol; };
    if (off(got.r, want.r) || off(got.g, want.g) || off(got.b, want.b))
        return ::testing::AssertionFailure()
               << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ") want (" << int(want.r)
               << "," << int(want.g) << "," << int(want.b) << ")";
    return ::testing::AssertionSuccess();
}

// Writes a w × h PNG whose pixel (x, y) (y down, as in the file) is colour(x, y).
inline void writePatternPng(const std::filesystem::path& path, int w, int h,
                            const std::function<eng::Color4B(int, int)>& colour) {
    std::filesystem::create_directories(path.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            eng::Color4B c = colour(x, y);
            auto* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0);
    SDL_FreeSurface(s);
}

constexpr eng::Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};

// Quadrants of an image, as seen upright: top-left red, top-right green, bottom-left blue,
// bottom-right white. s, t: 0..1 from the left and from the top.
inline eng::Color4B quadrant(float s, float t) {
    if (t < 0.5f) return s < 0.5f ? kRed : kGreen;
    return s < 0.5f ? kBlue : kWhite;
}

// An engine test with empty image caches and a canvas.
class DrawTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        eng::TextureCache::get().clear();
        eng::SpriteFrameCache::get().clear();
        canvas = std::make_unique<Canvas>();
    }
    void TearDown() override {
        canvas.reset();
        eng::TextureCache::get().clear();
        eng::SpriteFrameCache::get().clear();
        EngineTest::TearDown();
    }
    std::unique_ptr<Canvas> canvas;
};

}  // namespace test
