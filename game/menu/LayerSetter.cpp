/*
 * Loads the settings layout and sends its three buttons through one handler, onButton. The two
 * sound buttons act as one switch: a tap on either hides it, shows its partner and passes the new
 * state to Audio. Closing is left to the callback the owner sets.
 */
#include "game/menu/LayerSetter.h"

#include "engine/ui/LayoutReader.h"
#include "game/app/GameAssets.h"
#include "game/toolkit/Audio.h"
#include "game/toolkit/PanelTool.h"

namespace {

using Tag = game_assets::tags::Settings;
constexpr const char* kFile = game_assets::kSettingsLayout;
constexpr int kSoundOn = Tag::kSoundOn, kSoundOff = Tag::kSoundOff, kClose = Tag::kClose;

}  // namespace

LayerSetter* LayerSetter::create(MenuScene* scene) {
    auto* layer = new LayerSetter();
    // The scene is stored before init runs, so it is already there while the view is built.
    layer->scene_ = scene;
    return eng::finishCreate(layer, layer->init());
}

bool LayerSetter::init() {
    if (!LayerBase::init()) return false;
    initData();
    initView();
    scheduleUpdate();
    return true;
}

void LayerSetter::initView() {
    root_ = eng::ui::loadLayout(kFile);
    if (!root_) return;  // reported by the reader
    addChild(root_);
    auto handler = [this](int tag) { onButton(tag); };
    soundOn_ = PanelTool::attachButton(root_, kSoundOn, kFile, handler);
    soundOff_ = PanelTool::attachButton(root_, kSoundOff, kFile, handler);
    PanelTool::attachButton(root_, kClose, kFile, handler);
    // The other button keeps the visibility the layout gives it.
    eng::Node* hide = Audio::isNoMusic ? soundOn_ : soundOff_;
    // Just one of the pair is hidden here, and each tap then swaps them, so they never show
    // together from then on.
    if (hide) hide->setVisible(false);
}

void LayerSetter::onButton(int tag) {
    switch (tag) {
        case kSoundOn:
            if (soundOn_) soundOn_->setVisible(false);
            if (soundOff_) soundOff_->setVisible(true);
            Audio::getInstance()->pauseAll(true);
            break;
        case kSoundOff:
            if (soundOn_) soundOn_->setVisible(true);
            if (soundOff_) soundOff_->setVisible(false);
            Audio::getInstance()->pauseAll(false);
            break;
        case kClose:
            // The panel doesn't hide itself: with no callback set, the close button does nothing.
            if (onClose_) onClose_();
            break;
        default:
            break;
    }
}
