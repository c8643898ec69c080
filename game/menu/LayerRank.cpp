#include "game/menu/LayerRank.h"

#include <cstdio>
#include <string>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/text/LabelTTF.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/TextBMFont.h"
#include "game/app/GameAssets.h"
#include "game/app/GameData.h"
#include "game/app/GameFlow.h"
#include "game/app/Race.h"
#include "game/app/RankReplays.h"
#include "game/app/ReplayFormat.h"
#include "game/app/ReplaySession.h"
#include "game/course/GlobalsData.h"
#include "game/toolkit/Audio.h"
#include "game/toolkit/PanelTool.h"

namespace {

constexpr const char* kFile = game_assets::kRankingLayout;
using Tag = game_assets::tags::Ranking;
constexpr int kClose = Tag::kClose, kRace = Tag::kRace;
constexpr int kFirstRow = Tag::kFirstRow, kRows = Tag::kRows;
// Where a row shows its distance (with a title, or alone) and its title, in row coordinates.
constexpr eng::Vec2 kDistanceAt{330, 70}, kDistanceAloneAt{230, 70}, kTitleAt{200, 70};
constexpr float kFontSize = 40;
// The play sign of a row with a replay, between its rank and its title; the refusal line under
// the rows.
constexpr eng::Vec2 kWatchSignAt{94, 70}, kLineAt{270, 96}, kLineOverRaceAt{270, 157};
// A play sign whose replay was refused.
constexpr eng::Color3B kRefusedSign{110, 110, 110};
constexpr float kLineShown = 4.0f;
// No longer than the shortest fade a recorded run came in by (the menu's play, 0.5 s): the fade
// keeps input from the new scene, the recorded inputs too.
constexpr float kWatchFade = 0.5f;

}  // namespace

LayerRank* LayerRank::create() {
    return eng::createWith<LayerRank>();
}

bool LayerRank::init() {
    if (!LayerBase::init()) return false;
    initData();
    initView();
    scheduleUpdate();
    return true;
}

void LayerRank::initView() {
    root_ = eng::ui::loadLayout(kFile);
    if (!root_) return;  // reported by the reader
    addChild(root_);
    for (int i = 0; i < kRows; ++i) fillRow(i);
    PanelTool::attachButton(root_, kClose, kFile, [this](int) { setShowHide(false); });
    PanelTool::attachButton(root_, kRace, kFile, [this](int) {
        if (onRace_) onRace_();
    });
}

void LayerRank::setOnRace(std::function<void()> onRace) {
    onRace_ = std::move(onRace);
    if (eng::Node* button = root_ ? root_->getChildByTag(kRace) : nullptr)
        button->setVisible(onRace_ && race::best());
}

bool LayerRank::showsRace() const {
    eng::Node* button = root_ ? root_->getChildByTag(kRace) : nullptr;
    return button && button->isVisible();
}

void LayerRank::fillRow(int index) {
    eng::Node* row = PanelTool::child(root_, kFirstRow + index, kFile);
    if (!row) return;
    const int d = GameData::getInstance()->getLengthRank(index);
    if (auto* label = eng::LabelTTF::create(std::to_string(d), "Arial", kFontSize)) {
        label->setColor({0, 0, 0});
        label->setPosition(d > 0 ? kDistanceAt : kDistanceAloneAt);
        row->addChild(label);
    }
    if (!rank_replays::get(index).empty()) {
        if (auto* sign = eng::ui::Button::create(game_assets::kWatchSign, game_assets::kWatchSignPressed)) {
            sign->setPosition(kWatchSignAt);
            sign->setName("watch");
            sign->addTouchEventListener([this, index, sign](eng::Ref*, eng::ui::TouchEventType type) {
                if (type == eng::ui::TouchEventType::Began) {
                    Audio::getInstance()->playBtnM();
                } else if (type == eng::ui::TouchEventType::Ended) {
                    watch(index);
                    // A replay that would not play stays greyed out, as it will not play now.
                    if (!watching_) {
                        sign->setColor(kRefusedSign);
                        sign->setEnabled(false);
                    }
                }
            });
            row->addChild(sign, 1);
        }
    }
    if (d <= 0) return;
    char image[32];
    std::snprintf(image, sizeof image, game_assets::kRankTitleFormat, getLeve(d));
    // A missing title image is reported by the sprite; the row keeps its number.
    if (auto* title = eng::Sprite::create(image)) {
        title->setPosition(kTitleAt);
        row->addChild(title);
    }
}

void LayerRank::watch(int index) {
    if (watching_) return;
    const std::string name = "ranked run " + std::to_string(index + 1);
    std::string error;
    auto file = replay::decode(rank_replays::get(index), error);
    if (file && file->runs.empty()) error = "the replay holds no run";
    if (!file || file->runs.empty()) {
        eng::log::problem(name, error);
        say(error);
        return;
    }
    watching_ = true;
    // From here on live input goes to the watch alone; the scene changes on the next frame.
    replay::Session::get().watch(file->runs.front(), name);
    scheduleOnce(
        [](float) {
            if (GameFlow* flow = GameFlow::get()) flow->toWatch(GameFlow::Watch::Board, kWatchFade);
        },
        0, "watch");
}

void LayerRank::say(const std::string& line) {
    if (!root_) return;
    Audio::getInstance()->playEffect(game_assets::Sound::kRefusal);
    if (!line_) {
        line_ = eng::ui::TextBMFont::create(line, game_assets::kSmallFont);
        if (!line_) return;
        line_->setName("replay line");
        root_->addChild(line_, 5);
    }
    // Under the rows: in the race button's place, or above it while it shows.
    line_->setPosition(showsRace() ? kLineOverRaceAt : kLineAt);
    line_->setString(line);
    line_->stopAllActions();
    line_->setVisible(true);
    line_->setOpacity(255);
    line_->runAction(eng::Sequence::create(
        {eng::DelayTime::create(kLineShown), eng::FadeOut::create(0.4f), eng::Hide::create()}));
}

std::string LayerRank::shownLine() const {
    if (!line_ || !line_->isVisible()) return {};
    return line_->getString();
}

void LayerRank::setShowHide(bool show) {
    PanelTool::showHide(this, "rank", show);
}

int LayerRank::getLeve(int distance) {
    int result = 0;
    // Walks from the last stage down and overwrites the result on each match, so the lowest
    // matching stage wins. If no stage matches, the result stays 0.
    for (int i = GlobalsData::kLevelCount - 1; i >= 0; --i) {
        const std::int32_t climb = GlobalsData::LEVEL_DIFFICULTY[i][3];
        // A climb below 1 marks a stage without an end, which matches any distance. Otherwise the
        // test amounts to distance < climb * 10: for a climb of 50, 499 still matches and 500 does
        // not. The 64-bit products keep large distances from overflowing, which 32 bits would do
        // above 22369621 * 96.
        if (climb < 1)
            result = i;
        else if (std::int64_t{distance} * 96 < std::int64_t{climb} * 960)
            result = i;
    }
    return result;
}
