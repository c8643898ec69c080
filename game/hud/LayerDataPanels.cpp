// The panels of the HUD: first-run help, pause and back key (over a snapshot scene), failure, and
// the results screen.
#include "engine/director/Director.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/ui/LayoutReader.h"
#include "game/app/GameAssets.h"
#include "game/app/GameData.h"
#include "game/hud/LayerData.h"
#include "game/hud/LayerTotal.h"
#include "game/menu/LayerRank.h"
#include "game/menu/LayerShop.h"
#include "game/run/GameRun.h"
#include "game/toolkit/NodeTool.h"
#include "game/toolkit/PanelTool.h"

namespace {

// Button tags of the panels.
constexpr int kPauseContinue = 471, kPauseMenu = 472;
constexpr int kBackContinue = 706, kBackMenu = 707;
constexpr int kFailureClose = 599;
constexpr int kHelpClose = 606;
// The pause and back-key values order panels inside the snapshot scene, the others inside the HUD.
// The results at 8 stay below the ranking board at 10, which opens over them.
constexpr int kPauseZ = 1, kBackKeyZ = 10, kHelpZ = 10, kFailureZ = 0, kResultsZ = 8;
const eng::Color4B kDim{0, 0, 0, 100};

}  // namespace

eng::ui::Widget* LayerData::loadPanel(const char* layout) const {
    eng::ui::Widget* panel = eng::ui::loadLayout(layout);
    if (!panel) return nullptr;
    const eng::Size visible = eng::Director::get().getVisibleSize();
    // With the anchor in the middle, the panel is placed by its centre and scales about it.
    panel->setAnchorPoint({0.5f, 0.5f});
    panel->setPosition(getPosition() + eng::Vec2(visible.width / 2, visible.height / 2));
    return panel;
}

// Draws the HUD's parent, and so the whole game scene, into a texture and lays a dark layer over
// it. If the texture cannot be made, the scene is still returned with the dark layer alone, and
// panels work on it as usual.
eng::Scene* LayerData::getTwoScene() {
    const eng::Size visible = eng::Director::get().getVisibleSize();
    eng::Scene* scene = eng::Scene::create();
    if (!scene) return nullptr;
    auto* picture =
        eng::RenderTexture::create(static_cast<int>(visible.width), static_cast<int>(visible.height));
    if (picture) picture->render(getParent(), {0, 0, 0, 255});
    eng::Layer* layer = eng::Layer::create();
    scene->addChild(layer);
    if (picture) {
        if (eng::Sprite* sprite = eng::Sprite::createWithTexture(picture->getTexture())) {
            sprite->setPosition(visible.width / 2, visible.height / 2);
            layer->addChild(sprite);
        }
    }
    scene->addChild(eng::LayerColor::create(kDim, visible.width, visible.height));
    return scene;
}

void LayerData::stopView() {
    openSuspending(game_assets::kPauseLayout, kPauseZ, kPauseContinue, kPauseMenu, "pause");
}

void LayerData::bleakMenuView() {
    openSuspending(game_assets::kBackKeyLayout, kBackKeyZ, kBackContinue, kBackMenu, "backkey");
}

void LayerData::openSuspending(const char* layout, int z, int continueTag, int menuTag, const char* name) {
    // One snapshot at a time, none once the scene is on its way out or while a fade runs.
    if (suspended_ || leaving_ || eng::Director::get().isInTransition()) return;
    // The picture first, so that it shows the run without the panel.
    eng::Scene* two = getTwoScene();
    if (!two) return;
    if (eng::ui::Widget* panel = loadPanel(layout)) {
        NodeTool::scaleSize(panel);
        two->addChild(panel, z);
        PanelTool::attachButton(panel, continueTag, layout, [this, name](int) { resume(name); });
        PanelTool::attachButton(panel, menuTag, layout, [this, name](int) {
            resume(name);
            leaveTo(Leave::ToMenu);
        });
    }
    suspended_ = true;
    snapshot_ = two;
    tracePanel(name, true);
    eng::Director::get().pushScene(two);
}

// Ends the suspension once; a second press finds the flag cleared and returns. The pop happens
// only if the snapshot is the running scene, so another scene on top is not popped by mistake.
// snapshot_ is released last because that test needs it.
void LayerData::resume(const char* name) {
    if (!suspended_) return;
    suspended_ = false;
    tracePanel(name, false);
    if (eng::Director::get().getRunningScene() == snapshot_.get()) eng::Director::get().popScene();
    snapshot_ = nullptr;
}

void LayerData::failView() {
    if (failShown_ || getChildByTag(kFailureTag)) return;
    failShown_ = true;
    eng::ui::Widget* panel = loadPanel(game_assets::kFailureLayout);
    if (!panel) {
        // Without its panel the run still reaches the results.
        totalView();
        return;
    }
    addChild(panel, kFailureZ, kFailureTag);
    NodeTool::scaleSize(panel);
    blockTouchesUnder(panel, [this] { return !failClosed_; });
    tracePanel("failure", true);
    PanelTool::attachButton(panel, kFailureClose, game_assets::kFailureLayout,
                            [this, panel](int) { closeFailure(panel); });
}

void LayerData::closeFailure(eng::Node* panel) {
    if (failClosed_) return;
    failClosed_ = true;
    tracePanel("failure", false);
    // The results take over the failure panel's dim as it shrinks away: one dim under both.
    NodeTool::scaleSizeRemoveMySelf(panel);
    totalView();
}

void LayerData::totalView() {
    if (total_) return;
    LayerTotal::RunLinks links;
    links.coins = [this] { return getCurMoney(); };
    links.distance = [this] { return getCurLength(); };
    links.toMenu = [this] { leaveTo(Leave::ToMenu); };
    links.again = [this] { leaveTo(Leave::Again); };
    links.showRank = [this] { setRankShowHide(true); };
    total_ = LayerTotal::create(std::move(links));
    if (!total_) return;
    addChild(total_, kResultsZ);
    NodeTool::scaleSize(total_);
    blockTouchesUnder(total_);
    tracePanel("results", true);
}

void LayerData::showHelp(float) {
    GameData* data = GameData::getInstance();
    GameRun* r = run();
    if (data->getIsFirst()) {
        if (r) r->startGame();
        return;
    }
    // Written when shown: leaving with the panel open does not show it again.
    data->saveIsFirst(true);
    eng::ui::Widget* panel = loadPanel(game_assets::kHelpLayout);
    if (!panel) {
        if (r) r->startGame();
        return;
    }
    addChild(panel, kHelpZ, kHelpTag);
    NodeTool::scaleSize(panel);
    // Closed, it lets the run's touches through while it shrinks away.
    blockTouchesUnder(panel, [this] { return !helpClosed_; });
    tracePanel("help", true);
    PanelTool::attachButton(panel, kHelpClose, game_assets::kHelpLayout,
                            [this, panel](int) { closeHelp(panel); });
}

void LayerData::closeHelp(eng::Node* panel) {
    if (helpClosed_) return;
    helpClosed_ = true;
    tracePanel("help", false);
    NodeTool::scaleSizeHideMySelf(panel);
    if (GameRun* started = run()) started->startGame();
}

namespace {

// Up: shown, and done popping in (a panel running its pop-in or shrink-out is left to it).
bool isUp(const eng::Node* panel) {
    return panel && panel->isVisible() && panel->getNumberOfRunningActions() == 0;
}

}  // namespace

void LayerData::onBackKey() {
    if (leaving_) return;
    // The topmost panel first: the board (over the results, or over the run from nowhere else),
    // the shop, the results, the failure panel, the help panel.
    if (rank_ && rank_->isVisible()) {
        if (isUp(rank_)) setRankShowHide(false);
        return;
    }
    if (shop_ && shop_->isVisible()) {
        if (isUp(shop_)) shop_->setShowHide(false);
        return;
    }
    if (total_) {
        // The results' close button: to the menu; the run is banked already.
        if (isUp(total_)) leaveTo(Leave::ToMenu);
        return;
    }
    if (failShown_) {
        // On to the results, which bank the run; nothing while the failure panel shrinks away.
        eng::Node* failure = getChildByTag(kFailureTag);
        if (!failClosed_ && isUp(failure)) closeFailure(failure);
        return;
    }
    if (eng::Node* help = getChildByTag(kHelpTag); help && !helpClosed_) {
        if (isUp(help)) closeHelp(help);
        return;
    }
    bleakMenuView();
}
