#include "game/hud/RunPanels.h"

#include "engine/scene/Node.h"
#include "engine/ui/Widget.h"
#include "game/app/GameAssets.h"
#include "game/app/GameData.h"
#include "game/app/Race.h"
#include "game/hud/LayerTotal.h"
#include "game/toolkit/NodeTool.h"
#include "game/toolkit/PanelTool.h"

namespace {

constexpr int kFailureClose = game_assets::tags::Failure::kClose;
constexpr int kHelpClose = game_assets::tags::Help::kClose;
// The panels' z-orders.
constexpr int kHelpZ = 10, kFailureZ = 0, kResultsZ = 8;

}  // namespace

void RunPanels::start() {
    // A phase is only left for a later one: a run that failed before its start stays failed.
    if (phase_ == Phase::Help) phase_ = Phase::Running;
    if (links_.startRun) links_.startRun();
}

void RunPanels::showHelp() {
    GameData* data = GameData::getInstance();
    if (data->getIsFirst()) {
        start();
        return;
    }
    // Written when shown: leaving with the panel open does not show it again.
    data->saveIsFirst(true);
    eng::ui::Widget* panel = PanelTool::loadCentred(game_assets::kHelpLayout, links_.hud);
    if (!panel) {
        start();
        return;
    }
    links_.hud->addChild(panel, kHelpZ, kHelpTag);
    NodeTool::scaleSize(panel);
    // Closed, it lets the run's touches through while it shrinks away.
    PanelTool::blockTouchesUnder(panel, [this] { return shown() == Phase::Help; });
    PanelTool::tracePanel("help", true);
    PanelTool::attachButton(panel, kHelpClose, game_assets::kHelpLayout,
                            [this, panel](int) { closeHelp(panel); });
}

void RunPanels::closeHelp(eng::Node* panel) {
    if (phase_ != Phase::Help) return;
    PanelTool::tracePanel("help", false);
    NodeTool::scaleSizeHideMySelf(panel);
    start();
}

void RunPanels::failView() {
    if (phase_ != Phase::Help && phase_ != Phase::Running) return;
    if (links_.hud->getChildByTag(kFailureTag)) return;
    phase_ = Phase::Failed;
    eng::ui::Widget* panel = PanelTool::loadCentred(game_assets::kFailureLayout, links_.hud);
    if (!panel) {
        // Without its panel the run still reaches the results.
        totalView();
        return;
    }
    links_.hud->addChild(panel, kFailureZ, kFailureTag);
    NodeTool::scaleSize(panel);
    PanelTool::blockTouchesUnder(panel, [this] { return shown() == Phase::Failed; });
    PanelTool::tracePanel("failure", true);
    PanelTool::attachButton(panel, kFailureClose, game_assets::kFailureLayout,
                            [this, panel](int) { closeFailure(panel); });
}

void RunPanels::closeFailure(eng::Node* panel) {
    if (phase_ != Phase::Failed) return;
    PanelTool::tracePanel("failure", false);
    // The results take over the failure panel's dim as it shrinks away: one dim under both.
    NodeTool::scaleSizeRemoveMySelf(panel);
    totalView();
}

void RunPanels::raceBest() {
    if (phase_ == Phase::Leaving || !race::armNext()) return;
    leaveTo(Leave::Again);
}

void RunPanels::totalView() {
    if (total_ || phase_ == Phase::Leaving) return;
    phase_ = Phase::Results;
    LayerTotal::RunLinks links;
    links.coins = links_.coins;
    links.distance = links_.distance;
    links.toMenu = [this] { leaveTo(Leave::ToMenu); };
    links.again = [this] { leaveTo(Leave::Again); };
    links.showRank = links_.showRank;
    links.race = [this] { raceBest(); };
    total_ = LayerTotal::create(std::move(links));
    if (!total_) return;
    links_.hud->addChild(total_, kResultsZ);
    NodeTool::scaleSize(total_);
    PanelTool::blockTouchesUnder(total_);
    PanelTool::tracePanel("results", true);
}

namespace {

// Up: shown, and done popping in (a panel running its pop-in or shrink-out is left to it).
bool isUp(const eng::Node* panel) {
    return panel && panel->isVisible() && panel->getNumberOfRunningActions() == 0;
}

}  // namespace

bool RunPanels::backKey() {
    switch (phase_) {
        case Phase::Running:
            return false;
        case Phase::Help:
            // Without a help panel the run is about to start: nothing to close.
            if (eng::Node* help = links_.hud->getChildByTag(kHelpTag); isUp(help)) closeHelp(help);
            return true;
        case Phase::Failed:
            // On to the results, which bank the run.
            if (eng::Node* failure = links_.hud->getChildByTag(kFailureTag); isUp(failure))
                closeFailure(failure);
            return true;
        case Phase::Results:
            // The results' close button: to the menu; the run is banked already.
            if (isUp(total_)) leaveTo(Leave::ToMenu);
            return true;
        case Phase::Leaving:
            return true;
    }
    return true;
}

bool RunPanels::isPanelUp(const eng::Node* panel) {
    return isUp(panel);
}

void RunPanels::leaveTo(Leave to) {
    if (phase_ == Phase::Leaving || !onLeave_) return;
    left_ = phase_;
    phase_ = Phase::Leaving;
    links_.hud->scheduleOnce([onLeave = onLeave_, to](float) { onLeave(to); }, 0, "leave");
}
