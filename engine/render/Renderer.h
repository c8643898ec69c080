// Draws textured quads and filled shapes through an SDL renderer: the hardware one in a window,
// the software one on an offscreen surface; the same calls give the same picture.
//
// Callers give corners in design points (y up); the renderer maps them through the view (scale
// and letterbox offset) to pixels. Quads of the same texture and blend mode are batched into one
// geometry call. Opaque images drawn at full opacity, and filled quads of full alpha, are drawn
// without blending. On the software renderer an axis-aligned, unrotated, unmirrored quad is a
// plain rectangle copy or fill (SDL's blit path, which maps texels exactly); the rest are triangles.
// There, a copy of a mostly transparent image at its own size copies only the spans that hold its
// visible pixels, and a colour of partial alpha is blended over a rectangle as copies of a tile of
// the colour. On screen, drawing is clipped to the design area.
#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/render/Texture.h"

namespace eng {

class SoftwareDraw;

struct Viewport {
    // Pixels per design point and the pixel offset of the design origin's top-left corner.
    float scale = 1;
    float offsetX = 0, offsetY = 0;
    // Height of the design area in points (for the y flip).
    float designHeight = 960;
    // Width of the design area in points: drawing is clipped to the design area.
    float designWidth = 540;
};

class Renderer {
public:
    enum class Blend { Normal, Additive };

    explicit Renderer(SDL_Renderer* sdl);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    SDL_Renderer* sdl() const { return sdl_; }
    // Sets the view; drawing on screen is clipped to the design area it shows (the letterbox strips
    // beside or above it are left as cleared), whatever the window's shape.
    void setViewport(const Viewport& v);
    const Viewport& viewport() const { return viewport_; }

    // The strips beside or above the design area: a host that wants the backdrop to reach into
    // them switches this on (the web page, whose strips are a phone's screen); nodes that are the
    // backdrop then draw between beginStrips and endStrips, unclipped on screen, and a fill over the
    // whole design area (a panel's dimmer) covers the strips as well. Off, and into a render
    // target, the calls change nothing.
    void setDrawsStrips(bool on) { drawsStrips_ = on; }
    bool drawsStrips() const { return drawsStrips_ && !target_; }
    void beginStrips();
    void endStrips();
    // Sprites draw only the parts of their images that are not wholly transparent
    // (Texture::visibleSpans), each a texel wider for filtering: less to blend where a large image
    // is mostly empty (a backdrop plane of leaves). A host that draws on a phone's GPU switches it
    // on (the web page); elsewhere sprites draw their images whole. The software renderer has its
    // own way (it copies an image at its size by its spans) and takes no parts of scaled copies,
    // whose rounding could leave a pixel's seam between them.
    void setDrawsVisibleSpans(bool on) { visibleSpans_ = on; }
    bool drawsVisibleSpans() const { return visibleSpans_ && !software_; }
    // The part of the design plane the screen shows, strips included (design points, y up).
    Rect screenInDesign() const;

    void clear(const Color4B& color);
    // corners: bottom-left, bottom-right, top-right, top-left in design points.
    // uv: the same corners in texture coordinates (0..1, v down as in the image).
    void drawQuad(Texture* texture, const Vec2 corners[4], const Vec2 uv[4], const Color4B& color,
                  Blend blend = Blend::Normal);
    void fillQuad(const Vec2 corners[4], const Color4B& color);
    void flush();
    void present();

    // Redirects drawing into a target texture: design points map 1:1 to its pixels and the picture
    // is stored upright, as on the screen (the texture's first row holds the top), so a sprite over
    // it shows it as drawn, and upright images reach the software renderer's rectangle copies.
    void beginTarget(Texture* target, const Color4B& clear);
    void endTarget();

    // Since the last resetStats (statistics overlay, benches): quads drawn; batches, the runs of
    // quads of one texture and blend mode (one geometry call each on a hardware renderer); and the
    // quads the software renderer drew as rectangle copies or fills.
    int quadCount() const { return quads_; }
    int batchCount() const { return batches_; }
    int blitCount() const { return blits_; }
    void resetStats() { quads_ = batches_ = blits_ = 0; }
    // The software renderer's shortcuts that change how much SDL draws but not a pixel: copying
    // only the parts of an image that are not wholly transparent, and blending a colour over a
    // rectangle as copies of a tile of the colour. Off, every such quad takes the general path
    // (tests compare the two pictures).
    void setShortcuts(bool on) { shortcuts_ = on; }

    // One request as the renderer received it, in pixels. A benchmark records a frame's list and
    // replays it as the SDL calls a hand-written renderer would make.
    struct Command {
        enum class Kind { Clear, Fill, Image };
        Kind kind = Kind::Image;
        Texture* image = nullptr;        // Image: the texture (its renderer-side copy: `texture`)
        SDL_Texture* texture = nullptr;  // Image only
        SDL_FPoint px[4] = {};           // bottom-left, bottom-right, top-right, top-left, pixels
        Vec2 uv[4];
        Color4B color;
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    };
    // Appends every later request to `commands` (null stops recording). Drawing is unchanged.
    void recordInto(std::vector<Command>* commands) { record_ = commands; }

private:
    SDL_FPoint toPixels(Vec2 p) const;
    // Appends one quad to the batch (gpu null: untextured), flushing first when texture or blend change.
    void addQuad(Texture* texture, SDL_Texture* gpu, const Vec2 corners[4], const Vec2 uv[4],
                 const Color4B& color, SDL_BlendMode blend);
    // The corners make an upright rectangle over the whole design area.
    bool coversDesignArea(const Vec2 corners[4]) const;
    // Pixels that drawing reaches: the design area on screen, or the whole render target.
    void updateClip();
    void flushGeometry();

    SDL_Renderer* sdl_;
    std::unique_ptr<SoftwareDraw> software_;  // on SDL's software renderer only
    Viewport viewport_;
    Viewport savedViewport_;
    Texture* target_ = nullptr;

    int targetW_ = 0, targetH_ = 0;  // pixels of what is drawn into (software: scaled copies inside it)
    SDL_Rect clip_{0, 0, 0, 0};      // what drawing reaches within it
    bool clipSet_ = false;           // an SDL clip rectangle is set on the screen
    bool drawsStrips_ = false;
    bool inStrips_ = false;
    bool visibleSpans_ = false;
    bool shortcuts_ = true;

    bool batchOpen_ = false;
    SDL_Texture* batchTexture_ = nullptr;
    SDL_BlendMode batchBlend_ = SDL_BLENDMODE_BLEND;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<Command>* record_ = nullptr;
    int quads_ = 0, batches_ = 0, blits_ = 0;
};

}  // namespace eng
