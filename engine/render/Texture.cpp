#include "engine/render/Texture.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

namespace eng {

namespace {
// Every texture alive, so that a renderer going away can drop the GPU copies it made. Never
// destroyed: caches that are themselves statics release their textures at exit, after it would be.
std::vector<Texture*>& liveTextures() {
    static auto* all = new std::vector<Texture*>();
    return *all;
}
}  // namespace

Texture* Texture::createWithSurface(SDL_Surface* surface, const std::string& name) {
    if (!surface) return nullptr;
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
        if (!converted) return nullptr;
        surface = converted;
    }
    auto* t = new Texture();
    t->surface_ = surface;
    t->width_ = surface->w;
    t->height_ = surface->h;
    t->name_ = name;
    return finishCreate(t, surface->w > 0 && surface->h > 0);
}

Texture* Texture::createTarget(int width, int height) {
    auto* t = new Texture();
    t->width_ = width;
    t->height_ = height;
    t->target_ = true;
    t->name_ = "<render target>";
    return finishCreate(t, width > 0 && height > 0);
}

Texture::Texture() {
    liveTextures().push_back(this);
}

Texture::~Texture() {
    releaseGpu();
    if (surface_) SDL_FreeSurface(surface_);
    auto& all = liveTextures();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

SDL_Texture* Texture::gpuTexture(SDL_Renderer* renderer) {
    if (!renderer) return nullptr;
    if (gpu_ && gpuOwner_ == renderer) return gpu_;
    releaseGpu();
    if (target_) {
        gpu_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width_, height_);
    } else if (surface_) {
        gpu_ = SDL_CreateTextureFromSurface(renderer, surface_);
    }
    if (!gpu_) return nullptr;
    SDL_SetTextureBlendMode(gpu_, SDL_BLENDMODE_BLEND);
    gpuOwner_ = renderer;
    return gpu_;
}

void Texture::releaseGpu() {
    if (gpu_) SDL_DestroyTexture(gpu_);
    gpu_ = nullptr;
    gpuOwner_ = nullptr;
}

void Texture::releaseGpuOf(SDL_Renderer* renderer) {
    for (Texture* t : liveTextures())
        if (t->gpuOwner_ == renderer) t->releaseGpu();
}

}  // namespace eng
