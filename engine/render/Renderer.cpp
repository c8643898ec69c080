#include "engine/render/Renderer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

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
    clip_ = {0, 0, targetW_, targetH_};
    vertices_.reserve(4 * 256);
    indices_.reserve(6 * 256);
}

Renderer::~Renderer() {
    // Geometry still queued refers to textures that may be gone by now; drop it.
    vertices_.clear();
    indices_.clear();
    if (target_ && sdl_) SDL_SetRenderTarget(sdl_, nullptr);
    if (clipSet_ && sdl_) SDL_RenderSetClipRect(sdl_, nullptr);
    if (tile_) SDL_DestroyTexture(tile_);
    for (Scratch& s : scratch_) {
        if (s.texture) SDL_DestroyTexture(s.texture);
        SDL_FreeSurface(s.pixels);
    }
    Texture::releaseGpuOf(sdl_);
}

void Renderer::setViewport(const Viewport& v) {
    viewport_ = v;
    if (!target_) updateClip();
}

// The design area's pixels: those whose centres lie inside it (the ones its background fills).
void Renderer::updateClip() {
    if (!sdl_) return;
    if (target_) {
        clip_ = {0, 0, targetW_, targetH_};
        return;
    }
    SDL_GetRendererOutputSize(sdl_, &targetW_, &targetH_);
    const SDL_Rect whole{0, 0, targetW_, targetH_};
    const auto edge = [](float pixels) { return int(std::lround(pixels)); };
    const int left = edge(viewport_.offsetX), top = edge(viewport_.offsetY);
    const SDL_Rect area{left, top, edge(viewport_.offsetX + viewport_.designWidth * viewport_.scale) - left,
                        edge(viewport_.offsetY + viewport_.designHeight * viewport_.scale) - top};
    SDL_Rect clip{0, 0, 0, 0};
    if (!SDL_IntersectRect(&whole, &area, &clip)) clip = {0, 0, 0, 0};
    const bool needed = !SDL_RectEquals(&clip, &whole);
    const bool same = needed == clipSet_ && (!needed || SDL_RectEquals(&clip, &clip_));
    clip_ = clip;
    if (same) return;
    flush();
    SDL_RenderSetClipRect(sdl_, needed ? &clip : nullptr);
    clipSet_ = needed;
}

void Renderer::beginStrips() {
    if (!drawsStrips() || inStrips_ || !sdl_) return;
    flush();
    inStrips_ = true;
    clip_ = {0, 0, targetW_, targetH_};
    if (clipSet_) SDL_RenderSetClipRect(sdl_, nullptr);
    clipSet_ = false;
}

void Renderer::endStrips() {
    if (!inStrips_) return;
    flush();
    inStrips_ = false;
    updateClip();
}

Rect Renderer::screenInDesign() const {
    const float s = viewport_.scale > 0 ? viewport_.scale : 1;
    const float left = -viewport_.offsetX / s, right = (float(targetW_) - viewport_.offsetX) / s;
    const float top = viewport_.designHeight + viewport_.offsetY / s;
    const float bottom = top - float(targetH_) / s;
    return Rect(left, bottom, right - left, top - bottom);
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
    if (!target_) updateClip();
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
    // A fill over the whole design area (a panel's dimmer) dims the strips with it.
    if (drawsStrips() && !inStrips_ && coversDesignArea(corners)) {
        const Rect screen = screenInDesign();
        const Vec2 whole[4] = {{screen.minX(), screen.minY()},
                               {screen.maxX(), screen.minY()},
                               {screen.maxX(), screen.maxY()},
                               {screen.minX(), screen.maxY()}};
        beginStrips();
        addQuad(nullptr, nullptr, whole, none, color, blendFor(Blend::Normal, true, color.a));
        endStrips();
        return;
    }
    addQuad(nullptr, nullptr, corners, none, color, blendFor(Blend::Normal, true, color.a));
}

bool Renderer::coversDesignArea(const Vec2 corners[4]) const {
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, corners[i].x);
        maxX = std::max(maxX, corners[i].x);
        minY = std::min(minY, corners[i].y);
        maxY = std::max(maxY, corners[i].y);
    }
    // An axis-aligned rectangle: its corners are its box's corners.
    for (int i = 0; i < 4; ++i) {
        const bool onX = std::fabs(corners[i].x - minX) < 0.01f || std::fabs(corners[i].x - maxX) < 0.01f;
        const bool onY = std::fabs(corners[i].y - minY) < 0.01f || std::fabs(corners[i].y - maxY) < 0.01f;
        if (!onX || !onY) return false;
    }
    const float slack = 0.5f;
    return minX <= slack && minY <= slack && maxX >= viewport_.designWidth - slack &&
           maxY >= viewport_.designHeight - slack;
}

void Renderer::addQuad(Texture* texture, SDL_Texture* gpu, const Vec2 corners[4], const Vec2 uv[4],
                       const Color4B& color, SDL_BlendMode blend) {
    ++quads_;
    SDL_FPoint px[4];
    for (int i = 0; i < 4; ++i) px[i] = toPixels(corners[i]);
    // Wholly outside what is drawn (the course draws a band above and below the screen, the walls
    // reach into the letterbox strips): nothing to do.
    const float left = std::min({px[0].x, px[1].x, px[2].x, px[3].x});
    const float right = std::max({px[0].x, px[1].x, px[2].x, px[3].x});
    const float top = std::min({px[0].y, px[1].y, px[2].y, px[3].y});
    const float bottom = std::max({px[0].y, px[1].y, px[2].y, px[3].y});
    if (targetW_ > 0 && targetH_ > 0 &&
        (right <= float(clip_.x) || bottom <= float(clip_.y) || left >= float(clip_.x + clip_.w) ||
         top >= float(clip_.y + clip_.h)))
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
        if (blend == SDL_BLENDMODE_BLEND && shortcuts_ && blendFill(box, color)) {
            ++blits_;
            return true;
        }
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
    // SDL scales a copy that crosses the clip by moving its source edges: left to the triangles.
    if (scaled && (dst.x < clip_.x || dst.y < clip_.y || dst.x + dst.w > clip_.x + clip_.w ||
                   dst.y + dst.h > clip_.y + clip_.h))
        return false;
    // Each kind of copy reads its own twin of the image (Texture::CopyKind), so that SDL keeps
    // every blit mapping instead of remaking one when the same image is copied another way.
    if (scaled) kind |= Texture::kCopyStretched;
    if ((color.r & color.g & color.b) != 255 || color.a != 255 ||
        (blend != SDL_BLENDMODE_BLEND && blend != SDL_BLENDMODE_NONE))
        kind |= Texture::kCopyModulated;
    if (scaled && !mirrorX && !mirrorY && shortcuts_ &&
        (blend != SDL_BLENDMODE_NONE || (kind & Texture::kCopyModulated)) && texture &&
        stretchThenCopy(texture, src, dst, color, blend, kind)) {
        ++blits_;
        return true;
    }
    SDL_Texture* from = texture ? texture->copySource(sdl_, kind) : nullptr;
    if (!from) return false;
    flushGeometry();
    SDL_SetTextureColorMod(from, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(from, color.a);
    SDL_SetTextureBlendMode(from, blend);
    if (!scaled && !mirrorY && blend != SDL_BLENDMODE_NONE && shortcuts_ &&
        !texture->visibleSpans().empty()) {
        copyVisibleSpans(texture, from, mirrorX, src, dst);
    } else if (mirrorY) {
        const int flip = SDL_FLIP_VERTICAL | (mirrorX ? SDL_FLIP_HORIZONTAL : 0);
        SDL_RenderCopyEx(sdl_, from, &src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
    } else {
        SDL_RenderCopy(sdl_, from, &src, &dst);
    }
    ++blits_;
    return true;
}

// A wholly transparent pixel leaves what is below it as it was, blended or added, tinted or faded:
// only the spans that hold the others are copied, each onto the pixels the whole copy puts it on.
void Renderer::copyVisibleSpans(Texture* texture, SDL_Texture* from, bool mirrored, const SDL_Rect& src,
                                const SDL_Rect& dst) {
    const int imageW = texture->width();
    for (const Texture::Span& span : texture->visibleSpans()) {
        const SDL_Rect part{mirrored ? imageW - span.x - span.w : span.x, span.y, span.w, span.h};
        SDL_Rect piece;
        if (!SDL_IntersectRect(&part, &src, &piece)) continue;
        const SDL_Rect onto{dst.x + piece.x - src.x, dst.y + piece.y - src.y, piece.w, piece.h};
        if (onto.x >= clip_.x + clip_.w || onto.y >= clip_.y + clip_.h || onto.x + onto.w <= clip_.x ||
            onto.y + onto.h <= clip_.y)
            continue;
        SDL_RenderCopy(sdl_, from, &piece, &onto);
    }
}

// SDL stretches a plain copy quickly, but a blended, tinted or faded one through its generic
// per-pixel code, about ten times slower than the plain stretch and a blended copy at its own size
// (a panel scaling in is a full-screen stretch each frame). Both sample the same texel for each
// pixel; blending at its own size may round a channel one or two levels otherwise, as every copy
// of an image at its own size does.
bool Renderer::stretchThenCopy(Texture* texture, const SDL_Rect& src, const SDL_Rect& dst,
                               const Color4B& color, SDL_BlendMode blend, unsigned kind) {
    SDL_Surface* image = texture->surface();
    if (!image) return false;
    Scratch& scratch = scratch_[(kind & Texture::kCopyModulated) ? 1 : 0];
    if (!scratch.pixels || scratch.pixels->w < dst.w || scratch.pixels->h < dst.h) {
        const int w = std::max(dst.w, scratch.pixels ? scratch.pixels->w : 0);
        const int h = std::max(dst.h, scratch.pixels ? scratch.pixels->h : 0);
        if (scratch.texture) SDL_DestroyTexture(scratch.texture);
        SDL_FreeSurface(scratch.pixels);
        scratch.pixels = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, image->format->format);
        scratch.texture = scratch.pixels
                              ? SDL_CreateTexture(sdl_, image->format->format, SDL_TEXTUREACCESS_STATIC, w, h)
                              : nullptr;
        if (!scratch.texture) {
            SDL_FreeSurface(scratch.pixels);
            scratch.pixels = nullptr;
            return false;
        }
    }
    SDL_Rect area{0, 0, dst.w, dst.h};
    SDL_Rect from = src;
    if (SDL_SoftStretch(image, &from, scratch.pixels, &area) != 0 ||
        SDL_UpdateTexture(scratch.texture, &area, scratch.pixels->pixels, scratch.pixels->pitch) != 0)
        return false;
    flushGeometry();  // what was drawn before it is below it
    SDL_SetTextureColorMod(scratch.texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(scratch.texture, color.a);
    SDL_SetTextureBlendMode(scratch.texture, blend);
    SDL_RenderCopy(sdl_, scratch.texture, &area, &dst);
    return true;
}

// SDL's blended fill reads and writes each pixel through its generic format code on a surface
// whose red is not in bits 16-23 (RGBA32 is one): several times slower than its blitter. The
// triangle path fills an image with the colour and blends it over what is below with that blitter;
// copies of a tile of the colour do the same, pixel for pixel (the box is clipped first, so every
// copy is of the tile's own size or less).
bool Renderer::blendFill(const SDL_Rect& box, const Color4B& color) {
    SDL_Rect onto;
    if (!SDL_IntersectRect(&box, &clip_, &onto)) return true;
    if (!tile_) {
        tile_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kTileW, kTileH);
        if (!tile_) return false;
        SDL_SetTextureBlendMode(tile_, SDL_BLENDMODE_BLEND);
        tilePixels_.resize(std::size_t(kTileW) * kTileH);
    }
    if (!tileFilled_ || !(tileColor_ == color)) {
        const std::uint8_t bytes[4] = {color.r, color.g, color.b, color.a};
        Uint32 pixel = 0;
        std::memcpy(&pixel, bytes, 4);
        std::fill(tilePixels_.begin(), tilePixels_.end(), pixel);
        if (SDL_UpdateTexture(tile_, nullptr, tilePixels_.data(), kTileW * 4) != 0) return false;
        tileColor_ = color;
        tileFilled_ = true;
    }
    for (int y = onto.y; y < onto.y + onto.h; y += kTileH)
        for (int x = onto.x; x < onto.x + onto.w; x += kTileW) {
            const SDL_Rect to{x, y, std::min(kTileW, onto.x + onto.w - x),
                              std::min(kTileH, onto.y + onto.h - y)};
            const SDL_Rect from{0, 0, to.w, to.h};
            SDL_RenderCopy(sdl_, tile_, &from, &to);
        }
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
    clip_ = {0, 0, targetW_, targetH_};
    savedViewport_ = viewport_;
    viewport_ = Viewport{1, 0, 0, float(target->height()), float(target->width())};
    clear(clearColor);
}

void Renderer::endTarget() {
    if (!target_) return;
    flush();
    SDL_SetRenderTarget(sdl_, nullptr);
    viewport_ = savedViewport_;
    target_ = nullptr;
    SDL_GetRendererOutputSize(sdl_, &targetW_, &targetH_);
    updateClip();
}

}  // namespace eng
