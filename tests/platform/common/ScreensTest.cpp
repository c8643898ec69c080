// End to end on the game's own screens, as a player meets them: the built bamboo-climb runs headless
// with a script of taps and back keys, and the scene dumps and the trace tell what was on screen.
// The counters of the player record after purchases in the menu's shop and in the run's; the
// staging of the panels: one full-screen dim under a popping panel, one under the failure panel
// shrinking into the results, and the back key over each panel doing that panel's own close.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/store/KeyValueStore.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Where a script taps (design points): the menu's shop and play buttons, the shop's two buy
// buttons and its close button, the HUD's shop button, the results' ranking button and the
// back-key panel's resume button.
constexpr const char* kMenuShop = "208 170";
constexpr const char* kPlay = "270 390";
constexpr const char* kBuyFire = "350 507";
constexpr const char* kBuyShield = "350 297";
constexpr const char* kShopClose = "492 800";
constexpr const char* kHudShop = "270 40";
constexpr const char* kResultsRanking = "270 320";
constexpr const char* kResume = "270 495";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Screens : public ::testing::Test {
protected:
    // A save holding `coins`; `helpSeen` false shows the first-run help.
    void makeSave(int coins, bool helpSeen) {
        auto& store = eng::KeyValueStore::get();
        ASSERT_TRUE(store.open((dir / "save.db").string()));
        store.setInteger("z_moneynum", coins);
        store.setBool("z_isfirst", helpSeen);
        store.close();
    }
    // Plays `script` ("FRAME EVENT ARGS" lines) for `frames` frames on a fixed seed and clock, with a
    // scene dump named dF.json at each frame F of `dumps`; expects a clean end.
    void play(const std::string& script, int frames, const std::vector<int>& dumps = {}) {
        dir.write("in.txt", script);
        std::string args =
            "--headless --seed 3 --clock 1700000000 --save save.db --script in.txt --trace t.jsonl"
            " --frames " +
            std::to_string(frames);
        for (int f : dumps) args += " --dump-scene " + std::to_string(f) + ":d" + std::to_string(f) + ".json";
        const std::string cmd =
            "cd '" + dir.path().string() + "' && '" BC_HOST_EXE "' " + args + " >stdout.txt 2>stderr.txt";
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile(dir / "stderr.txt");
        EXPECT_EQ(readFile(dir / "stderr.txt"), "");
    }
    std::vector<Json> events(const std::string& kind) const {
        std::vector<Json> out;
        std::istringstream in(readFile(dir / "t.jsonl"));
        for (std::string l; std::getline(in, l);) {
            Json e = Json::parse(l);
            if (e["event"] == kind) out.push_back(e);
        }
        return out;
    }
    // The frame of the first "panel" event with this name and state; -1 when there is none.
    int panelFrame(const std::string& name, bool show) const {
        for (const Json& e : events("panel"))
            if (e["name"] == name && e["show"] == show) return e["frame"];
        return -1;
    }
    Json dump(int frame) const {
        return Json::parse(readFile(dir / ("d" + std::to_string(frame) + ".json")))["scene"];
    }

    // Every node of the tree for which `pick` holds, with whether it is visible in the tree.
    static void walk(const Json& n, const std::function<void(const Json&, bool)>& pick, bool shown = true) {
        const bool v = shown && n.value("visible", true);
        pick(n, v);
        if (n.contains("children"))
            for (const Json& c : n["children"]) walk(c, pick, v);
    }
    // The text of the label with `tag`: its own, or that of the label a scene-file node carries.
    static std::string label(const Json& scene, int tag) {
        std::string text = "?";
        walk(scene, [&](const Json& n, bool) {
            if (text != "?" || n.value("tag", -1) != tag) return;
            if (n.contains("text"))
                text = n["text"];
            else if (n.contains("children") && !n["children"].empty() && n["children"][0].contains("text"))
                text = n["children"][0]["text"];
        });
        return text;
    }
    // The visible dims of a dump.
    static std::vector<Json> shownDims(const Json& scene) {
        std::vector<Json> out;
        walk(scene, [&](const Json& n, bool v) {
            if (v && n.value("class", "") == "PanelDim") out.push_back(n);
        });
        return out;
    }
    static double scaleOfTag(const Json& scene, int tag) {
        double s = -1;
        walk(scene, [&](const Json& n, bool) {
            if (n.value("tag", -1) == tag) s = n["scale"][0];
        });
        return s;
    }

    test::TempDir dir;
};

std::string line(int frame, const std::string& event, const std::string& args = "") {
    return std::to_string(frame) + " " + event + (args.empty() ? "" : " " + args) + "\n";
}

// Buying two items in the menu's shop and one in the run's: the menu's top bar shows the new coins
// and stocks with the shop still open and after it closes, and so do the HUD's skill stocks.
TEST_F(Screens, TheCountersShowTheRecordAfterEveryPurchase) {
    makeSave(1000, true);
    const std::string script = line(130, "tap", kMenuShop) + line(160, "tap", kBuyFire) +
                               line(165, "tap", kBuyShield) + line(180, "tap", kShopClose) +
                               line(210, "tap", kPlay) + line(280, "tap", kHudShop) +
                               line(310, "tap", kBuyFire) + line(320, "tap", kShopClose);
    play(script, 360, {150, 170, 200, 300, 315, 350});

    ASSERT_EQ(events("purchase").size(), 3u);
    EXPECT_EQ(events("scene").back()["scene"], "GameScene");
    const struct {
        int frame;
        std::string coins, fire, shield;
    } menu[] = {{150, "1000", "3", "3"}, {170, "400", "4", "4"}, {200, "400", "4", "4"}};
    for (const auto& m : menu) {
        const Json scene = dump(m.frame);
        EXPECT_EQ(label(scene, 456), m.coins) << "frame " << m.frame;
        EXPECT_EQ(label(scene, 465), m.fire) << "frame " << m.frame;
        EXPECT_EQ(label(scene, 466), m.shield) << "frame " << m.frame;
    }
    // The HUD's stocks (its coins label is the run's own).
    const struct {
        int frame;
        std::string fire, shield;
    } hud[] = {{300, "4", "4"}, {315, "5", "4"}, {350, "5", "4"}};
    for (const auto& h : hud) {
        const Json scene = dump(h.frame);
        EXPECT_EQ(label(scene, 465), h.fire) << "frame " << h.frame;
        EXPECT_EQ(label(scene, 466), h.shield) << "frame " << h.frame;
    }
}

// A first run with its help panel: the back key closes the help and the shop as their close
// buttons do, opens the back-key panel only over a running run, carries the failure panel on to
// the results (which bank), closes the ranking board over the results, and leaves the results for
// the menu; it never opens a panel over another. Every frame of the help's pop-in and of the failure
// panel shrinking into the results shows one dim, over the whole screen.
TEST_F(Screens, PanelsNeverStackAndTheirDimCoversTheScreen) {
    const std::string untilFailure = line(130, "tap", kPlay) + line(200, "key", "back") +
                                     line(260, "tap", kHudShop) + line(290, "key", "back") +
                                     line(330, "key", "back") + line(350, "tap", kResume);
    // A first pass finds when the help opens and the run fails.
    makeSave(1000, false);
    play(untilFailure, 1200);
    const int help = panelFrame("help", true), fail = panelFrame("failure", true);
    ASSERT_GT(help, 130);
    ASSERT_GT(fail, 350);

    makeSave(1000, false);
    std::vector<int> dumps;
    for (int f = help; f <= help + 18; ++f) dumps.push_back(f);
    for (int f = fail + 40; f <= fail + 58; ++f) dumps.push_back(f);
    const std::string script = untilFailure + line(fail + 40, "key", "back") +
                               line(fail + 80, "tap", kResultsRanking) + line(fail + 120, "key", "back") +
                               line(fail + 160, "key", "back");
    play(script, fail + 200, dumps);

    EXPECT_EQ(panelFrame("help", false), 200);
    EXPECT_EQ(panelFrame("shop", false), 290);
    EXPECT_EQ(panelFrame("backkey", true), 330);
    EXPECT_EQ(panelFrame("backkey", false), 350);
    EXPECT_EQ(panelFrame("failure", true), fail);
    EXPECT_EQ(panelFrame("failure", false), fail + 40);
    EXPECT_EQ(panelFrame("results", true), fail + 40);
    EXPECT_EQ(panelFrame("rank", false), fail + 120);
    // No second back-key panel: not over the help, the shop, the failure, the results or the board.
    int backKeyPanels = 0;
    for (const Json& e : events("panel")) backKeyPanels += e["name"] == "backkey" && e["show"] == true;
    EXPECT_EQ(backKeyPanels, 1);
    ASSERT_EQ(events("bank").size(), 1u);
    EXPECT_EQ(events("bank")[0]["frame"], fail + 40);
    EXPECT_EQ(events("scene").back()["scene"], "MenuScene");
    EXPECT_EQ(events("scene").back()["frame"], fail + 160);

    bool helpGrew = false, failureShrank = false;
    for (int f : dumps) {
        const Json scene = dump(f);
        const std::vector<Json> dims = shownDims(scene);
        ASSERT_EQ(dims.size(), 1u) << "frame " << f;
        EXPECT_EQ(dims[0]["bounds"], (Json{0.0, 0.0, 540.0, 960.0})) << "frame " << f;
        EXPECT_EQ(dims[0]["scale"], (Json{1.0, 1.0})) << "frame " << f;
        // Fading in from the frame the help opens; dark all through the failure and the results.
        if (f > help) {
            EXPECT_GT(dims[0]["opacity"].get<int>(), 0) << "frame " << f;
        }
        if (f >= fail + 40) {
            EXPECT_EQ(dims[0]["opacity"], 150) << "frame " << f;
        }
        const double helpScale = scaleOfTag(scene, 5682), failureScale = scaleOfTag(scene, 7443);
        if (f > help && helpScale > 0.5 && helpScale < 1) helpGrew = true;
        if (f > fail + 40 && failureScale > 0 && failureScale < 1) failureShrank = true;
    }
    EXPECT_TRUE(helpGrew);
    EXPECT_TRUE(failureShrank);
}

}  // namespace
