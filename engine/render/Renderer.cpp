#include "engine/render/Renderer.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace eng {

namespace {
SDL_Color toSdl(const Color4B& c) {
    return {c.r, c.g, c.b, c.a};
}

// What a quad is drawn with: opaque pixels at full opacity replace what is under them.
SDL_BlendMode blendFor(Renderer::Blend blend, bool opaque, std::uint8_t alpha) {
    if (blend == Renderer::Blend::Additive) return SDL_BLENDMODE_ADD;
    return opaque && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
}
}  // namespace

Renderer::Renderer(SDL_Renderer* sdl) : sdl_(sdl) {
    SDL_RendererInfo info;
    software_ = sdl && SDL_GetRendererInfo(sdl, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    if (sdl) SDL_GetRendererOutputSize(sdl, &targetW_, &targetH_);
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
    return {viewport_.offsetX + p.x * viewport_.scale,
            viewport_.offsetY + (viewport_.designHeight - p.y) * viewport_.scale};
}

void Renderer::clear(const Color4B& color) {
    flush();
    if (record_) {
        Command c;
        c.kind = Command::Kind::Clear;
        c.color = color;
        record_->push_back(c);
    }
    if (!target_ && sdl_) SDL_GetRendererOutputSize(sdl_, &targetW_, &targetH_);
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
    if (record_) {
        Command c;
        c.image = texture;
        c.texture = gpu;
        for (int i = 0; i < 4; ++i) c.px[i] = toPixels(corners[i]), c.uv[i] = uv[i];
        c.color = color;
        c.blend = blendFor(blend, texture && texture->isOpaque(), color.a);
        if (!texture) c.kind = Command::Kind::Fill;
        record_->push_back(c);
    }
    addQuad(texture, gpu, corners, uv, color, blendFor(blend, texture && texture->isOpaque(), color.a));
}

void Renderer::fillQuad(const Vec2 corners[4], const Color4B& color) {
    const Vec2 none[4] = {};
    if (record_) {
        Command c;
        c.kind = Command::Kind::Fill;
        for (int i = 0; i < 4; ++i) c.px[i] = toPixels(corners[i]);
        c.color = color;
        c.blend = blendFor(Blend::Normal, true, color.a);
        record_->push_back(c);
    }
    addQuad(nullptr, nullptr, corners, none, color, blendFor(Blend::Normal, true, color.a));
}

void Renderer::addQuad(Texture* texture, SDL_Texture* gpu, const Vec2 corners[4], const Vec2 uv[4],
                       const Color4B& color, SDL_BlendMode blend) {
    ++quads_;
    SDL_FPoint px[4];
    for (int i = 0; i < 4; ++i) px[i] = toPixels(corners[i]);
    // Wholly outside what is drawn into: nothing to do (the course draws a band above and below).
    const float left = std::min({px[0].x, px[1].x, px[2].x, px[3].x});
    const float right = std::max({px[0].x, px[1].x, px[2].x, px[3].x});
    const float top = std::min({px[0].y, px[1].y, px[2].y, px[3].y});
    const float bottom = std::max({px[0].y, px[1].y, px[2].y, px[3].y});
    if (targetW_ > 0 && targetH_ > 0 &&
        (right <= 0 || bottom <= 0 || left >= float(targetW_) || top >= float(targetH_)))
        return;
    if (!batchOpen_ || gpu != batchTexture_ || blend != batchBlend_) {
        flushGeometry();
        batchOpen_ = true;
        batchTexture_ = gpu;
        batchBlend_ = blend;
        ++batches_;
    }
    if (software_) {
        if (drawRectangle(texture, gpu, px, uv, color, blend)) return;
        avoidRectangleShortcut(px);
    }
    const int base = static_cast<int>(vertices_.size());
    const SDL_Color c = toSdl(color);
    for (int i = 0; i < 4; ++i) vertices_.push_back({px[i], c, {uv[i].x, uv[i].y}});
    for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
}

// The software renderer covers the pixels whose centres lie inside the quad after truncating its
// corners to whole pixels; a rectangle copy or fill over the same whole-pixel rectangle covers the
// same pixels. A copy maps texels exactly (the triangle path repeats one column and row of the
// image and leaves out its last ones); it needs the image upright (not turned, not mirrored), and a
// scaled copy must lie inside the target (SDL would scale a clipped one through a temporary image).
bool Renderer::drawRectangle(Texture* texture, SDL_Texture* gpu, const SDL_FPoint px[4], const Vec2 uv[4],
                             const Color4B& color, SDL_BlendMode blend) {
    // Pixel corners bottom-left, bottom-right, top-right, top-left (y down) of an axis-aligned
    // rectangle, possibly mirrored; a filled quad may also come turned a quarter.
    const bool alongX = px[0].y == px[1].y && px[1].x == px[2].x && px[2].y == px[3].y && px[3].x == px[0].x;
    const bool alongY = px[0].x == px[1].x && px[1].y == px[2].y && px[2].x == px[3].x && px[3].y == px[0].y;
    if (gpu ? !alongX : !(alongX || alongY)) return false;
    const float left = std::min(px[0].x, px[2].x), right = std::max(px[0].x, px[2].x);
    const float top = std::min(px[0].y, px[2].y), bottom = std::max(px[0].y, px[2].y);
    const SDL_Rect box{int(left), int(top), int(right) - int(left), int(bottom) - int(top)};
    if (box.w <= 0 || box.h <= 0) return false;
    if (!gpu) {
        flushGeometry();
        SDL_SetRenderDrawBlendMode(sdl_, blend);
        SDL_SetRenderDrawColor(sdl_, color.r, color.g, color.b, color.a);
        SDL_RenderFillRect(sdl_, &box);
        ++blits_;
        return true;
    }
    // The image region must run along the rectangle's edges (not turned a quarter). Mirrored left
    // to right, it is copied from the image's mirrored twin; upside down (a render texture's
    // picture), SDL flips it while copying.
    if (!(uv[0].y == uv[1].y && uv[1].x == uv[2].x && uv[2].y == uv[3].y && uv[3].x == uv[0].x)) return false;
    const bool mirrorX = (px[0].x > px[1].x) != (uv[0].x > uv[1].x);
    const bool mirrorY = (px[3].y > px[0].y) != (uv[3].y > uv[0].y);
    float u0 = std::min(uv[0].x, uv[1].x), u1 = std::max(uv[0].x, uv[1].x);
    const float v0 = std::min(uv[0].y, uv[3].y), v1 = std::max(uv[0].y, uv[3].y);
    unsigned kind = Texture::kCopyPlain;
    if (mirrorX && !mirrorY) {
        kind |= Texture::kCopyMirrored;
        const float m0 = 1 - u1, m1 = 1 - u0;
        u0 = m0, u1 = m1;
    }
    const float texW = float(texture->width()), texH = float(texture->height());
    // Texel corners truncated as the triangle path truncates them.
    const int sx = int(u0 * texW), sy = int(v0 * texH);
    const SDL_Rect src{sx, sy, int(u1 * texW) - sx, int(v1 * texH) - sy};
    if (src.w <= 0 || src.h <= 0) return false;
    // Within a pixel of the image's own size (a sprite pulsing by a few per cent, a fractional
    // position): the image is copied texel for texel rather than stretched by one pixel.
    SDL_Rect dst = box;
    if (std::fabs(right - left - float(src.w)) < 1) dst.w = src.w;
    if (std::fabs(bottom - top - float(src.h)) < 1) dst.h = src.h;
    const bool scaled = src.w != dst.w || src.h != dst.h;
    if (scaled && (dst.x < 0 || dst.y < 0 || dst.x + dst.w > targetW_ || dst.y + dst.h > targetH_))
        return false;
    // Each kind of copy reads its own twin of the image (Texture::CopyKind), so that SDL keeps
    // every blit mapping instead of remaking one when the same image is copied another way.
    if (scaled) kind |= Texture::kCopyStretched;
    if ((color.r & color.g & color.b) != 255 || color.a != 255 ||
        (blend != SDL_BLENDMODE_BLEND && blend != SDL_BLENDMODE_NONE))
        kind |= Texture::kCopyModulated;
    SDL_Texture* from = texture ? texture->copySource(sdl_, kind) : nullptr;
    if (!from) return false;
    flushGeometry();
    SDL_SetTextureColorMod(from, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(from, color.a);
    SDL_SetTextureBlendMode(from, blend);
    if (mirrorY) {
        const int flip = SDL_FLIP_VERTICAL | (mirrorX ? SDL_FLIP_HORIZONTAL : 0);
        SDL_RenderCopyEx(sdl_, from, &src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
    } else {
        SDL_RenderCopy(sdl_, from, &src, &dst);
    }
    ++blits_;
    return true;
}

// SDL's software renderer turns a pair of triangles that is an exact on-screen rectangle into a
// rectangle copy of its own, mirrored or turned a quarter the wrong way round and, when mirrored,
// through a temporary image. Quads that reach the triangle path are meant for it: moving one corner
// by a 256th of a pixel keeps them there without moving a pixel.
void Renderer::avoidRectangleShortcut(SDL_FPoint px[4]) {
    const bool rectangle =
        (px[0].x == px[1].x && px[1].y == px[2].y && px[2].x == px[3].x && px[3].y == px[0].y) ||
        (px[0].y == px[1].y && px[1].x == px[2].x && px[2].y == px[3].y && px[3].x == px[0].x);
    if (rectangle) px[0].x += 1.0f / 256;
}

void Renderer::flushGeometry() {
    if (vertices_.empty()) return;
    if (batchTexture_) {
        SDL_SetTextureColorMod(batchTexture_, 255, 255, 255);
        SDL_SetTextureAlphaMod(batchTexture_, 255);
        SDL_SetTextureBlendMode(batchTexture_, batchBlend_);
    } else {
        SDL_SetRenderDrawBlendMode(sdl_, batchBlend_);
    }
    SDL_RenderGeometry(sdl_, batchTexture_, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices_.data(), static_cast<int>(indices_.size()));
    vertices_.clear();
    indices_.clear();
}

void Renderer::flush() {
    flushGeometry();
    batchOpen_ = false;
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
    targetW_ = target->width();
    targetH_ = target->height();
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
    SDL_GetRendererOutputSize(sdl_, &targetW_, &targetH_);
}

}  // namespace eng
