// The in-run interface on the game's own assets: the time bars' slots and slides, the shop's hold,
// touches owned by buttons and modal panels, the suspending panels and their guards, the results
// screen's banking and count, the backdrop's scroll and tint, and the pause picture.
#include <SDL.h>

#include "engine/base/Clock.h"
#include "engine/director/Director.h"
#include "engine/files/FileSystem.h"
#include "engine/input/Event.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/store/KeyValueStore.h"
#include "engine/text/Label.h"
#include "engine/ui/LabelWidget.h"
#include "game/app/AppDelegate.h"
#include "game/app/GameData.h"
#include "game/app/GameScene.h"
#include "game/hud/LayerBg.h"
#include "game/hud/LayerData.h"
#include "game/hud/LayerTotal.h"
#include "game/hud/ObjPropTimeBar.h"
#include "game/menu/LayerRank.h"
#include "game/menu/LayerShop.h"
#include "game/objects/ObjHero.h"
#include "game/objects/ObjIds.h"
#include "game/run/GameRun.h"
#include "tests/support/Canvas.h"

namespace {

using Phase = eng::EventDispatcher::Phase;

// A game scene over the game's assets with a fresh save; the help already seen unless a test says.
// The clock is virtual, so the course's random chunks are the same at every run.
class HudTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        AppDelegate::installSceneFlow();
        eng::sys::setVirtualClock(1'700'000'000);
        eng::FileSystem::get().setRoots({test::sourceDir() / "assets"});
        ASSERT_TRUE(eng::KeyValueStore::get().open((save / "save.db").string()));
        GameData* data = GameData::getInstance();
        data->reload();
        data->saveIsFirst(true);
        build();
    }
    void TearDown() override {
        eng::Director::reset();
        eng::KeyValueStore::get().close();
        eng::sys::setVirtualClock(std::nullopt);
        EngineTest::TearDown();
    }
    void build() {
        game = GameScene::createScene();
        ASSERT_NE(game, nullptr);
        eng::Director::get().replaceScene(game);
        hud = game->getDataLayer();
        run = game->getGameLayer();
        hero = run->getHero();
        trace.clear();
    }
    // The visible node with `tag` in the running scene (the button a player sees), or null.
    static eng::Node* visibleWithTag(eng::Node* root, int tag) {
        if (!root || !root->isVisible()) return nullptr;
        if (root->getTag() == tag) return root;
        for (eng::Node* c : root->getChildren())
            if (eng::Node* n = visibleWithTag(c, tag)) return n;
        return nullptr;
    }
    // Taps the middle of the visible button with `tag`, as a player does.
    static void tapButton(int tag) {
        eng::Node* button = visibleWithTag(eng::Director::get().getRunningScene(), tag);
        ASSERT_NE(button, nullptr) << "no visible node with tag " << tag;
        const eng::Size& s = button->getContentSize();
        tap(button->convertToWorldSpace({s.width / 2, s.height / 2}));
    }
    static void tap(eng::Vec2 at) {
        eng::Director::get().handleTouch(Phase::Began, 0, at);
        eng::Director::get().handleTouch(Phase::Ended, 0, at);
    }
    static std::string text(eng::Node* root, int tag) {
        eng::Node* n = root ? root->getChildByTag(tag) : nullptr;
        if (auto* w = dynamic_cast<eng::ui::LabelWidget*>(n)) return w->getString();
        if (auto* l = dynamic_cast<eng::Label*>(n)) return l->getString();
        return "?";
    }
    LayerTotal* results() const {
        for (eng::Node* c : hud->getChildren())
            if (auto* t = dynamic_cast<LayerTotal*>(c)) return t;
        return nullptr;
    }

    test::TempDir save;
    GameScene* game = nullptr;
    LayerData* hud = nullptr;
    GameRun* run = nullptr;
    ObjHero* hero = nullptr;
};

namespace tags = game_assets::tags;
using Hud = tags::Hud;
// A spot no button covers, in design points.
const eng::Vec2 kEmpty{270, 480};

TEST_F(HudTest, BarsSlideToTheirSlotsAndCloseUpWhenOneLeaves) {
    frames(20);  // the run has started
    run->setPropTime(4);
    ASSERT_EQ(hud->getBars().size(), 1u);
    ObjPropTimeBar* fire = hud->getBars().at(0);
    const eng::RefPtr<ObjPropTimeBar> holdFire(fire);  // it is freed when it leaves the HUD
    const float w = fire->getContentSize().width, h = fire->getContentSize().height;
    EXPECT_EQ(fire->getPosition(), eng::Vec2(-w, 960 - 70));
    EXPECT_EQ(fire->getLocalZOrder(), 1);
    frames(12);
    EXPECT_EQ(fire->getPosition(), eng::Vec2(w / 2 + 20, 960 - 70));
    EXPECT_EQ(fire->getState(), ObjPropTimeBar::State::kCommon);

    run->setPropTime(5);
    ObjPropTimeBar* shield = hud->getBars().at(1);
    EXPECT_EQ(shield->getPosId(), 1);
    EXPECT_EQ(shield->getPositionY(), 960 - (h + 70));
    // A restart while the bar counts adds none; its fill is full again at the next frame.
    frames(30);
    EXPECT_LT(fire->getFill()->getPercentage(), 100);
    run->setPropTime(4);
    EXPECT_EQ(hud->getBars().size(), 2u);
    frames(1);
    EXPECT_NEAR(fire->getFill()->getPercentage(), 100, 0.2);

    // The run clears the fire skill: the bar leaves at once, and when it is gone the shield's moves up.
    run->setPropTimeZero(4);
    frames(1);
    EXPECT_FALSE(fire->getIsExist());
    EXPECT_EQ(fire->getState(), ObjPropTimeBar::State::kOut);
    // Started again while its old bar slides out: a new bar in the next free slot.
    run->setPropTime(4);
    ASSERT_EQ(hud->getBars().size(), 3u);
    ObjPropTimeBar* again = hud->getBars().at(2);
    EXPECT_EQ(again->getPosId(), 2);
    frames(12);
    EXPECT_EQ(fire->getParent(), nullptr);
    ASSERT_EQ(hud->getBars().size(), 2u);
    EXPECT_EQ(hud->getBars().at(0), shield);
    EXPECT_EQ(shield->getPosId(), 0);
    EXPECT_EQ(again->getPosId(), 1);
    frames(12);
    EXPECT_EQ(shield->getPosition(), eng::Vec2(w / 2 + 20, 960 - 70));
    EXPECT_EQ(again->getPosition(), eng::Vec2(w / 2 + 20, 960 - (h + 70)));
}

TEST_F(HudTest, TheShopHoldsTheRunExactlyWhileItShows) {
    frames(40);
    LayerShop* shop = hud->getShopLayer();
    ASSERT_NE(shop, nullptr);
    run->setPropTime(1);
    tapButton(Hud::kShop);
    EXPECT_TRUE(GameRun::isPause);
    EXPECT_TRUE(shop->isVisible());
    const std::string distance = text(hud->getLayoutRoot(), LayerData::Tag::kDistance);
    const float prop = run->getPropTime(1), y = hero->getPositionY();
    const float fill = hud->getBars().at(0)->getFill()->getPercentage();
    frames(30);
    // A touch the shop's buttons leave does not reach the hero under it.
    tap(kEmpty);
    frames(30);
    EXPECT_EQ(text(hud->getLayoutRoot(), LayerData::Tag::kDistance), distance);
    EXPECT_EQ(run->getPropTime(1), prop);
    EXPECT_EQ(hero->getPositionY(), y);
    EXPECT_EQ(hero->getState(), HeroState::kLeft);
    EXPECT_EQ(hud->getBars().at(0)->getFill()->getPercentage(), fill);
    shop->setShowHide(false);
    frames(13);  // the shrink-out ends; the next frame lets the run go
    EXPECT_FALSE(shop->isVisible());
    EXPECT_FALSE(GameRun::isPause);
    frames(2);
    EXPECT_LT(run->getPropTime(1), prop);
}

TEST_F(HudTest, AButtonOwnsItsTouchAndEveryOtherTouchStillReachesTheRun) {
    frames(40);
    tapButton(Hud::kFire);
    EXPECT_TRUE(run->judgePropSkillTime(4));
    tapButton(Hud::kShield);
    EXPECT_TRUE(run->judgePropSkillTime(5));
    EXPECT_EQ(hero->getState(), HeroState::kLeft);         // the buttons' touches jumped nothing
    EXPECT_EQ(GameData::getInstance()->getPropNum(0), 3);  // casting spends no stock
    tap(kEmpty);
    EXPECT_EQ(hero->getState(), HeroState::kToRight);

    // Over the failure panel, the HUD's buttons under it do nothing.
    hero->stopAllActions();
    hero->setState(HeroState::kDie);
    hud->failView();
    run->setPropTimeZero(4);
    tapButton(Hud::kPause);
    tapButton(Hud::kFire);
    EXPECT_EQ(eng::Director::get().sceneStackSize(), 1u);
    EXPECT_FALSE(run->judgePropSkillTime(4));
    EXPECT_EQ(events("panel").size(), 1u);
}

TEST_F(HudTest, SuspendingPanelsPushOneSnapshotAndLeaveBankingNothing) {
    frames(40);
    eng::Director& d = eng::Director::get();
    d.handleKey(false, eng::KeyCode::Back);
    ASSERT_EQ(d.sceneStackSize(), 2u);
    // Keys and the pause button go to the snapshot scene now: no second one.
    d.handleKey(false, eng::KeyCode::Back);
    hud->stopView();
    EXPECT_EQ(d.sceneStackSize(), 2u);
    frames(20);
    tapButton(tags::BackKey::kContinue);
    EXPECT_EQ(d.sceneStackSize(), 1u);
    EXPECT_EQ(d.getRunningScene(), game);

    run->setCurMoneyNum(40);
    tapButton(Hud::kPause);
    ASSERT_EQ(d.sceneStackSize(), 2u);
    frames(20);
    tapButton(tags::Pause::kMenu);
    EXPECT_EQ(d.sceneStackSize(), 1u);
    EXPECT_TRUE(hud->isLeaving());
    // Once the switch is on its way, no panel opens.
    d.handleKey(false, eng::KeyCode::Back);
    EXPECT_EQ(d.sceneStackSize(), 1u);
    frames(1);
    EXPECT_TRUE(d.isInTransition());
    EXPECT_EQ(d.getRunningScene()->gameClassName(), "MenuScene");
    EXPECT_TRUE(events("store").empty());
    EXPECT_EQ(GameData::getInstance()->getMoneyNum(), 0);
    std::vector<std::string> how;
    for (const auto& e : events("scene")) how.push_back(e["how"]);
    EXPECT_EQ(how, (std::vector<std::string>{"push", "pop", "push", "pop", "replace"}));
}

TEST_F(HudTest, TheResultsBankOnceAndCountUpToTheRun) {
    struct Case {
        int distance, best, coins;
        int frames;  // until the count shows the distance
        bool record;
    } cases[] = {
        {0, 50, 0, 1, false}, {50, 50, 7, 5, false}, {1234, 100, 25, 124, true}, {35, 0, 3, 4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        for (int r = 0; r < 8; ++r)
            eng::KeyValueStore::get().setInteger("rank" + std::to_string(r), r ? 0 : c.best);
        eng::KeyValueStore::get().setInteger("z_moneynum", 1000);
        GameData::getInstance()->reload();
        build();
        hero->setState(HeroState::kDie);  // the run stands still from here
        run->setPathHeight(c.distance);
        run->setCurMoneyNum(c.coins);
        hud->failView();
        frames(20);  // popped in
        trace.clear();
        tapButton(tags::Failure::kClose);
        // Asked again (the end of the death movement), nothing opens a second time.
        hud->failView();
        hud->totalView();
        LayerTotal* total = results();
        ASSERT_NE(total, nullptr);
        EXPECT_EQ(GameData::getInstance()->getMoneyNum(), 1000 + c.coins);
        EXPECT_EQ(GameData::getInstance()->getLengthRank(0), std::max(c.best, c.distance));
        ASSERT_EQ(events("bank").size(), 1u);
        EXPECT_EQ(events("bank")[0]["best"], c.best);
        eng::Node* root = total->getLayoutRoot();
        EXPECT_EQ(text(root, LayerTotal::Tag::kCoins), std::to_string(c.coins));
        frames(c.frames - 1);
        if (c.frames > 1) {
            EXPECT_EQ(text(root, LayerTotal::Tag::kDistance), std::to_string(10 * (c.frames - 1)));
            EXPECT_EQ(text(root, LayerTotal::Tag::kBest), std::to_string(c.best));
        }
        frames(1);
        EXPECT_EQ(text(root, LayerTotal::Tag::kDistance), std::to_string(c.distance));
        EXPECT_EQ(text(root, LayerTotal::Tag::kBest), std::to_string(c.record ? c.distance : c.best));
        EXPECT_FALSE(total->isCounting());
        // Play again, tapped twice, banks nothing more and leaves once.
        frames(20);
        tapButton(tags::Results::kAgain);
        tapButton(tags::Results::kAgain);
        frames(1);
        EXPECT_TRUE(hud->isLeaving());
        EXPECT_EQ(events("bank").size(), 1u);
        EXPECT_EQ(GameData::getInstance()->getMoneyNum(), 1000 + c.coins);
        eng::Director::reset();
    }
}

// Leaving from the back-key panel abandons the run: a death during the fade opens no failure panel,
// and neither the failure panel's button nor the results bank anything.
TEST_F(HudTest, OnceLeavingNoPanelOpensOrCloses) {
    frames(40);
    eng::Director& d = eng::Director::get();
    d.handleKey(false, eng::KeyCode::Back);
    ASSERT_EQ(d.sceneStackSize(), 2u);
    frames(20);
    tapButton(tags::BackKey::kMenu);
    ASSERT_TRUE(hud->isLeaving());
    EXPECT_EQ(hud->getPhase(), RunPanels::Phase::Leaving);
    trace.clear();
    hero->setState(HeroState::kDie);
    hud->failView();
    hud->totalView();
    EXPECT_EQ(results(), nullptr);
    EXPECT_TRUE(events("bank").empty());
    EXPECT_TRUE(events("panel").empty());
    frames(1);
    EXPECT_EQ(d.getRunningScene()->gameClassName(), "MenuScene");
}

TEST_F(HudTest, TheRankingOverTheResultsShowsTheRunJustBanked) {
    hero->setState(HeroState::kDie);
    run->setPathHeight(777);
    hud->failView();
    frames(20);
    tapButton(tags::Failure::kClose);
    frames(20);
    tapButton(tags::Results::kRank);
    frames(20);
    LayerRank* rank = hud->getRankLayer();
    ASSERT_NE(rank, nullptr);
    EXPECT_TRUE(rank->isVisible());
    EXPECT_EQ(rank->getLocalZOrder(), 10);
    bool shown = false;
    std::function<void(eng::Node*)> look = [&](eng::Node* n) {
        if (auto* l = dynamic_cast<eng::Label*>(n)) shown = shown || l->getString() == "777";
        for (eng::Node* c : n->getChildren()) look(c);
    };
    look(rank);
    EXPECT_TRUE(shown);
    // The results' buttons under the board do not act.
    tapButton(tags::Results::kAgain);
    frames(1);
    EXPECT_FALSE(hud->isLeaving());
}

TEST_F(HudTest, TheFirstRunHelpWaitsForItsButton) {
    eng::KeyValueStore::get().setBool("z_isfirst", false);
    GameData::getInstance()->readIsFirst();
    build();
    frames(30);
    eng::Node* help = hud->getChildByTag(LayerData::kHelpTag);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(GameData::getInstance()->getIsFirst());  // written when shown
    EXPECT_FALSE(run->isStarted());
    tap(kEmpty);  // the panel takes it: no jump
    EXPECT_EQ(hero->getState(), HeroState::kLeft);
    tapButton(tags::Help::kClose);
    tapButton(tags::Help::kClose);  // once only
    EXPECT_TRUE(run->isStarted());
    frames(13);
    EXPECT_FALSE(help->isVisible());
    EXPECT_EQ(help->getParent(), hud);
    EXPECT_EQ(events("panel").size(), 2u);
}

TEST_F(HudTest, TheBackdropScrollsWrapsAndChangesItsTint) {
    hud->unschedule("showHelp");  // the run stays put: the test moves the hero
    LayerBg* bg = game->getBglayer();
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->getLocalZOrder(), -1);
    ASSERT_EQ(bg->getBackTiles().size(), 3u);
    ASSERT_EQ(bg->getFrontTiles().size(), 3u);
    ASSERT_NE(bg->getSceneNode(), nullptr);
    EXPECT_EQ(bg->getSceneNode()->getLocalZOrder(), 2);
    eng::Sprite* back0 = bg->getBackTiles().at(0);
    EXPECT_EQ(back0->getPositionY(), 480);
    frames(720);  // the run has not started: the backdrop scrolls anyway
    EXPECT_EQ(back0->getPositionY(), 1920);
    EXPECT_EQ(bg->getBackTiles().at(2)->getPositionY(), 960);
    EXPECT_EQ(bg->getWeatherLevel(), 0);

    hero->setPositionY(300 + 20159);
    frames(1);
    EXPECT_FALSE(bg->isChanging());
    hero->setPositionY(300 + 20160);
    frames(1);
    EXPECT_TRUE(bg->isChanging());
    EXPECT_EQ(bg->getWeatherLevel(), 1);
    EXPECT_EQ(back0->getColor(), eng::Color3B(255, 255, 255));
    frames(154);
    EXPECT_EQ(bg->getFrontTiles().at(1)->getColor(), eng::Color3B(101, 101, 101));
    EXPECT_FALSE(bg->isChanging());
    EXPECT_EQ(bg->getBrightness(), 100);
    ASSERT_EQ(events("weather").size(), 1u);
    EXPECT_EQ(events("weather")[0]["brightening"], false);
    hero->setPositionY(300 + 39360);
    frames(155);
    EXPECT_EQ(back0->getColor(), eng::Color3B(254, 254, 254));
    EXPECT_EQ(bg->getBrightness(), 255);
    EXPECT_EQ(events("weather")[1]["brightening"], true);
    // A dead hero starts no transition.
    hero->setState(HeroState::kDie);
    hero->setPositionY(300 + 60000);
    frames(2);
    EXPECT_EQ(bg->getWeatherLevel(), 2);
}

// The pause picture is the last frame drawn, dimmed by black at alpha 100, without the panel:
// compared at a grid of points, each within 4 of the dimmed colour at it or a pixel next to it.
TEST_F(HudTest, ThePausePictureIsTheLastFrameDimmed) {
    test::Canvas canvas;
    frames(90);
    run->setPropTime(4);
    frames(20);
    eng::Director& d = eng::Director::get();
    canvas.draw(game);
    // Each sample with its neighbours: the picture is drawn back through a texture, so an edge may
    // fall one pixel over.
    std::vector<std::vector<eng::Color4B>> last;
    for (int y = 5; y < 960; y += 20)
        for (int x = 5; x < 540; x += 20) {
            last.emplace_back();
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    last.back().push_back(canvas.at(float(x + dx), float(y + dy)));
        }
    hud->stopView();
    ASSERT_EQ(d.sceneStackSize(), 2u);
    eng::Scene* snapshot = d.getRunningScene();
    // Draw it without its panel (the panel is the child on top).
    snapshot->getChildren().back()->setVisible(false);
    canvas.draw(snapshot);
    std::size_t i = 0, differ = 0;
    const auto dim = [](std::uint8_t c) { return static_cast<std::uint8_t>(c * 155 / 255); };
    for (int y = 5; y < 960; y += 20)
        for (int x = 5; x < 540; x += 20) {
            const eng::Color4B got = canvas.at(float(x), float(y));
            bool matched = false;
            for (const eng::Color4B& was : last[i])
                matched = matched || test::near(got, {dim(was.r), dim(was.g), dim(was.b), 255}, 4);
            ++i;
            differ += !matched;
        }
    // A few antialiased edges blend a little differently through the texture.
    EXPECT_LE(differ, i / 100) << "of " << i;
}

}  // namespace
