/*
 * Builds the shop from its scene file and sells two skill items for coins. Taps arrive in
 * onButton, which closes the panel, schedules the start or calls buy. A purchase changes the
 * player record first, then the counters are redrawn from it and the owner is told; too few coins
 * end in refuse instead. The layer keeps no balance of its own, so refreshData must run whenever
 * the record changes elsewhere.
 */
#include "game/menu/LayerShop.h"

#include "engine/actions/Action.h"
#include "engine/base/Trace.h"
#include "engine/ui/Button.h"
#include "engine/ui/SceneReader.h"
#include "engine/ui/Widget.h"
#include "game/app/GameAssets.h"
#include "game/app/GameData.h"
#include "game/toolkit/Audio.h"
#include "game/toolkit/NodeTool.h"
#include "game/toolkit/PanelTool.h"

namespace {

using Tag = game_assets::tags::Shop;
constexpr const char* kFile = game_assets::kShopScene;
constexpr int kTopBar = Tag::kTopBar, kItemPanel = Tag::kItemPanel;
constexpr int kClose = Tag::kClose, kStart = Tag::kStart, kCoins = Tag::kCoins;
constexpr int kItem1Box = Tag::kItem1Box, kBuyItem1 = Tag::kBuyItem1;
constexpr int kItem0Box = Tag::kItem0Box, kBuyItem0 = Tag::kBuyItem0;
constexpr int kInfo0 = Tag::kInfo0, kInfo1 = Tag::kInfo1;
constexpr int kStock1 = Tag::kStock1, kStock0 = Tag::kStock0;
// The item cards with their buy buttons, by skill item.
constexpr int kBoxOf[] = {kItem0Box, kItem1Box}, kBuyOf[] = {kBuyItem0, kBuyItem1};
// The refusal shake of a card: 4 points either way, 0.24 s in all, back where it was.
constexpr int kShakeTag = 4301;
// Points to either side of the card's resting place.
constexpr float kShake = 4;
// White leaves the price and its coin in their own colours; the grey darkens both.
const eng::Color3B kPriceColor{255, 255, 255}, kPriceShortColor{150, 146, 140};

}  // namespace

LayerShop* LayerShop::create() {
    return eng::createWith<LayerShop>();
}

bool LayerShop::init() {
    if (!LayerBase::init()) return false;
    initData();
    initView();
    scheduleUpdate();
    return true;
}

// If the scene file fails to load, root_, topBar_ and itemPanel_ stay null and init still
// succeeds, which is why the other methods test them before use.
void LayerShop::initView() {
    root_ = eng::ui::loadSceneFile(kFile);
    if (!root_) return;  // reported by the reader
    addChild(root_);
    eng::Node* top = PanelTool::child(root_, kTopBar, kFile);
    eng::Node* items = PanelTool::child(root_, kItemPanel, kFile);
    if (top) top->setVisible(true);
    if (items) items->setVisible(true);
    // Buttons and counters are looked up under the layout roots inside the two nodes, not under
    // the nodes themselves.
    topBar_ = PanelTool::layoutRoot(top, kFile);
    itemPanel_ = PanelTool::layoutRoot(items, kFile);
    auto handler = [this](int tag) { onButton(tag); };
    if (topBar_) {
        PanelTool::attachButton(topBar_, kClose, kFile, handler);
        PanelTool::attachButton(topBar_, kStart, kFile, handler);
    }
    if (itemPanel_) {
        PanelTool::attachButton(itemPanel_, kInfo0, kFile, handler);
        PanelTool::attachButton(itemPanel_, kInfo1, kFile, handler);
        // The buy buttons sit inside their item's card, so the card is found first; the info
        // buttons hang directly from the panel.
        PanelTool::attachButton(PanelTool::child(itemPanel_, kItem1Box, kFile), kBuyItem1, kFile, handler);
        PanelTool::attachButton(PanelTool::child(itemPanel_, kItem0Box, kFile), kBuyItem0, kFile, handler);
    }
}

// Reads everything afresh from the player record, so it can be called at any time and as often as
// needed. It does not run from initView: until the first call the counters show what the scene
// file holds.
void LayerShop::refreshData() {
    if (!root_) return;
    GameData* data = GameData::getInstance();
    if (topBar_) NodeTool::RefreshTextBMFontNum(topBar_, kCoins, data->getMoneyNum());
    if (itemPanel_) {
        NodeTool::RefreshTextBMFontNum(itemPanel_, kStock1, data->getPropNum(1));
        NodeTool::RefreshTextBMFontNum(itemPanel_, kStock0, data->getPropNum(0));
        // A balance equal to the price is enough, the same test as in buy.
        const bool affordable = data->getMoneyNum() >= kPrice;
        for (int item : {0, 1}) {
            eng::Node* box = itemPanel_->getChildByTag(kBoxOf[item]);
            auto* button = box ? dynamic_cast<eng::ui::Button*>(box->getChildByTag(kBuyOf[item])) : nullptr;
            if (!button) continue;
            // Only the look changes here. The button is not disabled by this code, so a tap
            // without enough coins can still reach buy and get its refusal.
            button->setBright(affordable);
            // The price and its coin.
            for (eng::Node* part : button->getChildren())
                part->setColor(affordable ? kPriceColor : kPriceShortColor);
        }
    }
}

// The item must be 0 or 1, as it indexes the card table. The sound plays on every refusal, even
// when the card is missing or already shaking.
void LayerShop::refuse(int item) {
    Audio::getInstance()->playEffect(game_assets::Sound::kRefusal);
    eng::Node* box = itemPanel_ ? itemPanel_->getChildByTag(kBoxOf[item]) : nullptr;
    // A shake already under way goes on; a second one would leave the card off its place.
    if (!box || box->getActionByTag(kShakeTag)) return;
    // The moves are relative and must add up to zero: 4 - 8 + 8 - 4 = 0. Change one and another
    // has to make up for it, or the card creeps sideways with each refusal.
    auto* shake = eng::Sequence::create(
        {eng::MoveBy::create(0.04f, {kShake, 0}), eng::MoveBy::create(0.08f, {-2 * kShake, 0}),
         eng::MoveBy::create(0.08f, {2 * kShake, 0}), eng::MoveBy::create(0.04f, {-kShake, 0})});
    // The tag is what the check above finds while the shake runs; without it, quick taps would
    // stack shakes.
    shake->setTag(kShakeTag);
    box->runAction(shake);
}

void LayerShop::setShowHide(bool show) {
    PanelTool::showHide(this, "shop", show);
}

// Lets the owner offer the shop with or without its start button.
void LayerShop::setStartSL(bool show) {
    if (!topBar_) return;
    if (eng::Node* start = topBar_->getChildByTag(kStart)) start->setVisible(show);
    // The panel's frame reaches down round the start button only while it is there.
    if (eng::Node* tall = topBar_->getChildByName("frame with start")) tall->setVisible(show);
    // The two frames are alternatives, so this one takes the opposite visibility.
    if (eng::Node* frame = topBar_->getChildByName("frame")) frame->setVisible(!show);
}

// Returns true only when the purchase went through. On a refusal the record, the counters and the
// callback are left untouched.
bool LayerShop::buy(int item) {
    GameData* data = GameData::getInstance();
    if (data->getMoneyNum() < kPrice) {
        refuse(item);
        return false;
    }
    // Coins and stock land in the save together or not at all.
    data->buyProp(item, kPrice);
    // Comes after buyProp so that the counters show the new numbers and the buy buttons dim at
    // once if the rest no longer covers the price. With a price of 100 and 150 coins, the first
    // purchase leaves 50 and both dim.
    refreshData();
    // By now the record is up to date, so the callback can read the new balance from it.
    if (onPurchase_) onPurchase_();
    auto& trace = eng::Trace::get();
    // The traced coins and stock are those left after the purchase.
    if (trace.enabled())
        trace.emit("purchase",
                   {{"item", item}, {"coins", data->getMoneyNum()}, {"stock", data->getPropNum(item)}});
    return true;
}

// One handler serves both layout roots, so the tags of their buttons must differ.
void LayerShop::onButton(int tag) {
    switch (tag) {
        case kClose:
            setShowHide(false);
            break;
        case kStart:
            // Never change scenes inside a touch handler: on the next tick.
            if (start_) scheduleOnce(start_, 0, "playGame");
            break;
        case kBuyItem1:
            buy(1);
            break;
        case kBuyItem0:
            buy(0);
            break;
        default:  // the two info buttons only click
            break;
    }
}
