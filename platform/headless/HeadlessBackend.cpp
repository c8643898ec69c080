// The headless host: no window and no sound device; the software renderer draws into an offscreen
// 540 × 960 surface, and frames run as fast as the machine allows.
#include "platform/common/Host.h"

namespace host {

// A screen has no alpha: what blending left in the alpha channel is not part of the picture.
void makeOpaque(SDL_Surface* shot) {
    for (int y = 0; y < shot->h; ++y) {
        auto* row = static_cast<Uint8*>(shot->pixels) + y * shot->pitch;
        for (int x = 0; x < shot->w; ++x) row[x * 4 + 3] = 255;
    }
}

namespace {

constexpr int kWidth = 540, kHeight = 960;

class HeadlessBackend : public Backend {
public:
    HeadlessBackend() {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
        if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    }
    ~HeadlessBackend() override {
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    bool ok() const { return renderer_ != nullptr; }

    SDL_Renderer* renderer() override { return renderer_; }
    eng::Size frameSize() override { return {kWidth, kHeight}; }
    bool pollEvents(eng::Application&) override { return true; }
    bool drawsOnlyCapturedFrames() const override { return true; }
    SDL_Surface* capture() override {
        SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
        if (!shot) return nullptr;
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) !=
            0) {
            SDL_FreeSurface(shot);
            return nullptr;
        }
        makeOpaque(shot);
        return shot;
    }
    void present() override { SDL_RenderPresent(renderer_); }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

}  // namespace

std::unique_ptr<Backend> createHeadlessBackend() {
    auto backend = std::make_unique<HeadlessBackend>();
    if (!backend->ok()) return nullptr;
    return backend;
}

}  // namespace host
