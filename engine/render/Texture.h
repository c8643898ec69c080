// An image in memory (an RGBA surface), uploaded to the renderer when first drawn. An image whose
// file is still being decoded (ImageDecoder) already has its size; its pixels are waited for, or
// decoded on the spot, when something first needs them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/software/VisibleSpans.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace eng {

class DecodeJob;

class Texture : public Ref {
public:
    // Takes ownership of an RGBA32 surface (converted if needed). Null surface → null.
    static Texture* createWithSurface(SDL_Surface* surface, const std::string& name);
    // An empty texture that the renderer can draw into (render textures).
    static Texture* createTarget(int width, int height);
    // An image of the size its file's header gives, decoded by `job` (ImageDecoder::submit).
    static Texture* createDecoding(const std::string& name, int width, int height,
                                   std::shared_ptr<DecodeJob> job);

    int width() const { return width_; }
    int height() const { return height_; }
    Size size() const { return Size(float(width_), float(height_)); }
    const std::string& name() const { return name_; }
    bool isTarget() const { return target_; }
    // True when every pixel has full alpha: drawn at full opacity, it needs no blending.
    bool isOpaque() const { return hasPixels() && opaque_; }
    // Bytes held by every texture alive: CPU pixels and renderer-side copies (memory benchmarks).
    static std::size_t cpuBytes();
    static std::size_t gpuBytes();
    // A rectangle of the image (pixels, y down).
    using Span = PixelSpan;
    // The spans the software renderer copies rather than the whole image (findVisibleSpans), found
    // on first use; none for an opaque image.
    const std::vector<Span>& visibleSpans();
    // The rectangles a GPU draws instead, since it filters (a pixel at a span's edge reads the
    // texels round it): the spans, each a texel wider on the sides where that lies in no other,
    // then runs of the texels round them still left; together they hold every texel within a
    // texel of a visible one, and no two overlap (a partly transparent texel drawn twice would be
    // blended twice).
    const std::vector<Span>& filteredSpans();

    // CPU pixels (RGBA32), or null for render targets and for an image whose file did not decode.
    SDL_Surface* surface() const { return hasPixels() ? surface_ : nullptr; }
    // Waits for (or does) the decode of an image still decoding, and reports once, naming the file,
    // when it does not decode. False when there are no pixels (render targets included).
    bool hasPixels() const;
    // True while the file has not been turned into pixels yet (its decode may be finished).
    bool decoding() const { return job_ != nullptr; }
    // True when decoding and a worker has finished it: hasPixels will not wait.
    bool decodeFinished() const;

    // The renderer-side texture for `renderer`, created on first use.
    SDL_Texture* gpuTexture(SDL_Renderer* renderer);

    // Kinds of rectangle copy the software renderer makes of an image. SDL's blitter keeps one
    // mapping per source image, remade (and a list node allocated) whenever the image is copied
    // in another way than the time before: stretched after copied at its own size, tinted or
    // faded after plain. Each kind has its own renderer-side copy of the image, so copies of
    // every kind can alternate within a frame without remaking anything.
    enum CopyKind : unsigned {
        kCopyPlain = 0,
        kCopyMirrored = 1,   // mirrored left to right (the pixels themselves)
        kCopyStretched = 2,  // drawn at another size than its source rectangle
        kCopyModulated = 4,  // tinted, faded, or in another blend mode than normal blending
        kCopyKinds = 8,
    };
    // The renderer-side copy of the image a copy of `kind` reads from: the renderer-side texture
    // itself for the first upright, unmodulated kind asked for (and for a render target, which has
    // no pixels to copy), else a twin made on first use (counted in gpuBytes). Null when it cannot
    // be made.
    SDL_Texture* copySource(SDL_Renderer* renderer, unsigned kind);
    // Images larger than this (pixels) get one twin, the mirrored one, for every kind of copy.
    static constexpr std::size_t kMaxTwinPixels = 512 * 512;
    // Drops the renderer-side texture (the renderer is going away).
    void releaseGpu();

private:
    friend class Renderer;
    Texture();
    ~Texture() override;
    // Drops every texture's GPU copy made for `renderer` (called when a Renderer goes away).
    static void releaseGpuOf(SDL_Renderer* renderer);

    // Adopts the decoded pixels (or the failure) of job_.
    void finishDecode() const;

    mutable SDL_Surface* surface_ = nullptr;
    mutable std::vector<std::uint8_t> pixels_;  // what surface_ shows, for decoded files
    mutable std::shared_ptr<DecodeJob> job_;
    SDL_Texture* gpu_ = nullptr;
    SDL_Texture* twins_[kCopyKinds] = {};  // by copy kind; same owner as gpu_
    int homeKind_ = -1;                    // the kind of copy gpu_ itself serves, once one is made
    SDL_Renderer* gpuOwner_ = nullptr;
    int width_ = 0, height_ = 0;
    bool target_ = false;
    mutable bool opaque_ = false;
    bool spansFound_ = false;
    std::vector<Span> spans_;
    std::vector<Span> filteredSpans_;
    bool filteredFound_ = false;
    std::string name_;
};

}  // namespace eng
