/*
 * Wraps a label so that the widget's size follows its text. initWithLabel must succeed before the
 * other methods are used, since they dereference the label unchecked.
 */
#include "engine/ui/LabelWidget.h"

namespace eng::ui {

bool LabelWidget::initWithLabel(Label* label) {
    if (!Widget::init() || !label) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    label_ = label;
    // With its bottom-left corner on the widget's origin, the label covers exactly the box that
    // fit() sets.
    label_->setAnchorPoint(Vec2(0, 0));
    label_->setPosition(0, 0);
    fit();
    return true;
}

void LabelWidget::setString(const std::string& text) {
    label_->setString(text);
    fit();
}

const std::string& LabelWidget::getString() const {
    return label_->getString();
}

void LabelWidget::fit() {
    setContentSize(label_->getContentSize());
}

void LabelWidget::draw(Renderer& renderer, const DrawState& state) {
    label_->visit(renderer, state);
}

void LabelWidget::describe(nlohmann::ordered_json& out) const {
    Widget::describe(out);
    out["text"] = getString();
}

}  // namespace eng::ui
