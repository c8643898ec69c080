// A component that shows a UI layout: getWidget() hands out the layout's root widget.
#pragma once

#include "engine/ui/RenderComponent.h"
#include "engine/ui/Widget.h"

namespace eng {

class ComLayout : public RenderComponent {
public:
    static constexpr const char* kDefaultName = "Layout";
    // Null when `widget` is null.
    static ComLayout* create(ui::Widget* widget, const std::string& name = kDefaultName);
    ui::Widget* getWidget() const { return static_cast<ui::Widget*>(getNode()); }

private:
    ComLayout(const std::string& name, ui::Widget* w) : RenderComponent(name, w) {}
};

}  // namespace eng
