// A label drawn from an image strip of equal cells, read left to right and then top to bottom:
// character c shows cell (c − start character). Characters without a cell leave a blank cell.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/Texture.h"
#include "engine/text/Label.h"

namespace eng {

class LabelAtlas : public Label {
public:
    // Null (with a diagnostic) when the image is missing or broken, or the cells do not fit it.
    static LabelAtlas* create(const std::string& text, const std::string& imagePath, int cellWidth,
                              int cellHeight, int startChar);
    bool initWithImage(const std::string& text, const std::string& imagePath, int cellWidth, int cellHeight,
                       int startChar);

    void setString(const std::string& text) override;
    const std::string& getString() const override { return text_; }
    // The cell a character shows, or -1 when the strip has none for it.
    int cellOf(unsigned char c) const;

    void draw(Renderer& renderer, const DrawState& state) override;
    const char* kind() const override { return "LabelAtlas"; }

protected:
    LabelAtlas();

private:
    struct Quad {
        float x0, x1;          // node space; every cell spans the label's height
        float u0, v0, u1, v1;  // texture coordinates
    };
    void layout();

    RefPtr<Texture> texture_;
    std::vector<Quad> quads_;
    std::string text_;
    int cellW_ = 0, cellH_ = 0, start_ = 0, columns_ = 0, cells_ = 0;
};

}  // namespace eng
