/*
 * Makes a LabelAtlas from an image of equal character cells and passes it to initWithLabel, whose
 * result decides what create returns.
 */
#include "engine/ui/TextAtlas.h"

#include "engine/text/LabelAtlas.h"

namespace eng::ui {

TextAtlas* TextAtlas::create(const std::string& text, const std::string& image, int cellWidth, int cellHeight,
                             int startChar) {
    auto* w = new TextAtlas();
    return finishCreate(w, w->initWithImage(text, image, cellWidth, cellHeight, startChar));
}

bool TextAtlas::initWithImage(const std::string& text, const std::string& image, int cellWidth,
                              int cellHeight, int startChar) {
    // Rejects empty or negative cells before the image is used.
    if (cellWidth <= 0 || cellHeight <= 0) return false;
    return initWithLabel(LabelAtlas::create(text, image, cellWidth, cellHeight, startChar));
}

}  // namespace eng::ui
