/*
 * Checks the layout loader from both sides: which JSON files it refuses, and what widget tree it
 * builds from good ones. Small helpers build JSON text, the fixture writes it to publish/t.json,
 * and loadLayout turns it into widgets or returns null. Refusals are driven by a table in which a
 * file must yield exactly one message with its name and the fault. The remaining tests look
 * widgets up by tag and compare their fields, image sources and text.
 */
#include <gtest/gtest.h>

#include "engine/render/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/NodeText.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TextBMFont.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using eng::ui::loadLayout;

// Wraps a root widget in a valid header, so a case can concentrate on the widget part.
std::string doc(const std::string& root) {
    return R"({"version":1,"designWidth":540,"designHeight":960,"root":)" + root + "}";
}

// Builds a chain of panels from the inside out. The depth counts the root: nested(1) is a lone
// panel and nested(3) is a panel in a panel in a panel.
std::string nested(int depth) {
    std::string s = R"({"type":"Panel"})";
    for (int i = 1; i < depth; ++i) s = R"({"type":"Panel","children":[)" + s + "]}";
    return s;
}

// Builds a flat tree whose count includes the root, so many(3) is a root with two children. The
// comma is left out before the first child.
std::string many(int count) {
    std::string s = R"({"type":"Panel","children":[)";
    for (int i = 1; i < count; ++i) s += std::string(i > 1 ? "," : "") + R"({"type":"Panel"})";
    return s + "]}";
}

// One row of the table of refused files. The problem is a part of the expected message, so a row
// may leave out details such as the exact range.
struct BadCase {
    const char* label;
    std::string json;  // empty: no file at all
    std::string problem;
};

class LayoutErrors : public uitest::UiTest {};

TEST_F(LayoutErrors, EachBadFileFailsWithOneLineNamingFileAndPath) {
    // Paths in the messages count children from 0, so the third child is children[2]. Limits are
    // probed one step beyond: 33 levels against 32, 4097 widgets against 4096. Numbers fail in two
    // ways: 1e300 still fits a double and is out of range, while 1e400 overflows and is rejected
    // as JSON. The 200 open brackets meet a separate limit on the nesting of the JSON itself,
    // before any widget is looked at.
    const std::vector<BadCase> cases = {
        {"no file", "", "publish/t.json: not found"},
        {"not json", "{\"version\":1,", "publish/t.json: not valid JSON"},
        {"top not object", "[1]", "expected object"},
        {"version", R"({"version":2,"designWidth":540,"designHeight":960,"root":{"type":"Panel"}})",
         "version: out of range 1..1"},
        {"no design", R"({"version":1,"root":{"type":"Panel"}})", "designWidth: missing"},
        {"no root", R"({"version":1,"designWidth":540,"designHeight":960})", "root: missing"},
        {"tag type",
         doc(R"({"type":"Panel","children":[{"type":"Panel"},{"type":"Panel"},{"type":"Panel","tag":"3"}]})"),
         "root.children[2].tag: expected integer"},
        {"tag float", doc(R"({"type":"Panel","tag":1.5})"), "root.tag: expected integer"},
        {"no type", doc(R"({"tag":1})"), "root.type: missing"},
        {"unknown type", doc(R"({"type":"Slider"})"), "root.type: unknown widget type \"Slider\""},
        {"unknown key", doc(R"({"type":"Panel","colour":[1,2,3]})"), "root.colour: unknown key"},
        {"key of other type", doc(R"({"type":"Panel","text":"x"})"), "root.text: unknown key"},
        {"absurd width", doc(R"({"type":"Panel","width":1e9})"), "root.width: out of range 0..16384"},
        {"huge x", doc(R"({"type":"Panel","x":1e300})"), "root.x: out of range"},
        {"overflowing number", doc(R"({"type":"Panel","x":1e400})"), "not valid JSON"},
        {"negative height", doc(R"({"type":"Panel","height":-1})"), "root.height: out of range"},
        {"opacity", doc(R"({"type":"Panel","opacity":300})"), "root.opacity: out of range 0..255"},
        {"colour size", doc(R"({"type":"Panel","color":[1,2]})"), "root.color: expected [r,g,b]"},
        {"colour value", doc(R"({"type":"Panel","color":[1,2,256]})"), "root.color: expected [r,g,b]"},
        {"visible type", doc(R"({"type":"Panel","visible":1})"), "root.visible: expected boolean"},
        {"children type", doc(R"({"type":"Panel","children":{}})"), "root.children: expected array"},
        {"child not object", doc(R"({"type":"Panel","children":[3]})"), "root.children[0]: expected object"},
        {"too deep", doc(nested(33)), "nested deeper than 32"},
        {"too many", doc(many(4097)), "more than 4096 widgets"},
        {"json too deep", std::string(200, '['), "nested deeper than 128 levels"},
        {"image and colour", doc(R"({"type":"Panel","image":"img/a.png","backgroundColor":[0,0,0,0]})"),
         "root: has both image and backgroundColor"},
        {"image view no image", doc(R"({"type":"ImageView"})"), "root.image: missing"},
        {"button no normal", doc(R"({"type":"Button"})"), "root.normal: missing"},
        {"missing image", doc(R"({"type":"Panel","children":[{"type":"ImageView","image":"img/zz.png"}]})"),
         "root.children[0].image: no atlas frame or image file \"img/zz.png\""},
        {"missing pressed", doc(R"({"type":"Button","normal":"img/a.png","pressed":"img/zz.png"})"),
         "root.pressed: no atlas frame or image file"},
        {"missing font", doc(R"({"type":"TextBMFont","font":"fonts/zz.fnt"})"),
         "root.font: no file \"fonts/zz.fnt\""},
        {"atlas start",
         doc(R"({"type":"TextAtlas","image":"img/strip.png","cellWidth":10,"cellHeight":16,"startChar":"01"})"),
         "root.startChar: expected one character"},
        {"atlas cell",
         doc(R"({"type":"TextAtlas","image":"img/strip.png","cellWidth":0,"cellHeight":16,"startChar":"0"})"),
         "root.cellWidth: out of range 1..4096"},
        {"bar direction", doc(R"({"type":"LoadingBar","image":"img/a.png","direction":"up"})"),
         "root.direction: expected \"left\" or \"right\""},
        {"bar percent", doc(R"({"type":"LoadingBar","image":"img/a.png","percent":101})"),
         "root.percent: out of range 0..100"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The rows share one path. Without the removal, a row with no file would read what an
        // earlier row left behind, wherever it stood in the table.
        std::filesystem::remove(assets / "publish/t.json");
        if (!c.json.empty()) layoutFile(c.json);
        // Cleared right before the load, so the count below covers the loader's own messages.
        problems.clear();
        EXPECT_EQ(loadLayout("publish/t.json"), nullptr);
        // Checked with ASSERT because problems[0] is read next. Exactly one message also means
        // that loading stops at the first fault.
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find("publish/t.json"), std::string::npos) << problems[0];
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    }
}

// Counterpart of the "too deep" and "too many" rows: the limit itself is still allowed, so
// together they fix the boundary at 32 levels and 4096 widgets.
TEST_F(LayoutErrors, LimitsThemselvesAreAccepted) {
    for (const std::string& json : {doc(nested(32)), doc(many(4096))}) {
        layoutFile(json);
        EXPECT_NE(loadLayout("publish/t.json"), nullptr);
    }
    EXPECT_TRUE(problems.empty());
}

class LayoutBuild : public uitest::UiTest {};

TEST_F(LayoutBuild, BuildsEveryWidgetTypeWithItsFields) {
    // One widget of each type, mostly with a tag so it can be fetched again. The "_note" key is
    // accepted here, whereas an unknown key such as "colour" is refused in the table above. Fields
    // left out on purpose show the defaults checked below.
    layoutFile(doc(R"({"type":"Panel","name":"hud","_note":"comments are ignored","children":[
        {"type":"ImageView","tag":10,"image":"img/a.png","x":100,"y":200,"opacity":128,"color":[10,20,30],
         "visible":false,"z":3,"rotation":90,"scaleX":2},
        {"type":"LoadingBar","tag":11,"image":"img/a.png","percent":40,"direction":"right"},
        {"type":"TextBMFont","tag":456,"font":"fonts/f.fnt","text":"101","anchorX":0},
        {"type":"TextAtlas","tag":458,"image":"img/strip.png","cellWidth":10,"cellHeight":16,"startChar":"0",
         "text":"123"},
        {"type":"Text","tag":12,"text":"Hi","size":20},
        {"type":"Button","tag":461,"normal":"img/a.png","pressed":"img/b.png","width":60,"title":"01",
         "titleFont":"fonts/f.fnt"},
        {"type":"Panel","tag":20,"width":540,"height":80,"backgroundColor":[0,0,0,128],
         "children":[{"type":"Button","tag":21,"normal":"img/b.png"}]}
    ]})"));
    eng::ui::Widget* root = loadLayout("publish/t.json");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(root->getName(), "hud");
    // The root gives no width or height, so it takes both from the header that doc() writes.
    EXPECT_EQ(root->getContentSize(), eng::Size(540, 960));  // root panel: the design size
    EXPECT_EQ(root->getAnchorPoint(), eng::Vec2(0, 0));

    auto* image = dynamic_cast<eng::ui::ImageView*>(root->getChildByTag(10));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getContentSize(), eng::Size(40, 20));  // the image's own size
    EXPECT_EQ(image->getPosition(), eng::Vec2(100, 200));
    // No anchor was given: an image defaults to its centre, while the root panel above sits on its
    // corner.
    EXPECT_EQ(image->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_EQ(image->getOpacity(), 128);
    EXPECT_EQ(image->getColor(), (eng::Color3B{10, 20, 30}));
    EXPECT_FALSE(image->isVisible());
    EXPECT_EQ(image->getLocalZOrder(), 3);
    EXPECT_EQ(image->getRotation(), 90);
    EXPECT_EQ(image->getScaleX(), 2);
    // The file sets scaleX alone, and the other axis must stay at 1.
    EXPECT_EQ(image->getScaleY(), 1);
    // An image does not take touches by default; the button further down does.
    EXPECT_FALSE(image->isTouchEnabled());

    auto* bar = dynamic_cast<eng::ui::LoadingBar*>(root->getChildByTag(11));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getPercent(), 40);
    EXPECT_EQ(bar->getDirection(), eng::ui::LoadingBar::Direction::Right);

    auto* coins = dynamic_cast<eng::ui::TextBMFont*>(root->getChildByTag(456));
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->getString(), "101");
    // With only anchorX given, the vertical anchor keeps its default of 0.5.
    EXPECT_EQ(coins->getAnchorPoint(), eng::Vec2(0, 0.5f));
    EXPECT_GT(coins->getContentSize().width, 0);

    auto* digits = dynamic_cast<eng::ui::TextAtlas*>(root->getChildByTag(458));
    ASSERT_NE(digits, nullptr);
    // Three digits in cells of 10 x 16 give 30 x 16.
    EXPECT_EQ(digits->getContentSize(), eng::Size(30, 16));

    auto* text = dynamic_cast<eng::ui::Text*>(root->getChildByTag(12));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "Hi");

    auto* button = dynamic_cast<eng::ui::Button*>(root->getChildByTag(461));
    ASSERT_NE(button, nullptr);
    // Each dimension falls back on its own: the height comes from the 40 x 20 picture although the
    // width is overridden.
    EXPECT_EQ(button->getContentSize(), eng::Size(60, 20));  // width given, height of the image
    EXPECT_TRUE(button->isTouchEnabled());
    ASSERT_NE(button->getTitleNode(), nullptr);

    // Lookup by tag is of direct children only.
    EXPECT_EQ(root->getChildByTag(21), nullptr);
    ASSERT_NE(root->getChildByTag(20), nullptr);
    // The nested button is reached by asking its own parent, one level at a time.
    EXPECT_NE(root->getChildByTag(20)->getChildByTag(21), nullptr);
    EXPECT_EQ(root->getChildByTag(999), nullptr);
}

TEST_F(LayoutBuild, ImagesComeFromRegisteredFramesBeforeFiles) {
    // Both frames are cut from this texture, in pieces of 10 x 16. That differs from the 40 x 20
    // of img/a.png, so a widget's size tells which source was used.
    eng::Texture* t = eng::TextureCache::get().load("img/strip.png");
    ASSERT_NE(t, nullptr);
    // A frame whose name is also the path of another file: the frame wins.
    eng::SpriteFrameCache::get().add("img/a.png", eng::SpriteFrame::create(t, eng::Rect(0, 0, 10, 16)));
    // This name has no folder or extension, unlike the picture paths, and shows that a frame can
    // be named freely.
    eng::SpriteFrameCache::get().add("cell", eng::SpriteFrame::create(t, eng::Rect(10, 0, 10, 16)));
    layoutFile(doc(R"({"type":"Panel","children":[{"type":"ImageView","tag":1,"image":"img/a.png"},
                                                   {"type":"ImageView","tag":2,"image":"cell"}]})"));
    eng::ui::Widget* root = loadLayout("publish/t.json");
    ASSERT_NE(root, nullptr);
    // A size of 40 x 20 here would mean that the file had been preferred to the frame.
    EXPECT_EQ(root->getChildByTag(1)->getContentSize(), eng::Size(10, 16));
    EXPECT_EQ(root->getChildByTag(2)->getContentSize(), eng::Size(10, 16));
}

TEST_F(LayoutBuild, LoadingBarClampsAndTextIsSetThroughOneCall) {
    // Percent and text are left out, so the widgets start from their defaults.
    layoutFile(doc(R"({"type":"Panel","children":[{"type":"LoadingBar","tag":1,"image":"img/a.png"},
        {"type":"TextBMFont","tag":2,"font":"fonts/f.fnt"},
        {"type":"TextAtlas","tag":3,"image":"img/strip.png","cellWidth":10,"cellHeight":16,"startChar":"0"}]})"));
    eng::ui::Widget* root = loadLayout("publish/t.json");
    ASSERT_NE(root, nullptr);
    auto* bar = static_cast<eng::ui::LoadingBar*>(root->getChildByTag(1));
    // A bar without a percent in the file starts full.
    EXPECT_EQ(bar->getPercent(), 100);
    // Pairs of value set and value expected: one in range, one below, one above and NaN. NaN
    // compares false with both bounds, so plain range checks would let it through, and it has to
    // be turned into 0 explicitly. The first entry spells out std::pair so that the others can be
    // bare braces.
    for (auto [in, out] : {std::pair{50.0f, 50.0f}, {-5.0f, 0.0f}, {250.0f, 100.0f}, {NAN, 0.0f}}) {
        bar->setPercent(in);
        EXPECT_EQ(bar->getPercent(), out);
    }
    // The same call serves both kinds of text widget, and its result tells whether the node could
    // take text.
    EXPECT_TRUE(eng::ui::setNodeText(root->getChildByTag(2), "1500"));
    EXPECT_EQ(static_cast<eng::ui::TextBMFont*>(root->getChildByTag(2))->getString(), "1500");
    EXPECT_TRUE(eng::ui::setNodeText(root->getChildByTag(3), "42"));
    // Two digits of 10 x 16 each, so the new text has also been laid out and not just stored.
    EXPECT_EQ(root->getChildByTag(3)->getContentSize(), eng::Size(20, 16));
    // A node that shows no text and a null node both give false, so a caller can pass on the
    // result of a failed tag lookup directly.
    EXPECT_FALSE(eng::ui::setNodeText(bar, "1"));
    EXPECT_FALSE(eng::ui::setNodeText(nullptr, "1"));
}

}  // namespace
