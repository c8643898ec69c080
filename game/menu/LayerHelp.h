// The help panel: one page of instructions, all of it in its layout, and a close button.
#pragma once

#include "game/app/SceneBase.h"

class LayerHelp : public LayerBase {
public:
    static LayerHelp* create();
    bool init() override;
    void initData() {}
    void initView();

    // True: visible, then the pop-in; false: the shrink-out, hidden at its end.
    void setShowHide(bool show) override;

private:
    eng::Node* root_ = nullptr;  // the layout's root widget, child of this layer (z 1)
};
