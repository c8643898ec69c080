/*
 * Loads scene files through loadSceneFile and checks the node tree that comes back, or the single
 * problem line left when a file is refused. The good cases write their assets first, load, then
 * walk from the root by tag to a node and from there by name to its components, whose own nodes
 * must hang under that node. The bad cases run from a table, each overwriting the same scene file.
 * The assets, the problem list and the emptied caches come from the UiTest fixture.
 */
#include <gtest/gtest.h>

#include "engine/armature/ArmatureDataManager.h"
#include "engine/ui/ComArmature.h"
#include "engine/ui/ComLayout.h"
#include "engine/ui/ComSprite.h"
#include "engine/ui/ComText.h"
#include "engine/ui/NodeText.h"
#include "engine/ui/SceneReader.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using eng::ui::loadSceneFile;

// The button with tag 3 is what the first test looks for to prove that the layout behind a Layout
// component was really built.
constexpr const char* kLayout = R"({"version":1,"designWidth":540,"designHeight":960,"root":{"type":"Panel",
    "children":[{"type":"Button","tag":3,"normal":"img/a.png","x":100,"y":100}]}})";

// An export "anim/hero" (.png, .plist, .ExportJson) with armature "hero" of two movements.
void writeExport(const test::TempDir& assets) {
    // The three files share one stem because a component's "export" gives only "anim/hero" and the
    // extensions are added to it. The names have to agree across them: the plist frame
    // "hero/body.png" is the one the bone displays, and its 16 by 16 rectangle fills the whole
    // image.
    test::writePng(assets / "anim/hero.png", 16, 16, 0xffffffff);
    assets.write("anim/hero.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>frames</key><dict>
    <key>hero/body.png</key><dict>
      <key>frame</key><string>{{0,0},{16,16}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><false/>
      <key>sourceSize</key><string>{16,16}</string>
    </dict>
  </dict>
  <key>metadata</key><dict>
    <key>format</key><integer>2</integer>
    <key>textureFileName</key><string>hero.png</string>
    <key>size</key><string>{16,16}</string>
  </dict>
</dict></plist>
)");
    // Movements are addressed by their place in this list: idle is 0 and jump is 1. One test
    // starts movement 1, and another uses 2 as the first index that does not exist, so adding a
    // movement here would break that case.
    assets.write("anim/hero.ExportJson", R"({"armatures":[{"name":"hero",
        "bones":[{"name":"body","displays":["hero/body.png"]}],
        "movements":[{"name":"idle","duration":10,"loop":true,"bones":{"body":[{"frame":0}]}},
                     {"name":"jump","duration":10,"loop":false,"bones":{"body":[{"frame":0}]}}]}]})");
}

class SceneFile : public uitest::UiTest {};

TEST_F(SceneFile, NodesCarryComponentsWhoseNodesAreTheirChildren) {
    layoutFile(kLayout, "publish/Ui_menu.json");
    layoutFile(R"({"version":1,"root":{"name":"menu","children":[
        {"tag":10005,"x":270,"y":700,"visible":false,"z":2,
         "components":[{"type":"Sprite","image":"img/a.png"}]},
        {"tag":10006,"components":[{"type":"Layout","file":"publish/Ui_menu.json"}],
         "children":[{"tag":1}]},
        {"tag":456,"x":100,"y":920,"scaleX":2,"rotation":5,
         "components":[{"type":"TextBMFont","font":"fonts/f.fnt","text":"0"},
                       {"type":"Sprite","name":"icon","image":"img/b.png"}]}]}})",
               "publish/scene.json");
    eng::Node* root = loadSceneFile("publish/scene.json");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(root->getName(), "menu");

    eng::Node* deco = root->getChildByTag(10005);
    ASSERT_NE(deco, nullptr);
    EXPECT_FALSE(deco->isVisible());
    EXPECT_EQ(deco->getPosition(), eng::Vec2(270, 700));
    EXPECT_EQ(deco->getLocalZOrder(), 2);
    // A component without a "name" is found under its type, so this one answers to "Sprite", while
    // the one named "icon" further down is found only by that name in this test.
    auto* sprite = dynamic_cast<eng::ComSprite*>(deco->getComponent("Sprite"));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getSprite()->getParent(), deco);
    // The size of img/a.png as the fixture writes it, so the right image was loaded and not
    // scaled.
    EXPECT_EQ(sprite->getSprite()->getContentSize(), eng::Size(40, 20));

    eng::Node* menu = root->getChildByTag(10006);
    auto* layout = dynamic_cast<eng::ComLayout*>(menu->getComponent("Layout"));
    ASSERT_NE(layout, nullptr);
    ASSERT_NE(layout->getWidget(), nullptr);
    // Both the layout's widget and the child written in the file end up under the same node; one
    // must not replace the other.
    EXPECT_EQ(layout->getWidget()->getParent(), menu);
    EXPECT_NE(layout->getWidget()->getChildByTag(3), nullptr);
    EXPECT_NE(menu->getChildByTag(1), nullptr);  // the file's own children come too

    eng::Node* coins = root->getChildByTag(456);
    EXPECT_EQ(coins->getScaleX(), 2);
    EXPECT_EQ(coins->getRotation(), 5);
    auto* text = dynamic_cast<eng::ComText*>(coins->getComponent("TextBMFont"));
    ASSERT_NE(text, nullptr);
    EXPECT_NE(dynamic_cast<eng::ComSprite*>(coins->getComponent("icon")), nullptr);
    // The text is set through the node, not the component, so the call has to find the label by
    // itself although the node also carries a sprite. The test font has glyphs for 0 and 1 only,
    // yet the string must read back whole, including the 5.
    EXPECT_TRUE(eng::ui::setNodeText(coins, "1500"));
    EXPECT_EQ(text->getString(), "1500");

    // Removing a component takes its node away.
    coins->removeComponent("icon");
    // The node had two children, one for the label and one for the sprite, and none of its own
    // from the file, so the label's node is the one left.
    EXPECT_EQ(coins->getChildrenCount(), 1u);
}

TEST_F(SceneFile, ArmatureComponentRegistersItsExportOrUsesARegisteredOne) {
    // The fixture empties the armature registry before each test, so "hero" can only become known
    // through the load below.
    writeExport(assets);
    layoutFile(R"({"version":1,"root":{"children":[
        {"tag":10004,"components":[{"type":"Armature","export":"anim/hero","armature":"hero","movement":1}]},
        {"tag":2,"components":[{"type":"Armature","armature":"hero"}]}]}})",
               "publish/scene.json");
    // The second node gives no export and can only succeed because the first one, earlier in the
    // same file, has registered "hero".
    eng::Node* root = loadSceneFile("publish/scene.json");
    // The first problem is printed as the reason, with a guard because indexing an empty list
    // would be undefined.
    ASSERT_NE(root, nullptr) << (problems.empty() ? "" : problems[0]);
    auto* intro = dynamic_cast<eng::ComArmature*>(root->getChildByTag(10004)->getComponent("Armature"));
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->getArmature()->getParent(), root->getChildByTag(10004));
    EXPECT_EQ(intro->getArmature()->getAnimation()->getMovementCount(), 2);
    EXPECT_NE(dynamic_cast<eng::ComArmature*>(root->getChildByTag(2)->getComponent("Armature")), nullptr);
}

// One refused scene: label names the case in the test output, json is the whole file, and problem
// is a part of the expected line, not all of it, so the wording around it may change.
struct BadScene {
    const char* label;
    std::string json;
    std::string problem;
};

TEST_F(SceneFile, EachBadFileFailsWithOneLine) {
    writeExport(assets);
    layoutFile(kLayout, "publish/Ui_ok.json");
    // This layout exists but is refused by the layout reader. The case that uses it expects the
    // line to name the layout file and the place inside it, rather than only the component that
    // asked for it.
    layoutFile(R"({"version":1,"designWidth":540,"designHeight":960,"root":{"type":"Nope"}})",
               "publish/Ui_bad.json");
    // Wraps one node as the only child of the root, which is why the expected paths begin with
    // root.children[0].
    auto node = [](const std::string& body) { return R"({"version":1,"root":{"children":[)" + body + "]}}"; };
    std::string deep = "{}";
    // The innermost {} is one level and the loop wraps it 32 times, for i from 1 to 32, which
    // makes 33 nested nodes: one more than the limit of 32. Ending the loop one step sooner would
    // give a file of exactly the permitted depth.
    for (int i = 1; i < 33; ++i) deep = R"({"children":[)" + deep + "]}";
    // The cases go from broken JSON through wrong types and unknown keys to references that cannot
    // be resolved. The registry is not emptied between them, so the armatures meant to be absent,
    // such as "ghost" and "villain", need names that no export written here holds.
    const std::vector<BadScene> cases = {
        {"not json", "{", "publish/scene.json: not valid JSON"},
        {"version", R"({"version":"1","root":{}})", "version: expected integer"},
        {"unknown key", node(R"({"tag":1,"width":3})"), "root.children[0].width: unknown key"},
        {"tag", node(R"({"tag":true})"), "root.children[0].tag: expected integer"},
        {"components type", node(R"({"components":{}})"), "root.children[0].components: expected array"},
        {"component type", node(R"({"components":[{"type":"Particle"}]})"),
         "root.children[0].components[0].type: unknown component type \"Particle\""},
        {"component key", node(R"({"components":[{"type":"Sprite","image":"img/a.png","x":1}]})"),
         "root.children[0].components[0].x: unknown key"},
        {"same name",
         node(
             R"({"components":[{"type":"Sprite","image":"img/a.png"},{"type":"Sprite","image":"img/b.png"}]})"),
         "root.children[0].components[1]: second component named \"Sprite\""},
        {"no armature", node(R"({"components":[{"type":"Armature"}]})"),
         "root.children[0].components[0].armature: missing"},
        {"half the files", node(R"({"components":[{"type":"Armature","armature":"a","image":"x.png"}]})"),
         "needs all three of image, plist and exportJson"},
        {"unregistered armature", node(R"({"components":[{"type":"Armature","armature":"ghost"}]})"),
         "components[0].armature: no registered export holds armature \"ghost\""},
        {"missing export",
         node(R"({"components":[{"type":"Armature","armature":"a","export":"anim/none"}]})"),
         "components[0].image: no file \"anim/none.png\""},
        {"missing layout", node(R"({"components":[{"type":"Layout","file":"publish/Ui_none.json"}]})"),
         "components[0].file: no file \"publish/Ui_none.json\""},
        {"broken layout", node(R"({"components":[{"type":"Layout","file":"publish/Ui_bad.json"}]})"),
         "publish/Ui_bad.json: root.type: unknown widget type"},
        {"missing sprite", node(R"({"components":[{"type":"Sprite","image":"img/none.png"}]})"),
         "components[0].image: no atlas frame or image file"},
        {"missing font", node(R"({"components":[{"type":"TextBMFont","font":"fonts/none.fnt"}]})"),
         "components[0].font: no file"},
        {"no such movement",
         node(R"({"components":[{"type":"Armature","export":"anim/hero","armature":"hero","movement":2}]})"),
         "components[0].movement: armature \"hero\" has no movement 2"},
        {"armature not in the export",
         node(R"({"components":[{"type":"Armature","export":"anim/hero","armature":"villain"}]})"),
         "components[0].armature: no registered export holds armature \"villain\""},
        {"too deep", R"({"version":1,"root":)" + deep + "}", "nested deeper than 32"},
    };
    for (const BadScene& c : cases) {
        SCOPED_TRACE(c.label);
        layoutFile(c.json, "publish/scene.json");
        // Without this the line from the case before would still be counted.
        problems.clear();
        EXPECT_EQ(loadSceneFile("publish/scene.json"), nullptr);
        // An assertion that stops the test, because the next line reads problems[0].
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    }
}

}  // namespace
