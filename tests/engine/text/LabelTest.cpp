// Labels: atlas cells, bitmap fonts (and their bad files), system fonts.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/base/Log.h"
#include "engine/text/LabelAtlas.h"
#include "engine/text/LabelBMFont.h"
#include "engine/text/LabelTTF.h"
#include "tests/support/Canvas.h"

using namespace eng;
using test::kBlack;
using test::kRed;
using test::kWhite;
using test::near;

namespace {

// Fixture for tests that read back pixels. The font cache is emptied on both sides of a test, so a
// font parsed by one test is not handed to the next, which may write different text under the same
// path.
class LabelDraw : public test::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        BMFont::clearCache();
    }
    void TearDown() override {
        // Emptied before the base class tears down, the reverse of the order in SetUp.
        BMFont::clearCache();
        DrawTest::TearDown();
    }
};

// ---- LabelAtlas

// Digits strip of 10 × 12 cells in two rows of three: cell i is grey level 20 * (i + 1).
Color4B cellColour(int cell) {
    // The level goes into the red channel alone: cell 0 gives 20 and cell 5 gives 120.
    // Neighbouring cells differ by 20, so a wrong cell shows up as a wrong colour. Cell 11 (240)
    // is the last that fits in eight bits.
    return {std::uint8_t(20 * (cell + 1)), 0, 0, 255};
}

TEST_F(LabelDraw, AtlasPicksCellsFromTheStartChar) {
    // Integer division maps a pixel to its cell. Pixel (25, 13) is in row 1, column 2, so it gets
    // the colour of cell 1 * 3 + 2 = 5.
    test::writePatternPng(assets / "digits.png", 30, 24,
                          [](int x, int y) { return cellColour((y / 12) * 3 + x / 10); });
    RefPtr<LabelAtlas> label = LabelAtlas::create("0415", "digits.png", 10, 12, '0');
    ASSERT_TRUE(label);
    // Four characters of 10 x 12 cells on one line.
    EXPECT_EQ(label->getContentSize(), Size(40, 12));
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(label->cellOf('0'), 0);
    EXPECT_EQ(label->cellOf('5'), 5);
    // '6' would be index 6, but the 3 x 2 strip ends at index 5. '/' comes just before '0' in
    // ASCII, so its index would be negative.
    EXPECT_EQ(label->cellOf('6'), -1);  // past the strip
    EXPECT_EQ(label->cellOf('/'), -1);  // before the start

    // With the default centre anchor the position would be the middle of the label. Anchored at
    // its corner, the label covers x 100..140 and y 100..112.
    label->setAnchorPoint({0, 0});
    label->setPosition(100, 100);
    canvas->draw(label.get());
    // The strip starts at '0', so each digit of "0415" is also its cell index.
    const int shown[] = {0, 4, 1, 5};
    // Samples the middle of each drawn cell, at x = 105, 115, 125 and 135, away from edges where
    // neighbours could blend.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(near(canvas->at(105.0f + 10 * float(i), 106), cellColour(shown[i]))) << i;

    label->setString("9");  // no such cell: blank but still one cell wide
    EXPECT_EQ(label->getString(), "9");
    EXPECT_EQ(label->getContentSize(), Size(10, 12));
    nlohmann::ordered_json d;
    label->describe(d);
    EXPECT_EQ(d["text"], "9");
}

TEST_F(LabelDraw, AtlasRefusesCellsThatDoNotFit) {
    // The picture is 20 x 10: a 30 wide cell exceeds it, a zero wide cell cannot divide it, and
    // the third call names a picture that was never written.
    test::writePng(assets / "small.png", 20, 10, 0xffffffff);
    EXPECT_EQ(LabelAtlas::create("1", "small.png", 30, 10, '0'), nullptr);
    EXPECT_EQ(LabelAtlas::create("1", "small.png", 0, 10, '0'), nullptr);
    EXPECT_EQ(LabelAtlas::create("1", "none.png", 10, 10, '0'), nullptr);
    // One line per refusal. This has to be an ASSERT, because the lines below index into the list.
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0], "small.png: cell size 30x10 does not fit the image 20x10");
    // rfind with position 0 is a starts-with test. The reason after the file name is left open.
    EXPECT_EQ(problems[2].rfind("none.png: ", 0), 0u);
}

// ---- LabelBMFont

// Page 64 × 64: 'A' is a white 8 × 10 block at (0, 0), 'B' a red one at (10, 0).
const char* kFont =
    "info face=\"Test\" size=12 bold=0 italic=0 charset=\"\" unicode=1 padding=0,0,0,0 spacing=1,1\n"
    "common lineHeight=14 base=11 scaleW=64 scaleH=64 pages=1 packed=0\n"
    "page id=0 file=\"page.png\"\n"
    "chars count=3\n"
    "char id=65 x=0 y=0 width=8 height=10 xoffset=1 yoffset=2 xadvance=10 page=0 chnl=15\n"
    "char id=66 x=10 y=0 width=8 height=10 xoffset=0 yoffset=2 xadvance=9 page=0 chnl=15\n"
    "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=5 page=0 chnl=15\n"
    "kernings count=1\n"
    "kerning first=65 second=66 amount=-2\n";

// Draws the page that kFont describes. Ranges are half open, and columns 8 and 9 stay transparent
// between the two glyphs. kFont names the picture without a folder, so it has to be written beside
// the .fnt file that uses it.
void writeFontPage(const test::TempDir& dir, const std::string& name) {
    test::writePatternPng(dir / name, 64, 64, [](int x, int y) {
        if (y < 10 && x < 8) return kWhite;
        if (y < 10 && x >= 10 && x < 18) return kRed;
        return Color4B{0, 0, 0, 0};
    });
}

TEST_F(LabelDraw, BMFontLaysOutGlyphsWithKerning) {
    writeFontPage(assets, "fonts/page.png");
    assets.write("fonts/test.fnt", kFont);
    RefPtr<LabelBMFont> label = LabelBMFont::create("AB", "fonts/test.fnt");
    ASSERT_TRUE(label) << (problems.empty() ? "" : problems[0]);
    EXPECT_EQ(label->getContentSize(), Size(10 - 2 + 9, 14));  // advances plus kerning
    label->setString("A B\nA");
    // The first line is the wider one (24 against 10), and two lines of 14 make 28. The space
    // stands between 'A' and 'B', so the kerning pair does not apply.
    EXPECT_EQ(label->getContentSize(), Size(10 + 5 + 9, 28));
    label->setString("");
    // Empty text has no width but keeps the height of one line.
    EXPECT_EQ(label->getContentSize(), Size(0, 14));

    label->setString("AB");
    label->setAnchorPoint({0, 0});
    label->setPosition(100, 100);
    canvas->draw(label.get());
    // Line top at y = 114; glyphs from 2 below it, 10 tall: rows 102..112.
    EXPECT_TRUE(near(canvas->at(100, 107), kBlack));  // A's x offset
    // The x offset of 1 puts A's 8 columns at 101..109, so 104 is well inside them.
    EXPECT_TRUE(near(canvas->at(104, 107), kWhite));  // A
    EXPECT_TRUE(near(canvas->at(110, 107), kRed));    // B pulled left by kerning: 108..116
    EXPECT_TRUE(near(canvas->at(104, 101), kBlack));  // below the glyph
    EXPECT_TRUE(problems.empty());
}

TEST_F(LabelDraw, BMFontBadFilesAreRefusedWithOneLine) {
    writeFontPage(assets, "page.png");
    test::writePng(assets / "tiny.png", 8, 8, 0xffffffff);
    // Changes the first match in a copy of the text. A pattern that is not found fails the test,
    // since the case would otherwise run on the unbroken font.
    auto replace = [](std::string text, const std::string& from, const std::string& to) {
        auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    const std::string font = kFont;
    struct Case {
        const char* name;
        std::string text;
        std::string problem;
    };
    const Case cases[] = {
        {"empty file", "", "no 'common' line (not a BMFont text file?)"},
        {"truncated mid-line", font.substr(0, font.find("yoffset=2 xadvance=9")),
         "line 6: 'char' lacks 'yoffset'"},
        {"truncated mid-field", font.substr(0, font.find("=0 yoffset=2 xadvance=9")),
         "line 6: malformed field 'xoffset'"},
        {"truncated before the last char", font.substr(0, font.find("char id=32")),
         "declares 3 chars but has 2 (truncated?)"},
        {"unterminated quote", replace(font, "\"page.png\"", "\"page.png"),
         "line 3: unterminated quoted value of 'file'"},
        {"missing page image", replace(font, "page.png", "gone.png"), "page 0 image 'gone.png' not found"},
        {"page not listed", replace(font, "pages=1", "pages=2"), "page 1 is not listed"},
        {"page id out of range", replace(font, "page id=0", "page id=3"),
         "line 3: page id 3 is not below the page count 1"},
        {"bad number", replace(font, "x=10 y=0", "x=1o y=0"), "line 6: 'x' is not a number: '1o'"},
        {"empty number", replace(font, "lineHeight=14", "lineHeight="),
         "line 2: 'lineHeight' is not a number: ''"},
        {"zero line height", replace(font, "lineHeight=14", "lineHeight=0"),
         "line 2: lineHeight must be positive"},
        {"negative size", replace(font, "width=8 height=10 xoffset=0", "width=-8 height=10 xoffset=0"),
         "line 6: char 66 has a negative position or size"},
        {"char outside page", replace(font, "x=10 y=0", "x=60 y=0"),
         "line 6: char 66 lies outside page 0 (64x64)"},
        {"char on a page that is not there", replace(font, "xadvance=9 page=0", "xadvance=9 page=1"),
         "line 6: char 66 is on page 1 of 1"},
        {"char outside a small page", replace(font, "page.png", "tiny.png"),
         "line 5: char 65 lies outside page 0 (8x8)"},
        {"bad kerning", replace(font, "amount=-2", "amount=-2x"), "line 9: 'amount' is not a number: '-2x'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        problems.clear();
        // The cases share the path bad.fnt, so the cache is emptied to have the text written next
        // parsed afresh.
        BMFont::clearCache();
        assets.write("bad.fnt", c.text);
        EXPECT_EQ(LabelBMFont::create("A", "bad.fnt"), nullptr);
        // Exactly one line: a bad file must not set off follow-up messages. A failed ASSERT leaves
        // the whole test, so later cases would not run.
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0], "bad.fnt: " + c.problem);
    }
    problems.clear();
    EXPECT_EQ(LabelBMFont::create("A", "absent.fnt"), nullptr);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rfind("absent.fnt: ", 0), 0u);
}

// ---- LabelTTF

TEST_F(LabelDraw, TTFResolvesArialAndRendersTintedText) {
    // Depends on the machine: a Liberation font has to be installed for this to pass.
    std::string file = LabelTTF::resolveFont("Arial");
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_NE(file.find("Liberation"), std::string::npos) << file;  // the metric twin of Arial

    RefPtr<LabelTTF> label = LabelTTF::create("Hello", "Arial", 24);
    ASSERT_TRUE(label);
    Size hello = label->getContentSize();
    // Loose bounds, because exact glyph sizes depend on the font file and the rasteriser.
    EXPECT_GT(hello.width, 20);
    EXPECT_GT(hello.height, 10);
    label->setString("Hello, world");
    EXPECT_GT(label->getContentSize().width, hello.width);
    EXPECT_EQ(label->getString(), "Hello, world");

    label->setString("\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88");  // full blocks: solid ink
    // Pure red leaves no green or blue in the ink, so text drawn without the tint would be counted
    // in 'other' below.
    label->setColor({255, 0, 0});
    label->setPosition(270, 480);
    canvas->draw(label.get());
    int red = 0, other = 0;
    // Scans 60 pixels of the row through the label's position. Black background and dim red edge
    // pixels fall into neither count, so smoothing at the edges does not disturb the result.
    for (int x = 240; x < 300; ++x) {
        Color4B c = canvas->at(float(x), 480);
        if (c.r > 200 && c.g < 30 && c.b < 30)
            ++red;
        else if (c.g > 30 || c.b > 30)
            ++other;
    }
    EXPECT_GT(red, 10);
    EXPECT_EQ(other, 0);
}

// No canvas here: the director has no renderer.
using LabelLogic = test::EngineTest;

TEST_F(LabelLogic, TTFWorksWithoutRendererAndRefusesBadSizes) {
    // States the precondition: with a renderer present the rest would prove nothing about running
    // without one.
    ASSERT_EQ(Director::get().renderer(), nullptr);
    RefPtr<LabelTTF> label = LabelTTF::create("12", "Arial", 30);
    ASSERT_TRUE(label);
    EXPECT_GT(label->getContentSize().width, 0);
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));
    nlohmann::ordered_json d;
    label->describe(d);
    EXPECT_EQ(d["text"], "12");
    EXPECT_EQ(d["font"], "Arial");
    EXPECT_EQ(LabelTTF::create("x", "Arial", 0), nullptr);
    // The refused size accounts for the single line, so creating and describing the valid label
    // reported nothing.
    EXPECT_EQ(problems.size(), 1u);
}

}  // namespace

// ---- layout only on change

TEST_F(LabelDraw, LabelsLayOutOnlyWhenTheirTextChanges) {
    test::writePatternPng(assets / "digits.png", 30, 24,
                          [](int x, int y) { return cellColour((y / 12) * 3 + x / 10); });
    writeFontPage(assets, "fonts/page.png");
    assets.write("fonts/test.fnt", kFont);
    // One label of each kind behind the common base, so the same sequence of calls checks all
    // three.
    RefPtr<Label> labels[] = {LabelAtlas::create("12", "digits.png", 10, 12, '0'),
                              LabelBMFont::create("AB", "fonts/test.fnt"),
                              LabelTTF::create("12", "Arial", 20)};
    for (const RefPtr<Label>& label : labels) {
        ASSERT_TRUE(label);
        SCOPED_TRACE(label->kind());
        // Taken as a copy, so it still holds the first text after setString has changed the
        // label's.
        const std::string first = label->getString();
        const int start = label->layoutCount();
        // Creating the label counts as its first layout.
        EXPECT_EQ(start, 1);
        for (int frame = 0; frame < 3; ++frame) {  // a HUD writes its numbers every frame
            label->setString(first);
            canvas->draw(label.get());
        }
        // Neither setting an equal string nor drawing may add a layout.
        EXPECT_EQ(label->layoutCount(), start);
        const Size before = label->getContentSize();
        // Doubling the text ("12" to "1212") is a real change and has to widen the label.
        label->setString(first + first);
        EXPECT_EQ(label->layoutCount(), start + 1);
        EXPECT_GT(label->getContentSize().width, before.width);
        label->setString(first);
        // Going back to the first text counts as a change too: the comparison is with the current
        // text, and earlier layouts are not kept for reuse.
        EXPECT_EQ(label->layoutCount(), start + 2);
        EXPECT_EQ(label->getContentSize(), before);
    }
}
