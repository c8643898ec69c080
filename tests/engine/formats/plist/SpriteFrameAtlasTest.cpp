// The plist atlas reader: frames registered from the layouts packers write, and broken lists that
// register nothing and say why in one line.
#include "engine/formats/plist/SpriteFrameAtlas.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/files/FileSystem.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "tests/support/TestSupport.h"

namespace {

// Gives each test a temporary asset folder with a 64x32 sheet image in it, and collects log lines
// in problems. The image size matters, because the reader compares frame rectangles with it.
class SpriteFrameAtlasTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::FileSystem::get().setRoots({dir.path()});
        eng::log::setCapture(&problems);
        test::writePng(dir / "atlas/sheet.png", 64, 32, 0x336699ff);
    }
    void TearDown() override {
        // Both caches and the pool outlive a single test. Without this, a later test could find a
        // frame such as "good" or a texture registered by an earlier one.
        eng::SpriteFrameCache::get().clear();
        eng::TextureCache::get().clear();
        eng::AutoreleasePool::instance().drain();
        // The log must stop writing to problems before the fixture destroys it.
        eng::log::setCapture(nullptr);
        eng::FileSystem::get().setRoots({});
    }
    // Wraps the two fragments in a complete plist. They are pasted in unescaped, so a test can
    // pass broken structure such as a key without a value.
    void writePlist(const std::string& rel, const std::string& frames, const std::string& metadata) {
        dir.write(rel, R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict><key>frames</key><dict>)" +
                           frames + "</dict><key>metadata</key><dict>" + metadata + "</dict></dict></plist>");
    }

    test::TempDir dir;
    std::vector<std::string> problems;
};

// Builds one frame entry in the layout 2 spelling; rest is added after the rectangle, inside the
// same dict.
std::string frame2(const std::string& name, const std::string& rect, const std::string& rest = "") {
    return "<key>" + name + "</key><dict><key>frame</key><string>" + rect + "</string>" + rest + "</dict>";
}
// Used to build very deep nesting without writing it out.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The image name has no folder, so it is looked up beside the list: for atlas/sheet.plist it means
// atlas/sheet.png.
const std::string kMeta2 =
    "<key>format</key><integer>2</integer><key>textureFileName</key><string>sheet.png</string>";

TEST_F(SpriteFrameAtlasTest, Layout2RegistersEveryFrameOnTheImageBesideTheList) {
    writePlist("atlas/sheet.plist",
               frame2("hero_01.png", "{{2,4},{20,10}}",
                      "<key>offset</key><string>{1.5,-2}</string><key>rotated</key><false/>"
                      "<key>sourceColorRect</key><string>{{3,0},{20,10}}</string>"
                      "<key>sourceSize</key><string>{26,14}</string>") +
                   // Rotated: 30 x 8 before the turn, 8 x 30 in the image.
                   frame2("hero_02.png", "{ { 40 , 1 } , { 30 , 8 } }", "<key>rotated</key><true/>"),
               kMeta2);
    // The streamed text is evaluated only if the load fails, so at(0) does not touch the empty
    // list of a successful run.
    ASSERT_TRUE(eng::loadSpriteFrames("atlas/sheet.plist")) << problems.at(0);
    EXPECT_TRUE(problems.empty());

    eng::Texture* texture = eng::TextureCache::get().find("atlas/sheet.png");
    ASSERT_NE(texture, nullptr);
    eng::SpriteFrame* a = eng::SpriteFrameCache::get().find("hero_01.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->texture(), texture);
    // The rectangle is kept as written, while trimming shows up separately in the offset and the
    // larger original size of 26x14.
    EXPECT_EQ(a->rect(), eng::Rect(2, 4, 20, 10));
    EXPECT_FALSE(a->rotated());
    EXPECT_EQ(a->offset(), eng::Vec2(1.5f, -2));
    EXPECT_EQ(a->originalSize(), eng::Size(26, 14));

    eng::SpriteFrame* b = eng::SpriteFrameCache::get().find("hero_02.png");
    ASSERT_NE(b, nullptr);
    // The list gives 30x8 as the size before the turn, so the stored cell swaps it. This also
    // decides whether the frame fits: 40 + 8 = 48 and 1 + 30 = 31 lie within 64x32, while
    // unswapped 40 + 30 = 70 would not.
    EXPECT_TRUE(b->rotated());
    EXPECT_EQ(b->rect(), eng::Rect(40, 1, 8, 30));   // the cell as it lies in the image
    EXPECT_EQ(b->originalSize(), eng::Size(30, 8));  // untrimmed: the frame's own size
    EXPECT_EQ(b->offset(), eng::Vec2(0, 0));
}

// Loads the XML example out of the format document itself, so the document and the reader cannot
// drift apart unnoticed.
TEST_F(SpriteFrameAtlasTest, TheDocumentedExampleReadsAsDescribed) {
    std::ifstream in(test::sourceDir() / "docs/formats/atlas.md");
    std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto begin = doc.find("```xml\n");
    // 7 is the length of the opening fence with its line end, so the search for the closing fence
    // starts after it.
    auto end = doc.find("```", begin + 7);
    ASSERT_NE(end, std::string::npos);
    // The example is loaded against the image from SetUp, so its rectangles have to fit into
    // 64x32.
    dir.write("atlas/sheet.plist", doc.substr(begin + 7, end - begin - 7));
    ASSERT_TRUE(eng::loadSpriteFrames("atlas/sheet.plist")) << problems.at(0);
    eng::SpriteFrame* b = eng::SpriteFrameCache::get().find("hero_02.png");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->rotated());
    EXPECT_EQ(b->rect(), eng::Rect(40, 1, 8, 30));
    EXPECT_TRUE(eng::SpriteFrameCache::get().contains("hero_01.png"));
}

// Covers the layout 3 key names, a second name for a frame, and an image path that takes
// precedence over the one in the metadata.
TEST_F(SpriteFrameAtlasTest, Layout3WithAliasesAndAnImageGivenByTheCaller) {
    test::writePng(dir / "other/real.png", 16, 16, 0xffffffff);
    writePlist("atlas/three.plist",
               "<key>a</key><dict><key>aliases</key><array><string>a_alias</string></array>"
               "<key>spriteOffset</key><string>{0,1}</string><key>spriteSize</key><string>{4,4}</string>"
               "<key>spriteSourceSize</key><string>{6,6}</string><key>textureRect</"
               "key><string>{{12,12},{4,4}}</string>"
               "<key>textureRotated</key><false/></dict>",
               "<key>format</key><integer>3</integer><key>textureFileName</key><string>missing.png</string>");
    // missing.png does not exist, so the load would fail if the metadata's image were used despite
    // the second argument.
    ASSERT_TRUE(eng::loadSpriteFrames("atlas/three.plist", "other/real.png")) << problems.at(0);
    eng::SpriteFrame* a = eng::SpriteFrameCache::get().find("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(eng::SpriteFrameCache::get().find("a_alias"), a);
    // A width of 16 identifies the caller's image, since the sheet from SetUp is 64 wide.
    EXPECT_EQ(a->texture()->width(), 16);
    // 12 + 4 = 16 ends exactly on the image's edge, which still counts as inside.
    EXPECT_EQ(a->rect(), eng::Rect(12, 12, 4, 4));
    EXPECT_EQ(a->offset(), eng::Vec2(0, 1));
    EXPECT_EQ(a->originalSize(), eng::Size(6, 6));
}

TEST_F(SpriteFrameAtlasTest, BrokenListsRegisterNothingAndSayWhyOnce) {
    // Placed ahead of a broken entry in several cases, so that the reader has already accepted one
    // frame when it meets the fault. Nothing may be registered until the whole list has passed.
    const std::string good = frame2("good", "{{0,0},{4,4}}");
    // The bounds cases rest on the 64x32 sheet. "outside" reaches 60 + 10 = 70, past the width.
    // "rotated outside" would fit as written, but turned it is 10x40 and passes the height of 32.
    // In "very deep XML" the second <dict> stands where a key belongs, so the reader stops there
    // instead of going down.
    struct Case {
        const char* what;
        std::string frames;
        std::string metadata;
        // Part of the expected line; where it names the frame or file, those have to appear in the
        // message too.
        std::string message;
    } cases[] = {
        {"short rect", good + frame2("f", "{{0,0},{10}}"), kMeta2,
         "frame 'f': 'frame' '{{0,0},{10}}' is not like {{x,y},{w,h}}"},
        {"text after rect", frame2("f", "{{0,0},{1,1}}x"), kMeta2, "is not like {{x,y},{w,h}}"},
        {"nan", frame2("f", "{{nan,0},{1,1}}"), kMeta2, "is not like {{x,y},{w,h}}"},
        {"huge number", frame2("f", "{{1e99,0},{1,1}}"), kMeta2, "is not like {{x,y},{w,h}}"},
        {"no area", frame2("f", "{{0,0},{0,4}}"), kMeta2, "has a negative corner or no area"},
        {"negative corner", frame2("f", "{{-1,0},{2,2}}"), kMeta2, "has a negative corner or no area"},
        {"outside", good + frame2("f", "{{60,0},{10,10}}"), kMeta2,
         "frame 'f': '{{60,0},{10,10}}' lies outside the 64x32 image 'atlas/sheet.png'"},
        {"rotated outside", frame2("f", "{{0,0},{40,10}}", "<key>rotated</key><true/>"), kMeta2,
         "'{{0,0},{40,10}}' (rotated) lies outside the 64x32 image"},
        {"bad offset", frame2("f", "{{0,0},{1,1}}", "<key>offset</key><string>{1;2}</string>"), kMeta2,
         "frame 'f': 'offset' '{1;2}' is not like {x,y}"},
        {"bad source size", frame2("f", "{{0,0},{1,1}}", "<key>sourceSize</key><string>{0,2}</string>"),
         kMeta2, "'sourceSize' '{0,2}' is not a size like {w,h}"},
        {"rotated as text", frame2("f", "{{0,0},{1,1}}", "<key>rotated</key><string>true</string>"), kMeta2,
         "frame 'f': 'rotated' is not <true/> or <false/>"},
        {"rect as integer", "<key>f</key><dict><key>frame</key><integer>3</integer></dict>", kMeta2,
         "frame 'f': 'frame' is not a <string>"},
        {"no rect", "<key>f</key><dict><key>offset</key><string>{0,0}</string></dict>", kMeta2,
         "frame 'f': no 'frame'"},
        {"frame not a dict", "<key>f</key><string>{{0,0},{1,1}}</string>", kMeta2,
         "frame 'f': is not a <dict>"},
        {"key without value", good + "<key>f</key>", kMeta2, "'frames' has no value after key 'f'"},
        {"value without key", good + "<string>x</string>", kMeta2,
         "'frames' has <string> where a <key> should be"},
        {"empty name", frame2("", "{{0,0},{1,1}}"), kMeta2, "a frame has an empty name"},
        {"very deep XML", "<key>f</key>" + repeat("<dict>", 100000) + repeat("</dict>", 100000), kMeta2,
         "frame 'f': has <dict> where a <key> should be"},
        {"duplicate", good + good, kMeta2, "frame name 'good' appears twice"},
        {"no frames", "", kMeta2, "'frames' is empty"},
        {"format 0", good, "<key>format</key><integer>0</integer>", "metadata 'format' '0' is not 1, 2 or 3"},
        {"format as text", good, "<key>format</key><string>2</string>",
         "metadata 'format' is not an <integer>"},
        {"no image", good, "<key>format</key><integer>2</integer>",
         "no image given and no metadata 'textureFileName'"},
        {"missing image", good, "<key>textureFileName</key><string>nope.png</string>",
         "atlas/nope.png: not found"},
        {"alias not text",
         "<key>a</key><dict><key>textureRect</key><string>{{0,0},{1,1}}</string>"
         "<key>aliases</key><array><integer>1</integer></array></dict>",
         "<key>format</key><integer>3</integer><key>textureFileName</key><string>sheet.png</string>",
         "frame 'a': an alias is not a non-empty <string>"},
    };
    for (const Case& c : cases) {
        problems.clear();
        writePlist("atlas/bad.plist", c.frames, c.metadata);
        EXPECT_FALSE(eng::loadSpriteFrames("atlas/bad.plist")) << c.what;
        // One fault gives one line, even though the list cannot be used at all; the check also
        // guards the index below.
        ASSERT_EQ(problems.size(), 1u) << c.what;
        EXPECT_NE(problems[0].find(c.message), std::string::npos) << c.what << ": " << problems[0];
        // Shows that a good frame read before the fault was not left behind in the cache.
        EXPECT_FALSE(eng::SpriteFrameCache::get().contains("good")) << c.what;
    }
}

// Here the text is the entire file rather than two fragments, which allows cut-off XML and a wrong
// root or top level.
TEST_F(SpriteFrameAtlasTest, FilesThatAreNoFrameListSayWhyOnce) {
    struct Case {
        const char* what;
        std::string text;
        std::string message;
    } cases[] = {
        {"truncated", "<plist><dict><key>frames</key><dict>", "atlas/x.plist: XML error at byte"},
        {"empty", "", "atlas/x.plist: XML error at byte 0"},
        {"not a plist", "<map/>", "the root element is not <plist>"},
        {"array at the top", "<plist><array/></plist>", "the top level is not a <dict>"},
        {"no frames", "<plist><dict><key>metadata</key><dict/></dict></plist>", "no 'frames' dictionary"},
        {"metadata not a dict", "<plist><dict><key>metadata</key><true/></dict></plist>",
         "'metadata' is not a <dict>"},
    };
    // "metadata not a dict" has no 'frames' either, yet the one line names the metadata, so that
    // check has to come before the one for missing frames.
    for (const Case& c : cases) {
        problems.clear();
        dir.write("atlas/x.plist", c.text);
        EXPECT_FALSE(eng::loadSpriteFrames("atlas/x.plist")) << c.what;
        ASSERT_EQ(problems.size(), 1u) << c.what;
        EXPECT_NE(problems[0].find(c.message), std::string::npos) << c.what << ": " << problems[0];
    }
    problems.clear();
    EXPECT_FALSE(eng::loadSpriteFrames("atlas/none.plist"));
    // Compares the whole list, so the wording must match in full and no second line may follow.
    EXPECT_EQ(problems, std::vector<std::string>{"atlas/none.plist: not found"});
}

}  // namespace
