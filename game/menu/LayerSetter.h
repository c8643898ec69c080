// The settings panel: one sound switch for music and effects together, and a close button. Its
// buttons show the sound state as it was when the panel was built; the menu scene opens and closes
// it (its own setShowHide does nothing).
#pragma once

#include <functional>

#include "game/app/SceneBase.h"

class MenuScene;

class LayerSetter : public LayerBase {
public:
    static LayerSetter* create(MenuScene* scene);
    // What the close button does (the scene hands in its closing of this panel).
    void setOnClose(std::function<void()> onClose) { onClose_ = std::move(onClose); }
    bool init() override;
    void initData() {}
    void initView();

private:
    void onButton(int tag);

    MenuScene* scene_ = nullptr;  // owner, not owned, not reached through
    std::function<void()> onClose_;
    eng::Node* root_ = nullptr;      // the layout's root widget, child of this layer
    eng::Node* soundOn_ = nullptr;   // tag 13, shown while muted
    eng::Node* soundOff_ = nullptr;  // tag 14, shown while sound plays
};
