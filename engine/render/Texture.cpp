/*
 * Carries an image through three stages, each reached on first need and then kept: pixels in a
 * surface, the rectangles worth drawing, and the copies a renderer draws from. Code that needs
 * pixels goes through hasPixels, which turns a pending decode job into a surface; for a decoding
 * image, surface_ and opaque_ mean nothing before that. The renderer-side copies share one owner,
 * and a request from another renderer drops them together. The constructor and destructor keep a
 * list of live textures, which serves the byte totals and the release per renderer.
 */
#include "engine/render/Texture.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/ImageDecoder.h"
#include "engine/render/software/VisibleSpans.h"

namespace eng {

namespace {
// Every texture alive, so that a renderer going away can drop the GPU copies it made. Never
// destroyed: caches that are themselves statics release their textures at exit, after it would be.
std::vector<Texture*>& liveTextures() {
    static auto* all = new std::vector<Texture*>();
    return *all;
}

// Alpha is the fourth byte of an RGBA32 pixel on any byte order. Rows are stepped by pitch, since
// a surface may pad them beyond w * 4 bytes.
bool everyPixelOpaque(const SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const Uint8*>(s->pixels) + std::size_t(y) * std::size_t(s->pitch);
        for (int x = 0; x < s->w; ++x)
            if (row[x * 4 + 3] != 255) return false;
    }
    return true;
}
}  // namespace

Texture* Texture::createWithSurface(SDL_Surface* surface, const std::string& name) {
    if (!surface) return nullptr;
    // The alpha scan, the span search and the mirroring all assume four-byte RGBA pixels. The
    // source surface is freed even when the conversion fails, because ownership passed in with the
    // call.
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
    t->opaque_ = everyPixelOpaque(surface);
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

Texture* Texture::createDecoding(const std::string& name, int width, int height,
                                 std::shared_ptr<DecodeJob> job) {
    auto* t = new Texture();
    t->width_ = width;
    t->height_ = height;
    t->name_ = name;
    t->job_ = std::move(job);
    return finishCreate(t, width > 0 && height > 0 && t->job_);
}

// Const for callers, yet the first call may do the whole decode; hence the mutable members.
// finishDecode clears job_, so later calls only test the surface.
bool Texture::hasPixels() const {
    if (job_) finishDecode();
    return surface_ != nullptr;
}

bool Texture::decodeFinished() const {
    return job_ && ImageDecoder::get().finished(*job_);
}

// job_ is emptied before anything can fail, so a decode is taken once and its failure logged once.
void Texture::finishDecode() const {
    std::shared_ptr<DecodeJob> job = std::move(job_);
    job_ = nullptr;
    DecodedImage image = ImageDecoder::get().take(*job);
    // The surface below is laid over the decoded bytes using width_ and height_; a smaller image
    // would be read past its end.
    if (image.error.empty() && (image.width != width_ || image.height != height_))
        image.error = "decoded to another size than its header gives";
    if (image.error.empty()) {
        pixels_ = std::move(image.rgba);
        // SDL does not copy these pixels: surface_ points into pixels_, which must not be resized
        // or freed while the surface lives. The destructor body frees the surface before the
        // members go.
        surface_ = SDL_CreateRGBSurfaceWithFormatFrom(pixels_.data(), width_, height_, 32, width_ * 4,
                                                      SDL_PIXELFORMAT_RGBA32);
        if (!surface_) image.error = std::string("cannot hold its pixels: ") + SDL_GetError();
    }
    if (!image.error.empty()) {
        // After a failure the texture keeps its size but has no surface, so hasPixels stays false
        // and gpuTexture gives null.
        pixels_ = {};
        log::problem(name_, "cannot decode image: " + image.error);
        return;
    }
    opaque_ = image.opaque;
}

Texture::Texture() {
    liveTextures().push_back(this);
}

Texture::~Texture() {
    releaseGpu();
    if (job_) ImageDecoder::get().drop(*job_);
    if (surface_) SDL_FreeSurface(surface_);
    auto& all = liveTextures();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<Texture::Span>& Texture::visibleSpans() {
    if (spansFound_) return spans_;
    // Set before the search so that an empty result is remembered too, not looked for again on
    // each call.
    spansFound_ = true;
    // hasPixels has to come first: it may run the decode that sets opaque_.
    if (hasPixels() && !opaque_) spans_ = findVisibleSpans(surface_, width_, height_);
    return spans_;
}

const std::vector<Texture::Span>& Texture::filteredSpans() {
    if (filteredFound_) return filteredSpans_;
    filteredFound_ = true;
    const std::vector<Span>& spans = visibleSpans();
    if (spans.empty()) return filteredSpans_;
    // Texels already drawn by a rectangle of the list.
    std::vector<std::uint8_t> taken(std::size_t(width_) * std::size_t(height_), 0);
    auto at = [&](int x, int y) -> std::uint8_t& {
        return taken[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
    };
    auto take = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) at(x, y) = 1;
    };
    auto isFree = [&](int x0, int y0, int x1, int y1) {
        if (x0 < 0 || y0 < 0 || x1 > width_ || y1 > height_) return false;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (at(x, y)) return false;
        return true;
    };
    // All spans are marked before any grows, so an early one cannot spread over a later one.
    for (const Span& s : spans) take(s.x, s.y, s.x + s.w, s.y + s.h);
    // Each span grows by a texel on every side that lies wholly in no other rectangle.
    std::vector<Span> grown;
    grown.reserve(spans.size());
    for (const Span& s : spans) {
        int x0 = s.x, y0 = s.y, x1 = s.x + s.w, y1 = s.y + s.h;
        if (isFree(x0 - 1, y0, x0, y1)) {
            take(x0 - 1, y0, x0, y1);
            --x0;
        }
        if (isFree(x1, y0, x1 + 1, y1)) {
            take(x1, y0, x1 + 1, y1);
            ++x1;
        }
        // The top and bottom rows use the already widened x0 and x1, so they take in the corners.
        // With free surroundings, a span at 10,16 of 30 × 16 becomes 9,15 of 32 × 18.
        if (isFree(x0, y0 - 1, x1, y0)) {
            take(x0, y0 - 1, x1, y0);
            --y0;
        }
        if (isFree(x0, y1, x1, y1 + 1)) {
            take(x0, y1, x1, y1 + 1);
            ++y1;
        }
        grown.push_back({x0, y0, x1 - x0, y1 - y0});
    }
    filteredSpans_ = grown;
    // What is left of the texels round each span (partly another's side, the corners): runs of
    // free texels one texel thick.
    auto runs = [&](int x0, int y0, int x1, int y1) {  // a row (y1 = y0 + 1) or a column
        const bool row = y1 - y0 == 1;
        const int n = row ? x1 - x0 : y1 - y0;
        // Cuts the strip at texels that are taken or outside the image. A row from x 9 up to 41
        // with 20 to 24 taken gives runs of 11 texels at 9 and 16 at 25. Each texel is marked as
        // it is used, so strips that cross share none.
        for (int i = 0; i < n;) {
            const int x = row ? x0 + i : x0, y = row ? y0 : y0 + i;
            if (x < 0 || y < 0 || x >= width_ || y >= height_ || at(x, y)) {
                ++i;
                continue;
            }
            int j = i;
            while (j < n) {
                const int xx = row ? x0 + j : x0, yy = row ? y0 : y0 + j;
                if (xx < 0 || yy < 0 || xx >= width_ || yy >= height_ || at(xx, yy)) break;
                at(xx, yy) = 1;
                ++j;
            }
            filteredSpans_.push_back(row ? Span{x0 + i, y0, j - i, 1} : Span{x0, y0 + i, 1, j - i});
            i = j;
        }
    };
    // Walks the spans as they were before growing; texels gained by growth are already marked and
    // get skipped. The rows include the corners, so the columns need only the span's own height.
    for (const Span& s : spans) {
        const int x0 = s.x, y0 = s.y, x1 = s.x + s.w, y1 = s.y + s.h;
        runs(x0 - 1, y0 - 1, x1 + 1, y0);
        runs(x0 - 1, y1, x1 + 1, y1 + 1);
        runs(x0 - 1, y0, x0, y1);
        runs(x1, y0, x1 + 1, y1);
    }
    return filteredSpans_;
}

SDL_Texture* Texture::gpuTexture(SDL_Renderer* renderer) {
    if (!renderer) return nullptr;
    if (gpu_ && gpuOwner_ == renderer) return gpu_;
    // An SDL texture works only with the renderer that made it, so the old copies and twins go
    // first. If creation then fails, gpuOwner_ stays null and the next call tries again.
    releaseGpu();
    if (target_) {
        gpu_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width_, height_);
    } else if (hasPixels()) {
        gpu_ = SDL_CreateTextureFromSurface(renderer, surface_);
    }
    if (!gpu_) return nullptr;
    SDL_SetTextureBlendMode(gpu_, SDL_BLENDMODE_BLEND);
    gpuOwner_ = renderer;
    return gpu_;
}

SDL_Texture* Texture::copySource(SDL_Renderer* renderer, unsigned kind) {
    SDL_Texture* gpu = gpuTexture(renderer);
    // Keeps the kind within 0 to 7, the indices of twins_.
    kind &= kCopyKinds - 1;
    if (!gpu) return nullptr;
    if (!hasPixels()) return kind & kCopyMirrored ? nullptr : gpu;
    // A large image (the effects atlas, a full-screen panel) is not doubled for each kind: copied
    // another way, it has its mapping remade (a small allocation) instead; mirrored, it has one twin.
    if (std::size_t(width_) * std::size_t(height_) > kMaxTwinPixels) {
        if (!(kind & kCopyMirrored)) return gpu;
        kind = kCopyMirrored;
    }
    // The image's own copy serves the first kind of upright, unmodulated copy made of it (the
    // triangle path, which draws from it too, changes neither stretching nor blending), so an image
    // only ever stretched, or only ever copied at its size, has no twin.
    if (!(kind & kCopyMirrored)) {
        // If the first copy is stretched, gpu_ serves kind 2 from then on and a plain copy gets
        // twins_[0]. A modulated copy asked for first leaves homeKind_ at -1 and gets a twin.
        if (homeKind_ < 0 && !(kind & kCopyModulated)) homeKind_ = int(kind);
        if (int(kind) == homeKind_) return gpu;
    }
    if (twins_[kind]) return twins_[kind];
    SDL_Texture* twin = nullptr;
    if (kind & kCopyMirrored) {
        SDL_Surface* flipped = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
        if (!flipped) return nullptr;
        for (int y = 0; y < height_; ++y) {
            const auto* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface_->pixels) +
                                                               std::size_t(y) * std::size_t(surface_->pitch));
            auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(flipped->pixels) +
                                                 std::size_t(y) * std::size_t(flipped->pitch));
            for (int x = 0; x < width_; ++x) to[x] = from[width_ - 1 - x];
        }
        twin = SDL_CreateTextureFromSurface(renderer, flipped);
        // The upload copied the pixels, so the flipped surface is needed no longer.
        SDL_FreeSurface(flipped);
    } else {
        twin = SDL_CreateTextureFromSurface(renderer, surface_);
    }
    if (twin) SDL_SetTextureBlendMode(twin, SDL_BLENDMODE_BLEND);
    twins_[kind] = twin;
    return twin;
}

// Must run while the renderer still exists: SDL frees a renderer's textures along with it, which
// would leave these pointers dangling. Resetting homeKind_ lets the next gpu_ serve whichever kind
// comes first.
void Texture::releaseGpu() {
    for (SDL_Texture*& twin : twins_) {
        if (twin) SDL_DestroyTexture(twin);
        twin = nullptr;
    }
    homeKind_ = -1;
    if (gpu_) SDL_DestroyTexture(gpu_);
    gpu_ = nullptr;
    gpuOwner_ = nullptr;
}

// Reads surface_ directly, so counting never starts a decode; an image still decoding adds
// nothing.
std::size_t Texture::cpuBytes() {
    std::size_t bytes = 0;
    for (const Texture* t : liveTextures())
        if (t->surface_) bytes += std::size_t(t->surface_->pitch) * std::size_t(t->surface_->h);
    return bytes;
}

std::size_t Texture::gpuBytes() {
    std::size_t bytes = 0;
    for (const Texture* t : liveTextures()) {
        std::size_t copies = t->gpu_ ? 1 : 0;
        for (const SDL_Texture* twin : t->twins_) copies += twin ? 1 : 0;
        // Four bytes a texel: a 256 × 256 image with gpu_ and one twin counts 524288.
        bytes += std::size_t(t->width_) * std::size_t(t->height_) * 4 * copies;
    }
    return bytes;
}

void Texture::releaseGpuOf(SDL_Renderer* renderer) {
    for (Texture* t : liveTextures())
        if (t->gpuOwner_ == renderer) t->releaseGpu();
}

}  // namespace eng
