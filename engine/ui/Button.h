// A push button: a normal, a pressed and a disabled image (all stretched to the button's size,
// which is the normal image's by default) and an optional centred title. It is touch-enabled from
// the start. It shows the pressed image while a touch is held on it, and the disabled image while
// it is disabled or not bright. Hovered (a pointer resting on it, no touch held), it shows its normal
// image lit up: the same image added on top, faintly.
#pragma once

#include <string>

#include "engine/scene/Sprite.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

class Button : public Widget {
public:
    // Null pressed or disabled frames fall back to the normal one. Null when normal is null.
    static Button* create(SpriteFrame* normal, SpriteFrame* pressed = nullptr,
                          SpriteFrame* disabled = nullptr);
    // By registered frame names or image files ("" = use the normal image).
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "");
    bool initWithFrames(SpriteFrame* normal, SpriteFrame* pressed, SpriteFrame* disabled);

    // Disabling also greys the button out (shows the disabled image) and stops touches.
    void setEnabled(bool enabled) override;
    // A button that is not bright shows its disabled image but still takes touches.
    void setBright(bool bright);
    bool isBright() const { return bright_; }

    // The title: any node (a label), centred on the button and drawn over the images.
    void setTitleNode(Node* title);
    Node* getTitleNode() const { return title_.get(); }

    void setContentSize(const Size& s) override;
    void draw(Renderer& renderer, const DrawState& state) override;
    const char* kind() const override { return "Button"; }

protected:
    Button() = default;
    void onHoverChanged() override;

private:
    Sprite* current() const;
    void placeTitle();

    RefPtr<Sprite> normal_, pressed_, disabled_;
    RefPtr<Sprite> hover_;  // made when first hovered (only hosts with a pointer hover)
    RefPtr<Node> title_;
    bool bright_ = true;
};

}  // namespace eng::ui
