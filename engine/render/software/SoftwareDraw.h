// What the renderer draws its own way on SDL's software renderer (the headless host's, and a window
// without a graphics driver), where SDL's blitter is much cheaper than its triangles: an
// axis-aligned quad as a plain rectangle copy or fill (which maps texels exactly), a copy of a mostly
// transparent image at its own size as copies of the spans that hold its visible pixels, a colour of
// partial alpha over a rectangle as copies of a tile of the colour, and a blended, tinted or faded
// stretch as a plain stretch into a scratch image copied at its own size. The picture is the
// triangles' (tests draw both ways and compare). The renderer owns one on a software renderer only.
#pragma once

#include <SDL.h>

#include <functional>
#include <vector>

#include "engine/base/Geometry.h"

namespace eng {

class Texture;

class SoftwareDraw {
public:
    // `flush` draws the geometry the renderer has queued (what is below a copy goes first).
    SoftwareDraw(SDL_Renderer* sdl, std::function<void()> flush);
    ~SoftwareDraw();
    SoftwareDraw(const SoftwareDraw&) = delete;
    SoftwareDraw& operator=(const SoftwareDraw&) = delete;

    // Draws an axis-aligned quad (pixel corners bottom-left, bottom-right, top-right, top-left; gpu
    // null: a fill) as a rectangle copy or fill inside `clip`; false when the quad is not one (the
    // renderer draws it as triangles). `shortcuts` allows the spans, the tile and the scratch
    // stretch (off, the same quads take SDL's plain copies).
    bool drawRectangle(Texture* texture, SDL_Texture* gpu, const SDL_FPoint px[4], const Vec2 uv[4],
                       const Color4B& color, SDL_BlendMode blend, const SDL_Rect& clip, bool shortcuts);
    // SDL turns a pair of triangles that is an exact rectangle into a copy of its own, the wrong way
    // round when mirrored: a quad meant for the triangles is moved a 256th of a pixel off it.
    static void avoidRectangleShortcut(SDL_FPoint px[4]);

private:
    // Copies the parts of `src` that are not wholly transparent onto the same pixels of `dst` (the
    // same size) a copy of all of it would give.
    void copyVisibleSpans(Texture* texture, SDL_Texture* from, bool mirrored, const SDL_Rect& src,
                          const SDL_Rect& dst);
    // Blends a colour of partial alpha over `box` as the triangle path does, through SDL's blitter;
    // false when it cannot.
    bool blendFill(const SDL_Rect& box, const Color4B& color);
    // A stretched copy blended, tinted or faded, as the image's region stretched into a scratch
    // image of the copy's size and that copied at its own size; false when the image has no pixels
    // of its own (a render texture) or a scratch image cannot be made.
    bool stretchThenCopy(Texture* texture, const SDL_Rect& src, const SDL_Rect& dst, const Color4B& color,
                         SDL_BlendMode blend, unsigned kind);

    SDL_Renderer* sdl_;
    std::function<void()> flush_;
    SDL_Rect clip_{0, 0, 0, 0};  // of the quad being drawn
    bool shortcuts_ = true;
    // A tile of the colour last blended over a rectangle.
    static constexpr int kTileW = 256, kTileH = 64;
    SDL_Texture* tile_ = nullptr;
    Color4B tileColor_;
    bool tileFilled_ = false;
    std::vector<Uint32> tilePixels_;
    // Scratch images for stretched copies, plain and modulated (a kind each, so that SDL keeps the
    // blit mapping of each), as large as the largest copy made so far.
    struct Scratch {
        SDL_Surface* pixels = nullptr;
        SDL_Texture* texture = nullptr;
    };
    Scratch scratch_[2];
};

}  // namespace eng
