#include "engine/director/Director.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "game/app/GameData.h"
#include "game/app/GameScene.h"
#include "game/menu/LayerShop.h"
#include "game/menu/MenuScene.h"
#include "tests/game/menu/MenuFixture.h"

namespace {

class LayerShopTest : public test::MenuFixture {
protected:
    LayerShop* open() {
        auto* shop = LayerShop::create();
        EXPECT_NE(shop, nullptr);
        scene()->addChild(shop, 10);
        // The labels are filled here, and showing the shop later does not do it again, so coins
        // must be set before open() if a test expects to read them.
        shop->refreshData();
        return shop;
    }
    std::string label(LayerShop* shop, int tag) { return text(find(shop, tag)); }
    // Reads the trace anew on each call, so the list covers purchases since the last
    // trace.clear().
    std::vector<eng::Trace::Json> purchases() const { return events("purchase"); }
};

TEST_F(LayerShopTest, PurchasesSpendThreeHundredAndAddOne) {
    struct Case {
        int coins;
        int taps;
        int bought;
    };
    // A purchase needs 300 coins; the balance never goes below 0.
    for (Case c : {Case{299, 1, 0}, Case{300, 1, 1}, Case{900, 4, 3}, Case{1000, 4, 3}, Case{0, 2, 0}}) {
        SCOPED_TRACE(c.coins);
        setCoins(c.coins);
        eng::KeyValueStore::get().setInteger("propnum0", 3);
        GameData::getInstance()->readPropNum();
        trace.clear();
        LayerShop* shop = open();
        for (int i = 0; i < c.taps; ++i) tap(find(shop, 437));
        const int left = c.coins - 300 * c.bought;
        EXPECT_EQ(GameData::getInstance()->getMoneyNum(), left);
        EXPECT_EQ(GameData::getInstance()->getPropNum(0), 3 + c.bought);
        EXPECT_EQ(GameData::getInstance()->getPropNum(1), 3);
        // The save holds the same, and the shop's own labels show it at once.
        EXPECT_EQ(eng::KeyValueStore::get().getInteger("z_moneynum", -1), left);
        EXPECT_EQ(eng::KeyValueStore::get().getInteger("propnum0", -1), 3 + c.bought);
        EXPECT_EQ(label(shop, 68), std::to_string(left));
        EXPECT_EQ(label(shop, 442), std::to_string(3 + c.bought));
        // Each refused tap says so; the buy buttons look unaffordable once the balance is short.
        int refusals = 0;
        for (const auto& e : events("sound")) refusals += e["file"] == "music/refuse.mp3";
        EXPECT_EQ(refusals, c.taps - c.bought);
        for (int buy : {437, 421})
            EXPECT_EQ(dynamic_cast<eng::ui::Button*>(find(shop, buy))->isBright(), left >= 300) << buy;
        ASSERT_EQ(purchases().size(), static_cast<std::size_t>(c.bought));
        for (int i = 0; i < c.bought; ++i) {
            EXPECT_EQ(purchases()[i]["item"], 0);
            EXPECT_EQ(purchases()[i]["coins"], c.coins - 300 * (i + 1));
            EXPECT_EQ(purchases()[i]["stock"], 4 + i);
        }
        shop->removeFromParent();
    }
}

TEST_F(LayerShopTest, ARefusedPurchaseShakesItsCardBackToItsPlace) {
    setCoins(299);
    LayerShop* shop = open();
    eng::Node* card = find(shop, 430);
    const eng::Vec2 rest = card->getPosition();
    tap(find(shop, 437));
    tap(find(shop, 437));  // a second tap while it shakes does not shake it further off
    frames(3);
    EXPECT_NE(card->getPosition(), rest);
    frames(20);
    EXPECT_NEAR(card->getPositionX(), rest.x, 1e-3);
    EXPECT_EQ(card->getPositionY(), rest.y);
    EXPECT_EQ(find(shop, 412)->getNumberOfRunningActions(), 0u);  // the other card keeps still
    EXPECT_EQ(GameData::getInstance()->getMoneyNum(), 299);
}

TEST_F(LayerShopTest, EachBuyButtonBuysItsOwnItem) {
    setCoins(600);
    LayerShop* shop = open();
    // A fresh record starts both stocks at 3.
    EXPECT_EQ(label(shop, 441), "3");
    EXPECT_EQ(label(shop, 442), "3");
    // Tags and items run in opposite order: button 421 and label 441 belong to item 1, button 437
    // and label 442 to item 0.
    tap(find(shop, 421));
    EXPECT_EQ(GameData::getInstance()->getPropNum(1), 4);
    EXPECT_EQ(GameData::getInstance()->getPropNum(0), 3);
    EXPECT_EQ(label(shop, 441), "4");
    // The two info buttons only click.
    trace.clear();
    tap(find(shop, 438));
    tap(find(shop, 439));
    EXPECT_EQ(GameData::getInstance()->getMoneyNum(), 300);
    EXPECT_EQ(events("sound").size(), 2u);
    EXPECT_TRUE(purchases().empty());
}

TEST_F(LayerShopTest, ShowingDoesNotRefresh) {
    setCoins(300);
    LayerShop* shop = open();
    setCoins(1200);  // banked elsewhere after the shop was filled
    shop->setVisible(false);
    shop->setShowHide(true);
    frames(30);
    EXPECT_TRUE(shop->isVisible());
    EXPECT_FLOAT_EQ(shop->getScale(), 1.0f);
    // GameData already holds 1200, but the label keeps the old balance until refreshData is
    // called, so whoever shows the shop has to refresh it.
    EXPECT_EQ(label(shop, 68), "300");
    shop->refreshData();
    EXPECT_EQ(label(shop, 68), "1200");
}

TEST_F(LayerShopTest, CloseHidesAfterTheShrink) {
    LayerShop* shop = open();
    tap(find(shop, 69));
    EXPECT_TRUE(shop->isVisible());
    frames(13);
    EXPECT_FALSE(shop->isVisible());
    auto panels = events("panel");
    // open() leaves no panel event, so the single one comes from closing.
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0]["name"], "shop");
    EXPECT_EQ(panels[0]["show"], false);
    // The button's touch, seen before its action.
    auto buttons = events("button");
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]["tag"], 69);
    EXPECT_EQ(buttons[0]["phase"], "began");
    EXPECT_EQ(buttons[1]["phase"], "ended");
    // Hidden, the shop takes no touches: its buttons do nothing.
    setCoins(300);
    // With 300 coins the purchase could be paid for, so an unchanged balance means the tap had no
    // effect, not that money was short.
    tap(find(shop, 437));
    EXPECT_EQ(GameData::getInstance()->getMoneyNum(), 300);
}

TEST_F(LayerShopTest, StartButtonStartsARunOnTheNextTick) {
    LayerShop* shop = open();
    shop->setOnStart(&MenuScene::playGame);  // as the menu scene wires it
    eng::Scene* before = scene();
    tap(find(shop, 72));
    EXPECT_EQ(scene(), before);  // never inside the touch handler
    frames(1);
    frames(40);  // the 0.5 s fade
    EXPECT_NE(dynamic_cast<GameScene*>(scene()), nullptr);
}

TEST_F(LayerShopTest, TheInRunShopHidesItsStartButton) {
    LayerShop* shop = open();
    // The frame reaches down round the start button only while the button is there.
    eng::Node* bar = find(shop, 72)->getParent();
    eng::Node* tall = bar->getChildByName("frame with start");
    eng::Node* frame = bar->getChildByName("frame");
    ASSERT_TRUE(tall && frame);
    EXPECT_TRUE(tall->isVisible());
    EXPECT_FALSE(frame->isVisible());
    shop->setStartSL(false);
    EXPECT_FALSE(find(shop, 72)->isVisible());
    EXPECT_FALSE(tall->isVisible());
    EXPECT_TRUE(frame->isVisible());
    eng::Scene* before = scene();
    tap(find(shop, 72));
    frames(40);
    EXPECT_EQ(scene(), before);
    shop->setStartSL(true);
    EXPECT_TRUE(find(shop, 72)->isVisible());
    EXPECT_TRUE(tall->isVisible());
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(LayerShopTest, MissingNodesAreNamedAndSkipped) {
    // A shop file without its item panel: one line naming the file and the tag, and the top bar
    // still works.
    assets.write("publish/shopScene.json", R"({"version": 1, "root": {"name": "shop", "children": [
        {"tag": 10005, "components": [{"type": "Layout", "file": "publish/Ui_shop_top.json"}]}]}})");
    setCoins(600);
    LayerShop* shop = open();
    ASSERT_NE(shop, nullptr);
    // The whole list is compared, so the missing panel must give one message and not another for
    // each node that would have been inside it.
    EXPECT_EQ(problems, (std::vector<std::string>{"publish/shopScene.json: no node with tag 10007"}));
    EXPECT_EQ(label(shop, 68), "600");
    // buy is called directly instead of through a button; without the item panel it still takes
    // 600 down to 300 and updates the coin label.
    EXPECT_TRUE(shop->buy(1));
    EXPECT_EQ(label(shop, 68), "300");
}

}  // namespace
