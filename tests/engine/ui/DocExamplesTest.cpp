// The examples in docs/formats.md and docs/formats/*.md load as the pages say. (The atlas and tile
// map examples are loaded by their readers' own tests.)
#include <gtest/gtest.h>

#include <fstream>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/text/LabelBMFont.h"
#include "engine/ui/ComArmature.h"
#include "engine/ui/ComLayout.h"
#include "engine/ui/ComText.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/SceneReader.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

// Returns the whole page as one string. A page that cannot be opened gives an empty string, which
// the tests notice when the heading or example is not found in it.
std::string readDoc(const std::string& rel) {
    std::ifstream in(test::sourceDir() / "docs" / rel);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The first ```json block after `heading` in the page.
std::string jsonExample(const std::string& rel, const std::string& heading) {
    const std::string doc = readDoc(rel);
    // The heading has to fill a whole line, so longer headings that merely begin with it do not
    // match. Because of the leading newline, a heading on the very first line of a page is not
    // found either.
    std::size_t at = doc.find("\n" + heading + "\n");
    // Each step hands npos on to the next, so a missing heading, opening fence or closing fence
    // ends in an empty result. The 8 is the length of the opening fence line with its newline.
    std::size_t begin = at == std::string::npos ? at : doc.find("```json\n", at);
    std::size_t end = begin == std::string::npos ? begin : doc.find("```", begin + 8);
    return end == std::string::npos ? "" : doc.substr(begin + 8, end - begin - 8);
}

// A frame list over a 64 × 64 image with an 8 × 8 frame for each name.
std::string frameList(const std::vector<std::string>& names) {
    // Frames sit side by side along the top edge: the fourth name gets {{24,0},{8,8}}. Eight names
    // fill the 64 pixel width.
    std::string frames;
    for (std::size_t i = 0; i < names.size(); ++i)
        frames += "<key>" + names[i] + "</key><dict><key>frame</key><string>{{" + std::to_string(i * 8) +
                  ",0},{8,8}}</string></dict>";
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>" + frames +
           "</dict></dict></plist>";
}

// Fixture that supplies the files the documentation examples refer to, so that the examples can be
// loaded word for word as they are printed.
class DocExamples : public uitest::UiTest {
protected:
    // The pictures and the font the layout example names.
    void writeLayoutAssets() {
        for (const char* image : {"bar/wb0.png", "bar/wb1.png", "ui/pause.png", "ui/pause_on.png"})
            test::writePng(assets / image, 40, 20, 0xffffffff);
        test::writePng(assets / "num/num1.png", 240, 32, 0xffffffff);
        // '0' and 'I', the characters the examples write with it; its page is fonts/f.png.
        assets.write("fonts/coins.fnt",
                     "common lineHeight=16 base=12 scaleW=16 scaleH=16 pages=1\n"
                     "page id=0 file=\"f.png\"\n"
                     "char id=48 x=0 y=0 width=8 height=16 xoffset=0 yoffset=0 xadvance=8 page=0\n"
                     "char id=73 x=8 y=0 width=8 height=16 xoffset=0 yoffset=0 xadvance=8 page=0\n");
    }
};

TEST_F(DocExamples, BitmapFontExampleParses) {
    const std::string doc = readDoc("formats.md");
    std::string fnt;
    std::size_t at = doc.find("## Bitmap fonts");
    ASSERT_NE(at, std::string::npos);
    // Collects the indented code block. 'line' stands on the newline before a row, so the five
    // characters compared are that newline and four spaces, and the text begins at line + 5. The
    // first row without the indent ends the block, and so does an empty one.
    for (std::size_t line = doc.find("\n    ", at);
         line != std::string::npos && doc.compare(line, 5, "\n    ") == 0; line = doc.find('\n', line + 1))
        fnt += doc.substr(line + 5, doc.find('\n', line + 1) - line - 5) + "\n";
    // Guards the search above: if the section had no block of its own, indented text from further
    // down the page would have been collected.
    ASSERT_NE(fnt.find("char id=48"), std::string::npos) << fnt;
    test::writePng(assets / "fonts/num_0.png", 256, 256, 0xffffffff);
    // The text is passed in directly and no .fnt file is written; the page picture does have to
    // exist. The message is evaluated on failure only, so at(0) does not throw when the list is
    // empty.
    EXPECT_TRUE(eng::BMFont::parse("fonts/num.fnt", fnt)) << problems.at(0);
}

TEST_F(DocExamples, ArmatureExampleRegistersAndPlays) {
    const std::string json = jsonExample("formats/armature.md", "## Example");
    ASSERT_FALSE(json.empty());
    test::writePng(assets / "hero/renzhe0.png", 64, 64, 0xffffffff);
    // The frame names have to match the displays named in the example, since the frames are looked
    // up by name.
    assets.write("hero/renzhe0.plist", frameList({"renzhe/body.png", "renzhe/body_jump.png",
                                                  "renzhe/head.png", "renzhe/fire.png"}));
    assets.write("hero/renzhe.ExportJson", json);
    ASSERT_TRUE(eng::ArmatureDataManager::get().addArmatureFileInfo("hero/renzhe0.png", "hero/renzhe0.plist",
                                                                    "hero/renzhe.ExportJson"))
        << problems.at(0);
    eng::Armature* hero = eng::Armature::create("renzhe");
    ASSERT_NE(hero, nullptr);
    const eng::AnimationData* data = hero->getAnimation()->getAnimationData();
    // The order matters as well as the names, because movements are fetched and played by index
    // below.
    EXPECT_EQ(data->movementNames(), (std::vector<std::string>{"stand", "jump"}));
    const eng::MovementBoneData* fire = data->getMovement(0)->getMovementBoneData("Layer5");
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->frames().size(), 1u);
    // Checked before anything plays: starting movement 0 shows the bone at once, without an update
    // in between.
    EXPECT_FALSE(hero->getBone("Layer5")->isVisible());  // display -1 in the setup pose
    hero->getAnimation()->playWithIndex(0);
    EXPECT_TRUE(hero->getBone("Layer5")->isVisible());
    EXPECT_TRUE(problems.empty());
}

TEST_F(DocExamples, LayoutAndSceneExamplesLoad) {
    writeLayoutAssets();
    const std::string layout = jsonExample("formats/ui-layout.md", "## Example");
    ASSERT_FALSE(layout.empty());
    layoutFile(layout, "publish/Ui_menu.json");
    // Loaded on its own first, so a broken layout example is reported here and not as a failure of
    // the scene that embeds it.
    eng::ui::Widget* hud = eng::ui::loadLayout("publish/Ui_menu.json");
    ASSERT_NE(hud, nullptr) << problems.at(0);
    for (int tag : {10, 11, 456, 458, 461, 20}) EXPECT_NE(hud->getChildByTag(tag), nullptr) << tag;
    EXPECT_FALSE(hud->getChildByTag(20)->isVisible());

    // The scene example uses the layout above, the font, an export "intro/intro" and an image.
    test::writePng(assets / "menu/title.png", 40, 20, 0xffffffff);
    test::writePng(assets / "intro/intro.png", 64, 64, 0xffffffff);
    assets.write("intro/intro.plist", frameList({"intro/logo.png"}));
    // The smallest export that serves: one bone showing the one frame listed above, and one
    // looping movement.
    assets.write("intro/intro.ExportJson", R"({"armatures":[{"name":"intro",
        "bones":[{"name":"logo","displays":["intro/logo.png"]}],
        "movements":[{"name":"show","duration":10,"loop":true}]}]})");
    const std::string scene = jsonExample("formats/scene-file.md", "## Example");
    ASSERT_FALSE(scene.empty());
    layoutFile(scene, "publish/fmScene.json");
    eng::Node* root = eng::ui::loadSceneFile("publish/fmScene.json");
    ASSERT_NE(root, nullptr) << problems.at(0);
    // The casts check the concrete component class, beyond the mere presence of a component under
    // that name.
    EXPECT_NE(dynamic_cast<eng::ComArmature*>(root->getChildByTag(10004)->getComponent("Armature")), nullptr);
    auto* menu = dynamic_cast<eng::ComLayout*>(root->getChildByTag(10006)->getComponent("Layout"));
    ASSERT_NE(menu, nullptr);
    // Tag 461 was also found in the layout loaded directly, so the component holds the real widget
    // tree.
    EXPECT_NE(menu->getWidget()->getChildByTag(461), nullptr);
    auto* coins = dynamic_cast<eng::ComText*>(root->getChildByTag(456)->getComponent("TextBMFont"));
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->getString(), "0");
    // Covers both loads, as the list was not cleared in between.
    EXPECT_TRUE(problems.empty());
}

}  // namespace
