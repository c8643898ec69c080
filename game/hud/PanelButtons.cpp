/*
 * Finds a layout's button by tag and ties click sound and action to its touch events; a second
 * helper makes a panel root touchable.
 */
#include "game/hud/PanelButtons.h"

#include "engine/ui/Widget.h"
#include "game/toolkit/Audio.h"

bool onButton(eng::ui::Widget* root, int tag, std::function<void()> onEnd) {
    // The cast turns both a missing child and a child that is not a widget into null, so either
    // gives false.
    auto* button = root ? dynamic_cast<eng::ui::Widget*>(root->getChildByTag(tag)) : nullptr;
    if (!button) return false;
    button->addTouchEventListener([onEnd = std::move(onEnd)](eng::Ref*, eng::ui::TouchEventType type) {
        if (type == eng::ui::TouchEventType::Began) Audio::getInstance()->playBtnM();
        if (type == eng::ui::TouchEventType::Ended) onEnd();
    });
    return true;
}

void makeModal(eng::ui::Widget* root) {
    if (root) root->setTouchEnabled(true);
}
