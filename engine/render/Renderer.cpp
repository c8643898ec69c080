/*
 * Maps quads from design points to pixels, drops those outside the clip, and gathers the rest into
 * a batch that goes to SDL in one geometry call. A change of texture or blend mode sends the
 * batch. So must anything that changes SDL state behind it, such as the clip, the render target, a
 * clear or a present, because queued vertices are drawn under the state in force when they are
 * sent. On the software renderer each quad is first offered to SoftwareDraw and becomes triangles
 * only if refused. The viewport, target size and clip_ change together as drawing moves between
 * the screen, its strips and a target texture.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "engine/render/software/SoftwareDraw.h"

namespace eng {

namespace {
SDL_Color toSdl(const Color4B& c) {
    return {c.r, c.g, c.b, c.a};
}

// What a quad is drawn with: opaque pixels at full opacity replace what is under them.
SDL_BlendMode blendFor(Renderer::Blend blend, bool opaque, std::uint8_t alpha) {
    // Additive is tested first: even an opaque image at full alpha must add to what lies beneath
    // it, not replace it.
    if (blend == Renderer::Blend::Additive) return SDL_BLENDMODE_ADD;
    return opaque && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
}
}  // namespace

Renderer::Renderer(SDL_Renderer* sdl) : sdl_(sdl) {
    SDL_RendererInfo info;
    // The callback lets SoftwareDraw send triangles still queued in the batch, so that a rectangle
    // it draws directly can land on top of them.
    if (sdl && SDL_GetRendererInfo(sdl, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE))
        software_ = std::make_unique<SoftwareDraw>(sdl, [this] { flushGeometry(); });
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
    // Released while sdl_ is still at hand, before the textures' copies for this renderer are let
    // go.
    software_.reset();
    Texture::releaseGpuOf(sdl_);
}

void Renderer::setViewport(const Viewport& v) {
    viewport_ = v;
    // Inside a target the clip is the whole texture, so the screen's clip is left for endTarget to
    // work out.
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
    // Rounding an edge picks pixels by their centres: an edge at 10.4 starts at pixel 10 (centre
    // 10.5), one at 10.6 at pixel 11. The width is the difference of two rounded edges, not a
    // rounded width, so both sides follow this rule.
    const auto edge = [](float pixels) { return int(std::lround(pixels)); };
    const int left = edge(viewport_.offsetX), top = edge(viewport_.offsetY);
    const SDL_Rect area{left, top, edge(viewport_.offsetX + viewport_.designWidth * viewport_.scale) - left,
                        edge(viewport_.offsetY + viewport_.designHeight * viewport_.scale) - top};
    SDL_Rect clip{0, 0, 0, 0};
    if (!SDL_IntersectRect(&whole, &area, &clip)) clip = {0, 0, 0, 0};
    // No SDL clip is set when the design area fills the output. For a 600-pixel-wide output, scale
    // 1 and offset 30, a 540-point design spans pixels 30 to 570 and needs one.
    const bool needed = !SDL_RectEquals(&clip, &whole);
    const bool same = needed == clipSet_ && (!needed || SDL_RectEquals(&clip, &clip_));
    // Stored even when SDL's clip stays as it is, since addQuad culls against clip_.
    clip_ = clip;
    if (same) return;
    // Quads queued so far belong to the old clip and must be drawn before it changes.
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
    // Records that SDL has no clip now, so that updateClip in endStrips sees a difference and sets
    // it again.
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
    // The inverse of toPixels at the output's edges. With scale 1, offsets 30 and 120, a 540 × 960
    // design and a 600 × 1200 output, x runs from -30 to 570 and y from -120 to 1080.
    const float top = viewport_.designHeight + viewport_.offsetY / s;
    const float bottom = top - float(targetH_) / s;
    return Rect(left, bottom, right - left, top - bottom);
}

// Flips y: the design's top (y = designHeight) lands on offsetY, and y = 0 lands designHeight ×
// scale pixels below it.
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
    // Reads the output size again, so a resized window is picked up at the next clear.
    // SDL_RenderClear ignores the clip rectangle, so the strips are cleared as well.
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
    // Recorded before addQuad culls, so the list also holds quads that turn out to lie off screen.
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
        // A plain colour counts as opaque, so alpha 255 overwrites and anything lower blends.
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

// Takes the corners' bounding box, then asks that each corner sit on a corner of that box within
// 0.01 point, which rules out a turned quad whose box alone would cover the area. The box may fall
// short by half a point a side: for a 540-point width, 0.4 to 539.6 still covers.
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
    // Counted before the culling below, so quadCount includes quads that are never drawn.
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
    // batchOpen_ is needed beside the texture because a null texture is a valid batch of its own,
    // that of plain fills. flushGeometry must run before the fields are overwritten: it draws the
    // old vertices with the old texture and blend.
    if (!batchOpen_ || gpu != batchTexture_ || blend != batchBlend_) {
        flushGeometry();
        batchOpen_ = true;
        batchTexture_ = gpu;
        batchBlend_ = blend;
        ++batches_;
    }
    if (software_) {
        // A rectangle drawn this way adds no vertices but still belongs to the open batch, so
        // batches_ counts the same runs on either renderer.
        if (software_->drawRectangle(texture, gpu, px, uv, color, blend, clip_, shortcuts_)) {
            ++blits_;
            return;
        }
        SoftwareDraw::avoidRectangleShortcut(px);
    }
    const int base = static_cast<int>(vertices_.size());
    const SDL_Color c = toSdl(color);
    // The colour travels with each vertex, so quads of different tints can share a batch.
    for (int i = 0; i < 4; ++i) vertices_.push_back({px[i], c, {uv[i].x, uv[i].y}});
    // Two triangles share the diagonal from bottom-left to top-right. The second quad of a batch
    // has base 4 and adds 4, 5, 6, 4, 6, 7.
    for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
}

// Sends the vertices but leaves the batch open, so a flush in the middle of a run, as from
// SoftwareDraw's callback, does not count as a new batch. The vectors keep their capacity for the
// next one.
void Renderer::flushGeometry() {
    if (vertices_.empty()) return;
    if (batchTexture_) {
        // The tint is already in the vertices, so the texture's own modulation is set to neutral.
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
    // Closes the batch too: the next quad starts and counts a new one even if its texture and
    // blend are the same.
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
    // On failure target_ stays null and the view is untouched, so the matching endTarget returns
    // at once.
    if (!gpu || SDL_SetRenderTarget(sdl_, gpu) != 0) return;
    target_ = target;
    targetW_ = target->width();
    targetH_ = target->height();
    clip_ = {0, 0, targetW_, targetH_};
    savedViewport_ = viewport_;
    // Scale 1 and no offset make one design point one pixel; the height comes before the width
    // here, in the order of Viewport's fields.
    viewport_ = Viewport{1, 0, 0, float(target->height()), float(target->width())};
    clear(clearColor);
}

void Renderer::endTarget() {
    if (!target_) return;
    // Must come before the target is switched, or the last quads meant for the texture would land
    // on the screen.
    flush();
    SDL_SetRenderTarget(sdl_, nullptr);
    viewport_ = savedViewport_;
    // Reset before updateClip, which would otherwise take its render-target branch and leave the
    // screen without its design-area clip.
    target_ = nullptr;
    SDL_GetRendererOutputSize(sdl_, &targetW_, &targetH_);
    updateClip();
}

}  // namespace eng
