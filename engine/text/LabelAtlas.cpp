/*
 * Turns each byte of a string into one textured rectangle cut from a grid image. Initialisation
 * checks the cell size against the loaded image and derives the column and cell counts that
 * layout() and cellOf() rely on. layout() stores the rectangles in quads_ and sets the content
 * size, so draw() only transforms stored corners and submits them, without reading the text again.
 */
#include "engine/text/LabelAtlas.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

namespace eng {

LabelAtlas::LabelAtlas() {
    setAnchorPoint({0.5f, 0.5f});
}

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& imagePath, int cellWidth,
                               int cellHeight, int startChar) {
    auto* l = new LabelAtlas();
    return finishCreate(l, l->initWithImage(text, imagePath, cellWidth, cellHeight, startChar));
}

bool LabelAtlas::initWithImage(const std::string& text, const std::string& imagePath, int cellWidth,
                               int cellHeight, int startChar) {
    if (!init()) return false;
    Texture* texture = TextureCache::get().load(imagePath);
    if (!texture) return false;  // reported by the cache
    // Rejecting zero keeps the divisions below defined, and a cell no larger than the image
    // guarantees at least one column and one row.
    if (cellWidth <= 0 || cellHeight <= 0 || cellWidth > texture->width() || cellHeight > texture->height()) {
        log::problem(imagePath, "cell size " + std::to_string(cellWidth) + "x" + std::to_string(cellHeight) +
                                    " does not fit the image " + std::to_string(texture->width()) + "x" +
                                    std::to_string(texture->height()));
        return false;
    }
    texture_ = texture;
    cellW_ = cellWidth;
    cellH_ = cellHeight;
    start_ = startChar;
    columns_ = texture->width() / cellWidth;
    // Partial cells at the right and bottom edges are dropped: a 100x40 image with 16x16 cells
    // gives 6 columns, 2 rows and 12 cells.
    cells_ = columns_ * (texture->height() / cellHeight);
    text_ = text;
    layout();
    return true;
}

void LabelAtlas::setString(const std::string& text) {
    if (text == text_ && layouts_ > 0) return;
    text_ = text;
    layout();
}

void LabelAtlas::layout() {
    ++layouts_;
    quads_.clear();
    setContentSize(Size(float(cellW_) * float(text_.size()), float(cellH_)));
    if (!texture_) return;
    const float texW = float(texture_->width()), texH = float(texture_->height());
    for (std::size_t i = 0; i < text_.size(); ++i) {
        int cell = cellOf(static_cast<unsigned char>(text_[i]));
        // No quad is stored but i still counts, so later characters keep their place and the width
        // set above covers the blank.
        if (cell < 0) continue;
        // With 6 columns of 16 pixels, cell 8 lies in column 2, row 1, so its left edge is pixel
        // 32.
        float u0 = float((cell % columns_) * cellW_) / texW, u1 = u0 + float(cellW_) / texW;
        float v0 = float((cell / columns_) * cellH_) / texH, v1 = v0 + float(cellH_) / texH;
        float x0 = float(i) * float(cellW_);
        quads_.push_back({x0, x0 + float(cellW_), u0, v0, u1, v1});
    }
}

int LabelAtlas::cellOf(unsigned char c) const {
    int cell = int(c) - start_;
    return cell >= 0 && cell < cells_ ? cell : -1;
}

void LabelAtlas::draw(Renderer& renderer, const DrawState& state) {
    if (!texture_ || state.opacity <= 0) return;
    const Color4B color{state.color.r, state.color.g, state.color.b,
                        static_cast<std::uint8_t>(std::clamp(state.opacity, 0.0f, 1.0f) * 255.0f + 0.5f)};
    const float h = float(cellH_);
    for (const Quad& q : quads_) {
        const Vec2 local[4] = {{q.x0, 0}, {q.x1, 0}, {q.x1, h}, {q.x0, h}};
        // Node y grows upward while v grows down the image, so the bottom corners take v1.
        const Vec2 uv[4] = {{q.u0, q.v1}, {q.u1, q.v1}, {q.u1, q.v0}, {q.u0, q.v0}};
        Vec2 corners[4];
        for (int k = 0; k < 4; ++k) corners[k] = state.world.apply(local[k]);
        renderer.drawQuad(texture_.get(), corners, uv, color);
    }
}

}  // namespace eng
