/*
 * Builds a LabelBMFont from the text and font file, hands it to the label base, and lets
 * finishCreate settle the result.
 */
#include "engine/ui/TextBMFont.h"

#include "engine/text/LabelBMFont.h"

namespace eng::ui {

TextBMFont* TextBMFont::create(const std::string& text, const std::string& fntFile) {
    auto* w = new TextBMFont();
    return finishCreate(w, w->initWithFont(text, fntFile));
}

bool TextBMFont::initWithFont(const std::string& text, const std::string& fntFile) {
    return initWithLabel(LabelBMFont::create(text, fntFile));
}

}  // namespace eng::ui
