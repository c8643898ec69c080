/*
 * Makes a LabelTTF and passes it to initWithLabel, whose result decides, through finishCreate,
 * whether create yields a widget.
 */
#include "engine/ui/Text.h"

#include "engine/text/LabelTTF.h"

namespace eng::ui {

Text* Text::create(const std::string& text, const std::string& fontName, float fontSize) {
    auto* w = new Text();
    return finishCreate(w, w->initWithFont(text, fontName, fontSize));
}

bool Text::initWithFont(const std::string& text, const std::string& fontName, float fontSize) {
    return initWithLabel(LabelTTF::create(text, fontName, fontSize));
}

}  // namespace eng::ui
