// A picture widget: one image stretched to the widget's size (the image's own size by default).
#pragma once

#include "engine/scene/Sprite.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

class ImageView : public Widget {
public:
    // From a registered frame name or an image file; null when neither exists.
    static ImageView* create(const std::string& image);
    static ImageView* createWithFrame(SpriteFrame* frame);
    bool initWithFrame(SpriteFrame* frame);

    // Sets the picture and resizes the widget to it.
    void loadTexture(SpriteFrame* frame);
    Sprite* getRenderer() const { return sprite_.get(); }

    void setContentSize(const Size& s) override;
    void draw(Renderer& renderer, const DrawState& state) override;
    const char* kind() const override { return "ImageView"; }

protected:
    ImageView() = default;

private:
    RefPtr<Sprite> sprite_;
};

}  // namespace eng::ui
