#include "game/hud/LayerWatch.h"

#include "engine/actions/Action.h"
#include "engine/base/Trace.h"
#include "engine/ui/LabelWidget.h"
#include "engine/ui/Widget.h"
#include "game/app/GameAssets.h"
#include "game/app/KeyRoles.h"
#include "game/app/ReplaySession.h"
#include "game/run/GameRun.h"
#include "game/toolkit/Audio.h"
#include "game/toolkit/NodeTool.h"
#include "game/toolkit/PanelTool.h"

namespace {

namespace tags = game_assets::tags;
// Above the HUD and its panels, and above the run's banners (z 4).
constexpr int kBarZ = 20, kPanelZ = 30;
constexpr float kPressedScale = 0.94f;

// The watch whose controls the session hands live input to: the latest built (a watch played
// again builds its scene while the old one fades away).
LayerWatch* g_current = nullptr;

// The watch's widgets take no touch: the recorded run's touches are dispatched as they were
// recorded, and a button of ours where the run had none would swallow one.
void untouchable(eng::Node* node) {
    PanelTool::untouchable(node);
}

void traceWatch(const char* action) {
    auto& trace = eng::Trace::get();
    if (trace.enabled()) trace.emit("watch", {{"action", action}});
}

eng::ui::Widget* button(eng::Node* panel, int tag, const char* file) {
    auto* widget = dynamic_cast<eng::ui::Widget*>(PanelTool::child(panel, tag, file));
    key_roles::mark(widget, file, tag);
    return widget;
}

}  // namespace

LayerWatch* LayerWatch::create(From from, GameRun* run) {
    auto* layer = new LayerWatch(from, run);
    return eng::finishCreate(layer, layer->init());
}

LayerWatch::~LayerWatch() {
    if (g_current == this) g_current = nullptr;
}

bool LayerWatch::init() {
    if (!LayerBase::init()) return false;
    g_current = this;
    replay::Session::get().setWatchControls([](const eng::Director::Input& in) {
        if (g_current) g_current->onLive(in);
    });
    if (from_ == From::Demo) {
        if (eng::ui::Widget* dim = PanelTool::loadCentred(game_assets::kDemoLayout, this)) {
            untouchable(dim);
            addChild(dim, kBarZ);
            bar_ = dim;
            // The call to play breathes.
            if (eng::Node* call = dim->getChildByTag(tags::Demo::kTapToPlay))
                call->runAction(eng::RepeatForever::create(
                    eng::Sequence::create({eng::FadeTo::create(0.8f, 150), eng::FadeTo::create(0.8f, 255)})));
        }
    } else if (eng::ui::Widget* bar = PanelTool::loadCentred(game_assets::kWatchLayout, this)) {
        untouchable(bar);
        addChild(bar, kBarZ);
        bar_ = bar;
        if (eng::ui::Widget* close = button(bar, tags::Watch::kClose, game_assets::kWatchLayout))
            controls_.push_back({close, Action::Close});
        // The plate names the run by its distance.
        NodeTool::RefreshTextBMFontNum(bar, tags::Watch::kDistance, replay::Session::get().played().distance);
    }
    scheduleUpdate();
    return true;
}

void LayerWatch::update(float dt) {
    if (phase_ != Phase::Playing) return;
    const auto& session = replay::Session::get();
    if (!session.problem().empty()) {
        showStopped(session.problem());
    } else if (endedPanelDue_) {
        sinceEnd_ += dt;
        if (sinceEnd_ + 1e-6 >= kEndedPanelDelay) showEnded();
    }
}

void LayerWatch::runEnded() {
    // The session has said by now whether the run ended as recorded; update() shows which.
    if (phase_ == Phase::Playing && replay::Session::get().ended()) endedPanelDue_ = true;
}

eng::ui::Widget* LayerWatch::openPanel(const char* file) {
    if (from_ == From::Demo) {
        ask(Action::DemoEnd);
        return nullptr;
    }
    eng::ui::Widget* panel = PanelTool::loadCentred(file, this);
    if (!panel) {
        ask(Action::Close);
        return nullptr;
    }
    untouchable(panel);
    addChild(panel, kPanelZ);
    return panel;
}

void LayerWatch::showEnded() {
    if (phase_ != Phase::Playing) return;
    phase_ = Phase::Ended;
    const char* file = game_assets::kReplayEndedLayout;
    eng::ui::Widget* panel = openPanel(file);
    if (!panel) return;
    if (run_) {
        NodeTool::RefreshTextBMFontNum(panel, tags::ReplayEnded::kDistance, run_->getPathHeight());
        NodeTool::RefreshTextBMFontNum(panel, tags::ReplayEnded::kCoins, run_->getCurMoneyNum());
    }
    NodeTool::scaleSize(panel);
    PanelTool::tracePanel("replay ended", true);
    // Only the panel's buttons now: the close button of the bar is under its dim.
    controls_.clear();
    if (eng::ui::Widget* again = button(panel, tags::ReplayEnded::kAgain, file))
        controls_.push_back({again, Action::Again});
    if (eng::ui::Widget* close = button(panel, tags::ReplayEnded::kClose, file))
        controls_.push_back({close, Action::Close});
}

void LayerWatch::showStopped(const std::string& line) {
    phase_ = Phase::Stopped;
    const char* file = game_assets::kReplayStoppedLayout;
    eng::ui::Widget* panel = openPanel(file);
    if (!panel) return;
    const auto [first, second] = splitLine(line);
    if (auto* label = dynamic_cast<eng::ui::LabelWidget*>(panel->getChildByTag(tags::ReplayStopped::kLine)))
        label->setString(first);
    if (auto* label = dynamic_cast<eng::ui::LabelWidget*>(panel->getChildByTag(tags::ReplayStopped::kLine2)))
        label->setString(second);
    NodeTool::scaleSize(panel);
    PanelTool::tracePanel("replay stopped", true);
    controls_.clear();
    if (eng::ui::Widget* close = button(panel, tags::ReplayStopped::kClose, file))
        controls_.push_back({close, Action::Close});
}

std::pair<std::string, std::string> LayerWatch::splitLine(const std::string& line) {
    std::size_t best = std::string::npos;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != ' ') continue;
        const auto off = [&](std::size_t at) {
            return at > line.size() / 2 ? at - line.size() / 2 : line.size() / 2 - at;
        };
        if (best == std::string::npos || off(i) < off(best)) best = i;
    }
    if (best == std::string::npos) return {line, ""};
    return {line.substr(0, best), line.substr(best + 1)};
}

void LayerWatch::onLive(const eng::Director::Input& in) {
    if (phase_ == Phase::Leaving) return;
    using Phase = eng::EventDispatcher::Phase;
    if (from_ == From::Demo) {
        // Anything the player does ends the demo.
        if (!in.touch || in.phase == Phase::Began) ask(Action::DemoEnd);
        return;
    }
    if (!in.touch) {
        // The back key: any key released, as in a run.
        if (!in.pressed) ask(Action::Close);
        return;
    }
    if (in.phase == Phase::Began) {
        if (pressed_) return;  // one finger on a button at a time
        for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
            if (!it->widget->isVisibleInTree() || !it->widget->hitTest(in.location)) continue;
            pressed_ = it->widget;
            pressedId_ = in.id;
            press(pressed_, true);
            Audio::getInstance()->playBtnM();
            return;
        }
        return;
    }
    if (!pressed_ || in.id != pressedId_) return;
    const bool on = pressed_->hitTest(in.location);
    if (in.phase == Phase::Moved) {
        press(pressed_, on);
        return;
    }
    eng::ui::Widget* widget = pressed_;
    press(widget, false);
    pressed_ = nullptr;
    pressedId_ = -1;
    if (in.phase != Phase::Ended || !on) return;
    for (const Control& c : controls_)
        if (c.widget == widget) ask(c.action);
}

void LayerWatch::press(eng::ui::Widget* widget, bool down) {
    widget->setScale(down ? kPressedScale : 1.0f);
}

void LayerWatch::ask(Action action) {
    if (phase_ == Phase::Leaving) return;
    phase_ = Phase::Leaving;
    eng::Scene* running = eng::Director::get().getRunningScene();
    eng::Node* own = getParent();
    if (!running) return;
    // On a timer of the running scene: it runs in the coming frame, also while a recorded pause
    // has the run suspended under its snapshot.
    const From from = from_;
    eng::RefPtr<eng::Scene> scene(dynamic_cast<eng::Scene*>(own));
    running->scheduleOnce([from, action, scene](float) { leave(from, action, scene); }, 0, "watch leave");
}

void LayerWatch::leave(From from, Action action, eng::RefPtr<eng::Scene> own) {
    auto& director = eng::Director::get();
    auto& session = replay::Session::get();
    // A panel of the recorded run (the pause, the back-key panel) may have its snapshot over the
    // run: it goes with the run.
    while (own && director.getRunningScene() != own.get() && director.sceneStackSize() > 1)
        director.popScene();
    GameFlow* flow = GameFlow::get();
    switch (action) {
        case Action::Again: {
            traceWatch("again");
            const replay::Run run = session.played();
            const std::string name = session.name();
            session.watch(run, name);
            if (flow) flow->toWatch(from, kAgainFade);
            return;
        }
        case Action::Close:
            traceWatch("close");
            session.endWatch();
            if (flow) flow->toRanking(kLeaveFade);
            return;
        case Action::DemoEnd:
            traceWatch("demo end");
            session.endWatch();
            Audio::getInstance()->holdEffects(false);
            // Back to the menu the demo was pushed over, as it was.
            if (director.getRunningScene() == own.get()) director.popScene();
            return;
    }
}
