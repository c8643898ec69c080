#include "game/menu/LayerMenu.h"

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ComArmature.h"
#include "engine/ui/SceneReader.h"
#include "engine/ui/Widget.h"
#include "game/app/GameAssets.h"
#include "game/app/GameData.h"
#include "game/menu/LayerHelp.h"
#include "game/menu/LayerRank.h"
#include "game/menu/LayerShop.h"
#include "game/menu/MenuScene.h"
#include "game/menu/PanelTool.h"
#include "game/toolkit/NodeTool.h"

namespace {

constexpr const char* kFile = game_assets::kMenuScene;
constexpr int kIntro = 10004, kTitle = 10005, kButtons = 10006;
constexpr int kPlay = 3, kRank = 4, kShop = 5, kSettings = 6, kHelp = 7;
constexpr int kCoins = 456, kStock0 = 465, kStock1 = 466;

eng::Armature* armatureOf(eng::Node* node) {
    if (!node) return nullptr;
    for (eng::Component* c : node->getComponents())
        if (auto* a = dynamic_cast<eng::ComArmature*>(c)) return a->getArmature();
    eng::log::problem(kFile, "node with tag " + std::to_string(node->getTag()) + " carries no armature");
    return nullptr;
}

}  // namespace

LayerMenu* LayerMenu::create(MenuScene* scene) {
    auto* layer = new LayerMenu();
    layer->scene_ = scene;
    return eng::finishCreate(layer, layer->init());
}

bool LayerMenu::init() {
    if (!LayerBase::init()) return false;
    initData();
    initView();
    scheduleUpdate();
    return true;
}

void LayerMenu::initView() {
    root_ = eng::ui::loadSceneFile(kFile);
    if (!root_) return;  // reported by the reader
    addChild(root_, 0);
    // The menu's backdrop reaches into the strips beside or above the design area where the
    // screen shows them (the web page).
    if (eng::Node* backdrop = root_->getChildByName("backdrop")) {
        if (auto* sprite = dynamic_cast<eng::Sprite*>(backdrop)) sprite->setFillsStrips(true, true);
        for (eng::Node* child : backdrop->getChildren())
            if (auto* sprite = dynamic_cast<eng::Sprite*>(child)) sprite->setFillsStrips(true, true);
    }
    eng::Node* intro = PanelTool::child(root_, kIntro, kFile);
    eng::Node* title = PanelTool::child(root_, kTitle, kFile);
    eng::Node* buttons = PanelTool::child(root_, kButtons, kFile);
    if (intro) intro->setVisible(true);
    if (title) title->setVisible(false);
    if (buttons) buttons->setVisible(false);
    if (eng::Armature* a = armatureOf(intro)) {
        a->getAnimation()->playWithIndex(0);
        // Stays installed: later loops repeat the same, already applied, visibility.
        a->getAnimation()->setMovementEventCallFunc(
            [this](eng::Armature*, eng::MovementEventType type, const std::string&) {
                if (type == eng::MovementEventType::LoopComplete) revealMenu();
            });
    } else {
        // Without its intro the menu would never appear: show it at once.
        revealMenu();
    }
    if (eng::ui::Widget* ui = PanelTool::layoutRoot(buttons, kFile))
        for (int tag : {kPlay, kRank, kShop, kSettings, kHelp})
            PanelTool::attachButton(ui, tag, kFile, [this](int t) { onButton(t); });
}

void LayerMenu::revealMenu() {
    if (!root_) return;
    if (eng::Node* intro = root_->getChildByTag(kIntro)) intro->setVisible(false);
    if (eng::Node* title = root_->getChildByTag(kTitle)) title->setVisible(true);
    if (eng::Node* buttons = root_->getChildByTag(kButtons)) buttons->setVisible(true);
}

void LayerMenu::refreshData() {
    if (!root_) return;
    GameData* data = GameData::getInstance();
    NodeTool::RefreshTextBMFontNum(root_, kStock0, data->getPropNum(0));
    NodeTool::RefreshTextBMFontNum(root_, kStock1, data->getPropNum(1));
    NodeTool::RefreshTextBMFontNum(root_, kCoins, data->getMoneyNum());
}

void LayerMenu::onButton(int tag) {
    switch (tag) {
        case kPlay:
            // Never change scenes inside a touch handler: on the next tick.
            scheduleOnce(&MenuScene::playGame, 0, "playGame");
            break;
        case kRank:
            if (LayerRank* rank = scene_->getRankLayer()) rank->setShowHide(true);
            break;
        case kShop:
            if (LayerShop* shop = scene_->getShopLayer()) shop->setShowHide(true);
            break;
        case kSettings:
            scene_->setSetterLayerShowHide(true);
            break;
        case kHelp:
            if (LayerHelp* help = scene_->getHelpLayer()) help->setShowHide(true);
            break;
        default:
            break;
    }
}
