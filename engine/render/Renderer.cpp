#include "engine/render/Renderer.h"

#include <cassert>

namespace eng {

namespace {
SDL_Color toSdl(const Color4B& c) {
    return {c.r, c.g, c.b, c.a};
}
SDL_BlendMode toSdl(Renderer::Blend b) {
    return b == Renderer::Blend::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}
}  // namespace

Renderer::Renderer(SDL_Renderer* sdl) : sdl_(sdl) {
    SDL_RendererInfo info;
    software_ = sdl && SDL_GetRendererInfo(sdl, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    vertices_.reserve(4 * 256);
    indices_.reserve(6 * 256);
}

Renderer::~Renderer() {
    // Geometry still queued refers to textures that may be gone by now; drop it.
    vertices_.clear();
    indices_.clear();
    if (target_ && sdl_) SDL_SetRenderTarget(sdl_, nullptr);
    Texture::releaseGpuOf(sdl_);
}

SDL_FPoint Renderer::toPixels(Vec2 p) const {
    // A render target keeps its rows bottom-up, so its first row is the bottom of the picture.
    if (target_)
        return {viewport_.offsetX + p.x * viewport_.scale, viewport_.offsetY + p.y * viewport_.scale};
    return {viewport_.offsetX + p.x * viewport_.scale,
            viewport_.offsetY + (viewport_.designHeight - p.y) * viewport_.scale};
}

void Renderer::clear(const Color4B& color) {
    flush();
    SDL_SetRenderDrawColor(sdl_, color.r, color.g, color.b, color.a);
    SDL_RenderClear(sdl_);
}

void Renderer::drawQuad(Texture* texture, const Vec2 corners[4], const Vec2 uv[4], const Color4B& color,
                        Blend blend) {
    SDL_Texture* gpu = nullptr;
    if (texture) {
        gpu = texture->gpuTexture(sdl_);
        if (!gpu) return;
    }
    addQuad(gpu, corners, uv, color, blend);
}

void Renderer::fillQuad(const Vec2 corners[4], const Color4B& color) {
    const Vec2 none[4] = {};
    addQuad(nullptr, corners, none, color, Blend::Normal);
}

void Renderer::addQuad(SDL_Texture* gpu, const Vec2 corners[4], const Vec2 uv[4], const Color4B& color,
                       Blend blend) {
    if (!vertices_.empty() && (gpu != batchTexture_ || blend != batchBlend_)) flush();
    batchTexture_ = gpu;
    batchBlend_ = blend;
    int base = static_cast<int>(vertices_.size());
    SDL_Color c = toSdl(color);
    SDL_FPoint px[4];
    for (int i = 0; i < 4; ++i) px[i] = toPixels(corners[i]);
    if (software_ && gpu) avoidRectangleShortcut(px, uv);
    for (int i = 0; i < 4; ++i) vertices_.push_back({px[i], c, {uv[i].x, uv[i].y}});
    for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
    ++quads_;
}

// SDL's software renderer turns a quad that is an exact on-screen rectangle into a plain blit, and
// gets the picture mirrored when the texture runs across it turned a quarter (a sprite rotated by
// 90°, a rotated atlas cell). Moving one corner by a 256th of a pixel sends such quads down the
// general triangle path, which maps them right.
void Renderer::avoidRectangleShortcut(SDL_FPoint px[4], const Vec2 uv[4]) {
    const bool rectangle =
        (px[0].x == px[1].x && px[1].y == px[2].y && px[2].x == px[3].x && px[3].y == px[0].y) ||
        (px[0].y == px[1].y && px[1].x == px[2].x && px[2].y == px[3].y && px[3].x == px[0].x);
    if (!rectangle) return;
    const bool edgeVertical = px[0].x == px[1].x;
    const bool uvAlongU = uv[0].y == uv[1].y;
    if (edgeVertical == uvAlongU) px[0].x += 1.0f / 256;
}

void Renderer::flush() {
    if (vertices_.empty()) return;
    if (batchTexture_) {
        SDL_SetTextureBlendMode(batchTexture_, toSdl(batchBlend_));
    } else {
        SDL_SetRenderDrawBlendMode(sdl_, toSdl(batchBlend_));
    }
    SDL_RenderGeometry(sdl_, batchTexture_, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices_.data(), static_cast<int>(indices_.size()));
    ++batches_;
    vertices_.clear();
    indices_.clear();
}

void Renderer::present() {
    flush();
    SDL_RenderPresent(sdl_);
}

void Renderer::beginTarget(Texture* target, const Color4B& clearColor) {
    assert(!target_ && "render targets do not nest");
    flush();
    SDL_Texture* gpu = target && target->isTarget() ? target->gpuTexture(sdl_) : nullptr;
    if (!gpu || SDL_SetRenderTarget(sdl_, gpu) != 0) return;
    target_ = target;
    savedViewport_ = viewport_;
    viewport_ = Viewport{1, 0, 0, float(target->height())};
    clear(clearColor);
}

void Renderer::endTarget() {
    if (!target_) return;
    flush();
    SDL_SetRenderTarget(sdl_, nullptr);
    viewport_ = savedViewport_;
    target_ = nullptr;
}

}  // namespace eng
