// Draws textured quads and filled shapes through an SDL renderer: the hardware one in a window,
// the software one on an offscreen surface; the same calls give the same picture.
//
// Callers give corners in design points (y up); the renderer maps them through the view (scale
// and letterbox offset) to pixels. Quads of the same texture and blend mode are batched into one
// geometry call.
#pragma once

#include <SDL.h>

#include <vector>

#include "engine/base/Geometry.h"
#include "engine/render/Texture.h"

namespace eng {

struct Viewport {
    // Pixels per design point and the pixel offset of the design origin's top-left corner.
    float scale = 1;
    float offsetX = 0, offsetY = 0;
    // Height of the design area in points (for the y flip).
    float designHeight = 960;
};

class Renderer {
public:
    enum class Blend { Normal, Additive };

    explicit Renderer(SDL_Renderer* sdl);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    SDL_Renderer* sdl() const { return sdl_; }
    void setViewport(const Viewport& v) { viewport_ = v; }
    const Viewport& viewport() const { return viewport_; }

    void clear(const Color4B& color);
    // corners: bottom-left, bottom-right, top-right, top-left in design points.
    // uv: the same corners in texture coordinates (0..1, v down as in the image).
    void drawQuad(Texture* texture, const Vec2 corners[4], const Vec2 uv[4], const Color4B& color,
                  Blend blend = Blend::Normal);
    void fillQuad(const Vec2 corners[4], const Color4B& color);
    void flush();
    void present();

    // Redirects drawing into a target texture: design points map 1:1 to its pixels and the picture
    // is stored upside down (the texture's first row holds y = 0), as render-to-texture images are;
    // a sprite over it shows it upright when flipped vertically.
    void beginTarget(Texture* target, const Color4B& clear);
    void endTarget();

    // Quads drawn and geometry calls made since the last resetStats (statistics overlay, benches).
    int quadCount() const { return quads_; }
    int batchCount() const { return batches_; }
    void resetStats() { quads_ = batches_ = 0; }

private:
    SDL_FPoint toPixels(Vec2 p) const;
    // Appends one quad to the batch (gpu null: untextured), flushing first when texture or blend change.
    static void avoidRectangleShortcut(SDL_FPoint px[4], const Vec2 uv[4]);
    void addQuad(SDL_Texture* gpu, const Vec2 corners[4], const Vec2 uv[4], const Color4B& color,
                 Blend blend);

    SDL_Renderer* sdl_;
    bool software_ = false;
    Viewport viewport_;
    Viewport savedViewport_;
    Texture* target_ = nullptr;

    SDL_Texture* batchTexture_ = nullptr;
    Blend batchBlend_ = Blend::Normal;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    int quads_ = 0, batches_ = 0;
};

}  // namespace eng
