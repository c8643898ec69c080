// An armature registered from a real atlas (image + frame list) and drawn through the renderer.
#include <gtest/gtest.h>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "tests/support/Canvas.h"

namespace {

using test::kBlack;
using test::kGreen;
using test::kRed;

// The two 8 by 8 frames match the halves of the image the fixture writes: red from x 0, green from
// x 8.
constexpr const char* kPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>frames</key><dict>
    <key>h/red.png</key><dict><key>frame</key><string>{{0,0},{8,8}}</string></dict>
    <key>h/green.png</key><dict><key>frame</key><string>{{8,0},{8,8}}</string></dict>
  </dict>
</dict></plist>)";

// "hand" hangs 20 points right of "body"; the movement turns the body a quarter clockwise.
constexpr const char* kExport = R"({
  "armatures": [{
    "name": "h",
    "bones": [
      {"name": "hand", "parent": "body", "displays": ["h/green.png"], "x": 20, "z": 1},
      {"name": "body", "displays": ["h/red.png"]}
    ],
    "movements": [
      {"name": "turn", "duration": 10, "loop": false, "bones": {"body": [{"frame": 0}, {"frame": 10, "rotation": 90}]}}
    ]
  }]
})";

class ArmatureDrawTest : public test::DrawTest {
protected:
    // The base set-up comes first. The manager is a singleton, so it is emptied here and again in
    // TearDown; otherwise an "h" registered by one test would still be known in the next.
    void SetUp() override {
        DrawTest::SetUp();
        eng::ArmatureDataManager::get().clear();
        test::writePatternPng(assets / "h/h0.png", 16, 8, [](int x, int) { return x < 8 ? kRed : kGreen; });
        assets.write("h/h0.plist", kPlist);
        assets.write("h/h.ExportJson", kExport);
    }
    void TearDown() override {
        eng::ArmatureDataManager::get().clear();
        DrawTest::TearDown();
    }
};

TEST_F(ArmatureDrawTest, ChildBonesFollowTheirParentWhenDrawn) {
    auto& m = eng::ArmatureDataManager::get();
    ASSERT_TRUE(m.addArmatureFileInfo("h/h0.png", "h/h0.plist", "h/h.ExportJson"));
    ASSERT_TRUE(m.addArmatureFileInfo("h/h0.png", "h/h0.plist", "h/h.ExportJson"));  // again: nothing new
    EXPECT_TRUE(problems.empty());

    eng::Armature* a = eng::Armature::create("h");
    ASSERT_NE(a, nullptr);
    a->setPosition(100, 100);
    scene()->addChild(a);

    // Nothing has been played yet, so this shows the setup pose: the hand 20 points right of the
    // body at 100.
    canvas->draw(scene());
    EXPECT_TRUE(test::near(canvas->at(100, 100), kRed));
    EXPECT_TRUE(test::near(canvas->at(120, 100), kGreen));

    a->getAnimation()->playWithIndex(0);
    // Ten frames play the whole turn. The hand's offset of 20 to the right now points down, to y
    // 80, as y grows upwards.
    frames(10);
    // Without clearing, the green from the first draw could still be at (120, 100), where black is
    // expected below.
    canvas->renderer().clear(kBlack);
    canvas->draw(scene());
    EXPECT_TRUE(test::near(canvas->at(100, 100), kRed));
    EXPECT_TRUE(test::near(canvas->at(100, 80), kGreen));  // turned with the body
    EXPECT_TRUE(test::near(canvas->at(120, 100), kBlack));

    // The game hides an overlay through its display node; the armature keeps drawing the rest.
    a->getBone("hand")->getDisplayRenderNode()->setVisible(false);
    canvas->renderer().clear(kBlack);
    canvas->draw(scene());
    EXPECT_TRUE(test::near(canvas->at(100, 80), kBlack));
    EXPECT_TRUE(test::near(canvas->at(100, 100), kRed));
}

TEST_F(ArmatureDrawTest, ABrokenAtlasOrExportRegistersNothing) {
    // Each call gets one broken file next to good ones: first XML that is cut short, then valid
    // JSON whose "armatures" is not a list.
    auto& m = eng::ArmatureDataManager::get();
    assets.write("h/bad.plist", "<plist>");
    EXPECT_FALSE(m.addArmatureFileInfo("h/h0.png", "h/bad.plist", "h/h.ExportJson"));
    assets.write("h/bad.ExportJson", "{\"armatures\": 1}");
    EXPECT_FALSE(m.addArmatureFileInfo("h/h0.png", "h/h0.plist", "h/bad.ExportJson"));
    EXPECT_EQ(problems.size(), 2u);
    // The first call had a good export, yet its broken atlas must keep "h" from being registered
    // in part.
    EXPECT_EQ(m.getArmatureData("h"), nullptr);
    EXPECT_FALSE(m.isRegistered("h/bad.ExportJson"));
}

}  // namespace
