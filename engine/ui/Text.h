// A label widget in a system font, by name ("Arial") and size in points.
#pragma once

#include "engine/ui/LabelWidget.h"

namespace eng::ui {

class Text : public LabelWidget {
public:
    // Null when no font can be found for the name.
    static Text* create(const std::string& text, const std::string& fontName, float fontSize);
    bool initWithFont(const std::string& text, const std::string& fontName, float fontSize);
    const char* kind() const override { return "Text"; }

protected:
    Text() = default;
};

}  // namespace eng::ui
