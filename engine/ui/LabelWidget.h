// The common part of the text widgets: a label drawn inside the widget, whose text size is the
// widget's size. TextBMFont, TextAtlas and Text differ only in the label they make.
#pragma once

#include <string>

#include "engine/text/Label.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

class LabelWidget : public Widget {
public:
    void setString(const std::string& text);
    const std::string& getString() const;
    Label* getLabel() const { return label_.get(); }

    void draw(Renderer& renderer, const DrawState& state) override;
    void describe(nlohmann::ordered_json& out) const override;  // adds "text"

protected:
    LabelWidget() = default;
    // Takes the label made by the subclass; false when it is null.
    bool initWithLabel(Label* label);

private:
    void fit();
    RefPtr<Label> label_;
};

}  // namespace eng::ui
