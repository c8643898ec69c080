/*
 * Creates the layout, sprite and text components by one pattern: a null node is refused before
 * allocation, and the new component goes through finishCreate.
 */
#include "engine/ui/ComLayout.h"
#include "engine/ui/ComSprite.h"
#include "engine/ui/ComText.h"

namespace eng {

ComLayout* ComLayout::create(ui::Widget* widget, const std::string& name) {
    if (!widget) return nullptr;
    auto* c = new ComLayout(name, widget);
    return finishCreate(c, true);
}

ComSprite* ComSprite::create(Sprite* sprite, const std::string& name) {
    if (!sprite) return nullptr;
    auto* c = new ComSprite(name, sprite);
    return finishCreate(c, true);
}

ComText* ComText::create(ui::TextBMFont* label, const std::string& name) {
    // The string accessors of ComText use the label without a null check, so null has to stop
    // here.
    if (!label) return nullptr;
    auto* c = new ComText(name, label);
    return finishCreate(c, true);
}

}  // namespace eng
