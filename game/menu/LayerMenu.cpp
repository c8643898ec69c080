#include "game/menu/LayerMenu.h"

#include "engine/actions/Action.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/base/Log.h"
#include "engine/input/Event.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ComArmature.h"
#include "engine/ui/SceneReader.h"
#include "engine/ui/Widget.h"
#include "game/app/GameAssets.h"
#include "game/app/GameData.h"
#include "game/toolkit/NodeTool.h"
#include "game/toolkit/PanelTool.h"

namespace {

constexpr const char* kFile = game_assets::kMenuScene;
using Tag = game_assets::tags::Menu;
constexpr int kIntro = Tag::kIntro, kTitle = Tag::kTitle, kButtons = Tag::kButtons;
constexpr int kPlay = Tag::kPlay, kRank = Tag::kRank, kShop = Tag::kShop, kSettings = Tag::kSettings,
              kHelp = Tag::kHelp;
constexpr int kCoins = Tag::kCoins, kStock0 = Tag::kStock0, kStock1 = Tag::kStock1;

// Returns the armature of the first armature component on the node. A null node gives null without
// a log entry, while a node that has no such component is logged; the caller treats both alike.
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
    // Stored before init, which attaches the handlers that use it. The scene must not be null, as
    // onButton uses it unchecked.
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
    finishIntroOnTap(intro);
    startIdleLife(title);
    // Each counter's number starts right of its icon, however many digits it has.
    for (int tag : {kCoins, kStock0, kStock1})
        if (eng::Node* counter = root_->getChildByTag(tag))
            for (eng::Node* label : counter->getChildren()) label->setAnchorPoint({0, 0.5f});
    if (eng::ui::Widget* ui = PanelTool::layoutRoot(buttons, kFile))
        for (int tag : {kPlay, kRank, kShop, kSettings, kHelp})
            PanelTool::attachButton(ui, tag, kFile, [this](int t) { onButton(t); });
}

void LayerMenu::finishIntroOnTap(eng::Node* intro) {
    // A tap while the intro plays finishes it: the menu shows as at the end of its first loop. The
    // tap itself presses nothing (the buttons were not to be seen where it landed).
    if (!intro) return;
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this, intro](eng::Touch*, eng::Event*) {
        if (!intro->isVisible()) return false;
        revealMenu();
        return true;
    };
    addEventListener(listener);
}

void LayerMenu::startIdleLife(eng::Node* title) {
    // Slow loops that keep the menu alive once the intro has played: the moon's glow swells and
    // ebbs, the mist drifts to and fro, the ninja of the title hovers.
    auto loop = [](eng::Node* node, eng::Action* there, eng::Action* back) {
        if (node) node->runAction(eng::RepeatForever::create(eng::Sequence::create({there, back})));
    };
    loop(root_->getChildByName("moon glow"), eng::FadeTo::create(2.0f, 120), eng::FadeTo::create(2.0f, 255));
    loop(root_->getChildByName("mist"), eng::MoveBy::create(7.0f, {-40, 0}),
         eng::MoveBy::create(7.0f, {40, 0}));
    loop(title ? title->getChildByName("ninja") : nullptr, eng::MoveBy::create(1.1f, {0, 10}),
         eng::MoveBy::create(1.1f, {0, -10}));
}

// Looks the nodes up afresh and sets fixed visibilities, so repeated calls change nothing more. A
// node missing from the scene file is skipped and the others still switch.
void LayerMenu::revealMenu() {
    if (!root_) return;
    if (eng::Node* intro = root_->getChildByTag(kIntro)) intro->setVisible(false);
    if (eng::Node* title = root_->getChildByTag(kTitle)) title->setVisible(true);
    if (eng::Node* buttons = root_->getChildByTag(kButtons)) buttons->setVisible(true);
}

void LayerMenu::refreshData() {
    // Without a loaded scene file there are no labels to write.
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
            if (links_.play) scheduleOnce(links_.play, 0, "playGame");
            break;
        case kRank:
            if (links_.rank) links_.rank();
            break;
        case kShop:
            if (links_.shop) links_.shop();
            break;
        case kSettings:
            if (links_.settings) links_.settings();
            break;
        case kHelp:
            if (links_.help) links_.help();
            break;
        default:
            break;
    }
}
