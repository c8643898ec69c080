// A label widget in a bitmap font (.fnt): the game's numbers and most of its titles.
#pragma once

#include "engine/ui/LabelWidget.h"

namespace eng::ui {

class TextBMFont : public LabelWidget {
public:
    // Null when the font cannot be loaded.
    static TextBMFont* create(const std::string& text, const std::string& fntFile);
    bool initWithFont(const std::string& text, const std::string& fntFile);
    const char* kind() const override { return "TextBMFont"; }

protected:
    TextBMFont() = default;
};

}  // namespace eng::ui
