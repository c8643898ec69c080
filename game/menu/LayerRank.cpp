#include "game/menu/LayerRank.h"

#include <cstdio>
#include <string>

#include "engine/scene/Sprite.h"
#include "engine/text/LabelTTF.h"
#include "engine/ui/LayoutReader.h"
#include "game/app/GameAssets.h"
#include "game/app/GameData.h"
#include "game/app/Race.h"
#include "game/course/GlobalsData.h"
#include "game/toolkit/PanelTool.h"

namespace {

constexpr const char* kFile = game_assets::kRankingLayout;
using Tag = game_assets::tags::Ranking;
constexpr int kClose = Tag::kClose, kRace = Tag::kRace;
constexpr int kFirstRow = Tag::kFirstRow, kRows = Tag::kRows;
// Where a row shows its distance (with a title, or alone) and its title, in row coordinates.
constexpr eng::Vec2 kDistanceAt{330, 70}, kDistanceAloneAt{230, 70}, kTitleAt{200, 70};
constexpr float kFontSize = 40;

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
    if (d <= 0) return;
    char image[32];
    std::snprintf(image, sizeof image, game_assets::kRankTitleFormat, getLeve(d));
    // A missing title image is reported by the sprite; the row keeps its number.
    if (auto* title = eng::Sprite::create(image)) {
        title->setPosition(kTitleAt);
        row->addChild(title);
    }
}

void LayerRank::setShowHide(bool show) {
    PanelTool::showHide(this, "rank", show);
}

int LayerRank::getLeve(int distance) {
    int result = 0;
    for (int i = GlobalsData::kLevelCount - 1; i >= 0; --i) {
        const std::int32_t climb = GlobalsData::LEVEL_DIFFICULTY[i][3];
        if (climb < 1)
            result = i;
        else if (std::int64_t{distance} * 96 < std::int64_t{climb} * 960)
            result = i;
    }
    return result;
}
