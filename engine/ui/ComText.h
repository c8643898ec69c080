// A component that shows a bitmap-font label (a TextBMFont widget).
#pragma once

#include "engine/ui/RenderComponent.h"
#include "engine/ui/TextBMFont.h"

namespace eng {

class ComText : public RenderComponent {
public:
    static constexpr const char* kDefaultName = "TextBMFont";
    // Null when `label` is null.
    static ComText* create(ui::TextBMFont* label, const std::string& name = kDefaultName);
    ui::TextBMFont* getLabel() const { return static_cast<ui::TextBMFont*>(getNode()); }
    void setString(const std::string& text) { getLabel()->setString(text); }
    const std::string& getString() const { return getLabel()->getString(); }

private:
    ComText(const std::string& name, ui::TextBMFont* l) : RenderComponent(name, l) {}
};

}  // namespace eng
