/*
 * Tests the preview tool from both ends: that a real layout gives a picture with content, that bad
 * items are refused with a usable message, and that the command line is parsed as intended. The
 * rendering tests read the committed assets through the shared FileSystem, and output goes to a
 * temporary folder.
 */
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <set>

#include "engine/files/FileSystem.h"
#include "tests/support/TestSupport.h"
#include "tools/preview/Preview.h"

namespace {

class PreviewTest : public ::testing::Test {
protected:
    // The roots belong to a shared object, so TearDown() empties them again for whatever test runs
    // next.
    void SetUp() override { eng::FileSystem::get().setRoots({test::sourceDir() / "assets"}); }
    void TearDown() override { eng::FileSystem::get().setRoots({}); }
    test::TempDir out;
};

TEST_F(PreviewTest, LayoutRendersToANonBlankPng) {
    const auto png = (out / "ui3.png").string();
    std::string error;
    ASSERT_TRUE(preview::renderToPng({"layout:publish/Ui_3.json"}, 1, png, error)) << error;

    SDL_Surface* loaded = IMG_Load(png.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // A PNG may load in another pixel format; after this each pixel is four bytes in the order R,
    // G, B, A, which the loops below rely on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, preview::kWidth);
    EXPECT_EQ(rgba->h, preview::kHeight);
    // The results panel and its text give many colours; a blank or one-colour frame gives one.
    std::set<std::uint32_t> colours;
    std::size_t lit = 0;
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are found by pitch, since a surface row may be longer than width * 4 bytes.
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch);
        for (int x = 0; x < rgba->w; ++x) {
            colours.insert(row[x]);
            const auto* p = reinterpret_cast<const std::uint8_t*>(&row[x]);
            // Leaves out near-black pixels: (20, 20, 20) sums to 60 and is not counted, (21, 20,
            // 20) is.
            if (p[0] + p[1] + p[2] > 60) ++lit;
        }
    }
    SDL_FreeSurface(rgba);
    EXPECT_GT(colours.size(), 50u);
    // More than a tenth of the frame must be lit, so a few stray coloured pixels do not pass.
    EXPECT_GT(lit, static_cast<std::size_t>(preview::kWidth * preview::kHeight / 10));
}

TEST_F(PreviewTest, BadItemsFailWithOneLineNamingTheItem) {
    const struct {
        const char* item;
        const char* mentions;
    } cases[] = {
        {"layout:publish/nope.json", "publish/nope.json"},
        {"armature:renzhe#no-such-movement", "no movement"},
        {"armature:nobody#0", "nobody"},
        {"armature:renzhe#0@99999", "past the end"},
        {"picture:x.png", "not an item"},
        {"chunk:map/z9.tmx", "map/z9.tmx"},
    };
    for (const auto& c : cases) {
        std::string error;
        // A good item comes first, so the message must name the item that failed and not simply
        // the first one.
        SDL_Surface* shot = preview::render({"image:bg/m1_bk.png", c.item}, 1, error);
        EXPECT_EQ(shot, nullptr) << c.item;
        if (shot) SDL_FreeSurface(shot);
        // rfind with position 0 matches only at the start, so the error has to begin with the item
        // and a colon, as in "picture:x.png: ".
        EXPECT_EQ(error.rfind(std::string(c.item) + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(PreviewArgs, ParsesTheCommandLine) {
    std::string error;
    // Options may stand before or after the plain arguments, and --assets may be repeated. The
    // first plain argument is the output and the rest are items.
    auto r = preview::parseArgs(
        {"--assets", "a", "--frames", "30", "o.png", "layout:x", "image:y", "--assets", "b"}, error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->out, "o.png");
    EXPECT_EQ(r->items, (std::vector<std::string>{"layout:x", "image:y"}));
    EXPECT_EQ(r->frames, 30);
    EXPECT_EQ(r->assets.size(), 2u);
    // In order: an output without items, nothing at all, a frame count of zero, an option without
    // its value, an unknown option.
    for (const auto& bad : std::vector<std::vector<std::string>>{{"o.png"},
                                                                 {},
                                                                 {"--frames", "0", "o.png", "image:x"},
                                                                 {"--frames"},
                                                                 {"--what", "o.png", "image:x"}}) {
        EXPECT_FALSE(preview::parseArgs(bad, error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
