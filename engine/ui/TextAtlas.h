// A label widget drawn from a strip of equal cells (the digit strips): character c is cell
// c − startChar of the image.
#pragma once

#include "engine/ui/LabelWidget.h"

namespace eng::ui {

class TextAtlas : public LabelWidget {
public:
    // Null when the image cannot be loaded or the cell size is not positive.
    static TextAtlas* create(const std::string& text, const std::string& image, int cellWidth, int cellHeight,
                             int startChar);
    bool initWithImage(const std::string& text, const std::string& image, int cellWidth, int cellHeight,
                       int startChar);
    const char* kind() const override { return "TextAtlas"; }

protected:
    TextAtlas() = default;
};

}  // namespace eng::ui
