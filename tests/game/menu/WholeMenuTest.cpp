// The whole menu on a fresh save, frame by frame, finding every button the way a script does: by
// its tag and the bounds the scene dump gives, among the nodes that are visible. The intro's first
// loop reveals the buttons; each panel opens and closes; the shop sells three items for 900 coins
// and refuses a fourth; the board shows four records with their titles; the sound switch pauses and
// resumes the music; play starts a run after the 0.5 s fade.
#include <optional>

#include "engine/armature/ArmatureDataManager.h"
#include "engine/director/Director.h"
#include "engine/store/KeyValueStore.h"
#include "game/app/AppDelegate.h"
#include "game/app/GameAssets.h"
#include "game/app/GameData.h"
#include "game/app/GameScene.h"
#include "game/app/HostBridge.h"
#include "game/menu/LayerHelp.h"
#include "game/menu/LayerMenu.h"
#include "game/menu/LayerRank.h"
#include "game/menu/LayerSetter.h"
#include "game/menu/LayerShop.h"
#include "game/menu/MenuScene.h"
#include "game/toolkit/Audio.h"
#include "tests/game/menu/MenuFixture.h"

namespace {

using Json = nlohmann::ordered_json;

class WholeMenu : public test::MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        setCoins(900);
        setRanking({3400, 3399, 200, 199});
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        menu = dynamic_cast<MenuScene*>(scene());
        ASSERT_NE(menu, nullptr);
    }

    // The centre of the visible node with `tag` in the dump of the running scene, or nothing.
    static std::optional<eng::Vec2> locate(const Json& node, int tag, bool visible = true) {
        visible = visible && node.value("visible", true);
        if (visible && node.value("tag", -1) == tag && node.contains("bounds")) {
            const Json& b = node["bounds"];
            return eng::Vec2((b[0].get<float>() + b[2].get<float>()) / 2,
                             (b[1].get<float>() + b[3].get<float>()) / 2);
        }
        if (node.contains("children"))
            for (const Json& c : node["children"])
                if (auto at = locate(c, tag, visible)) return at;
        return std::nullopt;
    }
    // Taps the button a dump shows; false when no visible node has the tag.
    bool press(int tag) {
        auto at = locate(scene()->dumpTree(), tag);
        if (!at) return false;
        auto& d = eng::Director::get();
        d.handleTouch(eng::EventDispatcher::Phase::Began, 0, *at);
        d.handleTouch(eng::EventDispatcher::Phase::Ended, 0, *at);
        return true;
    }
    std::vector<std::string> panelLog() const {
        std::vector<std::string> out;
        for (const auto& e : events("panel"))
            out.push_back(e["name"].get<std::string>() + (e["show"].get<bool>() ? " shown" : " hidden"));
        return out;
    }
    std::vector<std::string> musicLog() const {
        std::vector<std::string> out;
        for (const auto& e : events("music")) out.push_back(e["action"]);
        return out;
    }

    AppDelegate app{AppDelegate::FirstScene::Menu};
    MenuScene* menu = nullptr;
};

TEST_F(WholeMenu, EveryFlowFromAFreshSave) {
    // The intro plays with the buttons hidden. A tap during it finishes it at once: the menu shows,
    // and the tap presses nothing (the player could not see where play would be).
    EXPECT_FALSE(locate(scene()->dumpTree(), 3));
    frames(60);
    EXPECT_FALSE(locate(scene()->dumpTree(), 3));
    eng::Director::get().handleTouch(eng::EventDispatcher::Phase::Began, 0, {270, 390});
    frames(1);
    ASSERT_TRUE(locate(scene()->dumpTree(), 3));
    EXPECT_FALSE(locate(scene()->dumpTree(), 10004));
    eng::Director::get().handleTouch(eng::EventDispatcher::Phase::Ended, 0, {270, 390});
    frames(61);  // past the intro's 120-frame loop: it changes nothing more
    EXPECT_TRUE(events("button").empty());
    EXPECT_EQ(scene(), menu);
    ASSERT_TRUE(locate(scene()->dumpTree(), 3));
    // The counters as the record has them.
    EXPECT_EQ(text(find(menu->getMenuLayer(), 456)), "900");
    EXPECT_EQ(text(find(menu->getMenuLayer(), 465)), "3");
    EXPECT_EQ(text(find(menu->getMenuLayer(), 466)), "3");

    // Each panel opens from its button and closes from its own.
    const struct {
        int open, close;
        eng::Node* layer;
    } panels[] = {{4, 64, menu->getRankLayer()},
                  {5, 69, menu->getShopLayer()},
                  {6, 15, menu->getSetterLayer()},
                  {7, 606, menu->getHelpLayer()}};
    for (const auto& p : panels) {
        SCOPED_TRACE(p.open);
        EXPECT_FALSE(p.layer->isVisible());
        ASSERT_TRUE(press(p.open));
        frames(20);
        EXPECT_TRUE(p.layer->isVisible());
        ASSERT_TRUE(press(p.close));
        frames(13);
        EXPECT_FALSE(p.layer->isVisible());
    }
    EXPECT_EQ(panelLog(),
              (std::vector<std::string>{"rank shown", "rank hidden", "shop shown", "shop hidden",
                                        "settings shown", "settings hidden", "help shown", "help hidden"}));

    // The board: titles 17, 16, 1 and 0 in the first four rows, "0" alone in the rest.
    auto* board = menu->getRankLayer()->getChildren()[0];
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        eng::Node* row = board->getChildByTag(100 + i);
        ASSERT_NE(row, nullptr);
        std::string distance, title;
        for (eng::Node* k : row->getChildren()) {
            Json d;
            k->describe(d);
            if (std::string(k->kind()) == "LabelTTF") {
                distance = text(k);
                EXPECT_EQ(k->getPosition(), eng::Vec2(i < 4 ? 330.0f : 230.0f, 70.0f));
            }
            if (std::string(k->kind()) == "Sprite") title = d.value("texture", "");
        }
        const char* distances[] = {"3400", "3399", "200", "199", "0", "0", "0", "0"};
        const char* titles[] = {"ch17.png", "ch16.png", "ch1.png", "ch0.png"};
        EXPECT_EQ(distance, distances[i]);
        if (i < 4)
            EXPECT_NE(title.find(std::string("chenghao/") + titles[i]), std::string::npos) << title;
        else
            EXPECT_EQ(title, "");
    }

    // The shop: three purchases with 900 coins, the fourth refused.
    ASSERT_TRUE(press(5));
    frames(20);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(press(437));
    const auto bought = events("purchase");
    ASSERT_EQ(bought.size(), 3u);
    EXPECT_EQ(bought[2]["coins"], 0);
    EXPECT_EQ(bought[2]["stock"], 6);
    EXPECT_EQ(GameData::getInstance()->getMoneyNum(), 0);
    EXPECT_EQ(eng::KeyValueStore::get().getInteger("propnum0", -1), 6);
    EXPECT_EQ(text(find(menu->getShopLayer(), 68)), "0");
    ASSERT_TRUE(press(69));
    frames(13);

    // The sound switch: off pauses the music, on resumes it from its beginning.
    ASSERT_TRUE(press(6));
    frames(20);
    EXPECT_FALSE(locate(scene()->dumpTree(), 13));
    trace.clear();
    ASSERT_TRUE(press(14));
    EXPECT_EQ(musicLog(), (std::vector<std::string>{"pause"}));
    EXPECT_FALSE(Audio::isNoMusic);
    trace.clear();
    ASSERT_TRUE(press(13));  // no click: effects were off when the touch began
    EXPECT_TRUE(events("sound").empty());
    EXPECT_EQ(musicLog(), (std::vector<std::string>{"resume", "rewind"}));
    EXPECT_TRUE(Audio::isNoMusic);
    ASSERT_TRUE(press(15));
    frames(13);

    // Play: the run starts on the next tick, through the 0.5 s fade; the music goes on.
    trace.clear();
    ASSERT_TRUE(press(3));
    EXPECT_EQ(scene(), menu);
    frames(1);
    auto* game = dynamic_cast<GameScene*>(scene());
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(musicLog().empty());
    frames(30);
    EXPECT_EQ(scene(), game);
    EXPECT_EQ(problems, std::vector<std::string>{});
}

TEST_F(WholeMenu, AKeyReleaseAsksTheHostToExit) {
    struct Counting : HostBridge::Host {
        int calls = 0;
        void callGameExit() override { ++calls; }
    } host;
    HostBridge::setHost(&host);
    eng::Director::get().handleKey(true, eng::KeyCode::Back);
    EXPECT_EQ(host.calls, 0);  // presses are ignored
    eng::Director::get().handleKey(false, eng::KeyCode::Back);
    EXPECT_EQ(host.calls, 1);
    // Also with a panel open.
    frames(121);
    ASSERT_TRUE(press(5));
    eng::Director::get().handleKey(false, eng::KeyCode::Back);
    EXPECT_EQ(host.calls, 2);
    // No host: nothing happens, and the menu goes on.
    HostBridge::setHost(nullptr);
    eng::Director::get().handleKey(false, eng::KeyCode::Back);
    frames(2);
    EXPECT_EQ(scene(), menu);
}

TEST_F(WholeMenu, TheSettingsPanelShowsTheSwitchAsItWasWhenBuilt) {
    // Muted by the host before the menu is built: 13 shows, 14 is hidden.
    HostBridge::setSoundOn(false);
    auto* muted = MenuScene::createScene();
    eng::Director::get().replaceScene(muted);
    frames(1);
    muted->setSetterLayerShowHide(true);
    frames(20);
    EXPECT_TRUE(locate(scene()->dumpTree(), 13));
    EXPECT_FALSE(locate(scene()->dumpTree(), 14));
    // The host switching sound back on does not change a panel that exists.
    HostBridge::setSoundOn(true);
    frames(1);
    EXPECT_TRUE(locate(scene()->dumpTree(), 13));
    // The settings layer's own setShowHide changes nothing.
    muted->getSetterLayer()->setShowHide(false);
    frames(20);
    EXPECT_TRUE(muted->getSetterLayer()->isVisible());
}

TEST_F(WholeMenu, TheHelpPageIsCentredOnTheVisibleArea) {
    eng::Node* page = menu->getHelpLayer()->getChildren()[0];
    EXPECT_EQ(page->getPosition(), eng::Vec2(270, 480));
    EXPECT_EQ(page->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
}

TEST_F(WholeMenu, BackFromARunBuildsANewMenu) {
    setCoins(450);
    auto* game = GameScene::createScene();
    eng::Director::get().replaceScene(game);
    frames(1);
    game->gotoMainMenuScene(0);
    frames(61);  // the 1 s fade
    auto* again = dynamic_cast<MenuScene*>(scene());
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, menu);
    EXPECT_EQ(text(find(again->getMenuLayer(), 456)), "450");
}

// While the menu is on screen it reads ahead, a step a frame, what the first run would otherwise
// read in the frame its scene is built: the run's skeletal animations are registered (and the course
// chunks parsed) by the time the play button shows.
TEST_F(WholeMenu, TheMenuReadsAheadWhatTheFirstRunReads) {
    auto& armatures = eng::ArmatureDataManager::get();
    armatures.clear();
    frames(120);
    for (const auto& a : game_assets::kRunArmatures)
        EXPECT_TRUE(armatures.isRegistered(a.exportJson)) << a.exportJson;
    // Nothing is left to do, and nothing was said.
    EXPECT_FALSE(GameScene::prefetch(1000));
    EXPECT_EQ(problems, std::vector<std::string>{});
}

}  // namespace
