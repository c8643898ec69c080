/*
 * Builds the help page from its layout, centres it and wires its close button to the layer's own
 * shrink-out.
 */
#include "game/menu/LayerHelp.h"

#include "engine/director/Director.h"
#include "engine/ui/LayoutReader.h"
#include "game/app/GameAssets.h"
#include "game/toolkit/PanelTool.h"

namespace {

constexpr const char* kFile = game_assets::kHelpLayout;
constexpr int kClose = game_assets::tags::Help::kClose;

}  // namespace

LayerHelp* LayerHelp::create() {
    return eng::createWith<LayerHelp>();
}

bool LayerHelp::init() {
    if (!LayerBase::init()) return false;
    initData();
    initView();
    scheduleUpdate();
    return true;
}

// Without the layout root_ stays null and init still succeeds, leaving an empty layer.
void LayerHelp::initView() {
    root_ = eng::ui::loadLayout(kFile);
    if (!root_) return;  // reported by the reader
    // The page is centred on the visible area.
    const eng::Size visible = eng::Director::get().getVisibleSize();
    // With the anchor in the middle, the position names the page's centre: a visible area of 640
    // by 960 adds 320 and 480.
    root_->setAnchorPoint({0.5f, 0.5f});
    root_->setPosition(getPosition() + eng::Vec2(visible.width / 2, visible.height / 2));
    addChild(root_, 1);
    PanelTool::attachButton(root_, kClose, kFile, [this](int) { setShowHide(false); });
}

void LayerHelp::setShowHide(bool show) {
    PanelTool::showHide(this, "help", show);
}
