// Images decoded on worker threads: the same pixels as a decode on the spot, the size known before
// the pixels, damaged files named once when their decode fails, and decodes nobody started run
// where they are needed once the workers stop.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/base/AutoreleasePool.h"
#include "engine/files/FileSystem.h"
#include "engine/render/ImageDecoder.h"
#include "engine/scene/Sprite.h"
#include "tests/support/Canvas.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ImageDecode : public test::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        if (!ImageDecoder::available()) GTEST_SKIP() << "no worker decoding in this build";
        test::writePatternPng(assets / "quad.png", 40, 20,
                              [](int x, int y) { return test::quadrant((x + 0.5f) / 40, (y + 0.5f) / 20); });
    }
    void TearDown() override {
        ImageDecoder::get().stop();
        DrawTest::TearDown();
    }
};

TEST_F(ImageDecode, EveryShippedImageDecodesToTheSamePixelsOnAWorker) {
    const fs::path shipped = test::sourceDir() / "assets";
    FileSystem::get().setRoots({shipped});
    std::vector<std::string> images;
    for (const auto& e : fs::recursive_directory_iterator(shipped))
        if (e.path().extension() == ".png") images.push_back(e.path().lexically_relative(shipped).string());
    ASSERT_GT(images.size(), 50u);

    // On the spot (SDL_image), as the tools and tests load.
    std::vector<RefPtr<Texture>> direct;
    for (const std::string& image : images) direct.emplace_back(TextureCache::get().load(image));
    TextureCache::get().clear();

    ImageDecoder::get().start(3);
    std::vector<RefPtr<Texture>> deferred;
    for (const std::string& image : images) deferred.emplace_back(TextureCache::get().load(image));
    for (std::size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(images[i]);
        ASSERT_TRUE(direct[i] && deferred[i]);
        // The size comes from the header, before any pixel.
        EXPECT_EQ(deferred[i]->size(), direct[i]->size());
    }
    for (std::size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(images[i]);
        SDL_Surface* a = direct[i]->surface();
        SDL_Surface* b = deferred[i]->surface();
        ASSERT_TRUE(a && b);
        EXPECT_EQ(deferred[i]->isOpaque(), direct[i]->isOpaque());
        bool same = a->w == b->w && a->h == b->h;
        for (int y = 0; same && y < a->h; ++y)
            same =
                std::memcmp(static_cast<std::uint8_t*>(a->pixels) + y * a->pitch,
                            static_cast<std::uint8_t*>(b->pixels) + y * b->pitch, std::size_t(a->w) * 4) == 0;
        EXPECT_TRUE(same) << "pixels differ";
    }
    EXPECT_TRUE(problems.empty());
}

TEST_F(ImageDecode, BadFilesAreNamedOnceAtLoadOrWhenTheirDecodeFails) {
    const std::string good = readFile(assets / "quad.png");
    ASSERT_GT(good.size(), 40u);
    auto withSize = [&](std::uint32_t w, std::uint32_t h) {
        std::string s = good;
        for (int i = 0; i < 4; ++i) {
            s[16 + i] = char((w >> (24 - 8 * i)) & 0xFF);
            s[20 + i] = char((h >> (24 - 8 * i)) & 0xFF);
        }
        return s;
    };
    struct Case {
        const char* file;
        std::string contents;
        bool refusedAtLoad;  // else: loaded with its header's size, named when the decode fails
    };
    const Case cases[] = {
        {"cut.png", good.substr(0, good.size() / 2), false},
        {"garbled.png", good.substr(0, 41) + std::string(good.size() - 41, 'x'), false},
        {"header-only.png", good.substr(0, 8 + 8 + 13 + 4), false},
        {"signature.png", good.substr(0, 8), true},
        {"short-header.png", good.substr(0, 20), true},
        {"empty-image.png", withSize(0, 20), true},
        {"huge.png", withSize(100000, 100000), true},
        {"not-png.png", "\x89PNX\r\n\x1a\nnot really", true},
    };
    ImageDecoder::get().start(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        assets.write(c.file, c.contents);
        problems.clear();
        RefPtr<Texture> t = TextureCache::get().load(c.file);
        if (c.refusedAtLoad) {
            EXPECT_EQ(t.get(), nullptr);
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_EQ(problems[0].rfind(std::string(c.file) + ": cannot decode image: ", 0), 0u)
                << problems[0];
            continue;
        }
        ASSERT_NE(t.get(), nullptr);
        EXPECT_EQ(t->size(), Size(40, 20));
        EXPECT_TRUE(problems.empty());
        // The director's frame takes the result in and names the file, without being asked to draw it.
        ImageDecoder::get().waitIdle();
        frames(1);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].rfind(std::string(c.file) + ": cannot decode image: ", 0), 0u) << problems[0];
        EXPECT_FALSE(t->hasPixels());
        EXPECT_EQ(t->surface(), nullptr);
        // Drawn, it draws nothing and says nothing more.
        RefPtr<Sprite> s = Sprite::createWithTexture(t.get());
        ASSERT_TRUE(s);
        s->setPosition({100, 100});
        canvas->draw(s.get());
        EXPECT_TRUE(test::near(canvas->at(100, 100), test::kBlack));
        EXPECT_EQ(problems.size(), 1u);
    }
}

TEST_F(ImageDecode, DecodesNobodyStartedRunWhereNeededAfterTheWorkersStop) {
    for (int i = 0; i < 12; ++i)
        test::writePatternPng(assets / ("p" + std::to_string(i) + ".png"), 64, 64, [i](int x, int) {
            return x < 32 ? test::kRed : (i % 2 ? test::kBlue : test::kGreen);
        });
    ImageDecoder::get().start(1);
    std::vector<RefPtr<Texture>> loaded;
    for (int i = 0; i < 12; ++i)
        loaded.emplace_back(TextureCache::get().load("p" + std::to_string(i) + ".png"));
    ImageDecoder::get().stop();  // some decoded, some still queued
    EXPECT_FALSE(ImageDecoder::get().running());
    // The cache drops half of them while queued: their decodes are forgotten.
    TextureCache::get().clear();
    for (int i = 0; i < 12; i += 2) loaded[std::size_t(i)] = nullptr;
    AutoreleasePool::instance().drain();
    for (int i = 1; i < 12; i += 2) {
        SCOPED_TRACE(i);
        Texture* t = loaded[std::size_t(i)].get();
        ASSERT_TRUE(t->hasPixels());
        const auto* px = static_cast<const std::uint8_t*>(t->surface()->pixels);
        EXPECT_EQ(px[0], 255);           // red on the left
        EXPECT_EQ(px[40 * 4 + 2], 255);  // blue on the right
        EXPECT_TRUE(t->isOpaque());
    }
    EXPECT_EQ(ImageDecoder::get().outstanding(), 0u);
    EXPECT_TRUE(problems.empty());
}

TEST_F(ImageDecode, DeferredWithoutWorkersDecodesInSpareTimeOrWhereFirstNeeded) {
    for (int i = 0; i < 3; ++i)
        test::writePatternPng(assets / ("d" + std::to_string(i) + ".png"), 64, 32,
                              [](int x, int) { return x < 32 ? test::kRed : test::kBlue; });
    assets.write("bad.png", readFile(assets / "d0.png").substr(0, 60));  // the header, no pixels
    ImageDecoder::get().deferWithoutWorkers(true);
    EXPECT_TRUE(ImageDecoder::get().running());
    std::vector<RefPtr<Texture>> loaded;
    for (const char* name : {"d0.png", "d1.png", "bad.png", "d2.png"})
        loaded.emplace_back(TextureCache::get().load(name));
    ASSERT_TRUE(loaded[0] && loaded[1] && loaded[2] && loaded[3]);
    // The sizes are known before anything is decoded.
    EXPECT_EQ(loaded[3]->width(), 64);
    EXPECT_EQ(ImageDecoder::get().outstanding(), 4u);
    EXPECT_FALSE(loaded[0]->decodeFinished());

    // Spare time decodes the oldest first; the damaged file is named once, when its turn comes.
    EXPECT_TRUE(ImageDecoder::get().decodeNext());
    EXPECT_TRUE(loaded[0]->decodeFinished());
    EXPECT_FALSE(loaded[1]->decodeFinished());
    // Needed before its turn: decoded on the spot.
    ASSERT_TRUE(loaded[3]->hasPixels());
    EXPECT_EQ(static_cast<const std::uint8_t*>(loaded[3]->surface()->pixels)[0], 255);
    EXPECT_TRUE(problems.empty());
    while (ImageDecoder::get().decodeNext()) {
    }
    TextureCache::get().adoptDecoded();
    EXPECT_EQ(ImageDecoder::get().outstanding(), 0u);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rfind("bad.png: ", 0), 0u) << problems[0];
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(loaded[std::size_t(i)]->hasPixels());
        const auto* px = static_cast<const std::uint8_t*>(loaded[std::size_t(i)]->surface()->pixels);
        EXPECT_EQ(px[0], 255);           // red on the left
        EXPECT_EQ(px[40 * 4 + 2], 255);  // blue on the right
        EXPECT_TRUE(loaded[std::size_t(i)]->isOpaque());
    }
    EXPECT_FALSE(loaded[2]->hasPixels());
    EXPECT_FALSE(ImageDecoder::get().decodeNext());
    ImageDecoder::get().deferWithoutWorkers(false);
    EXPECT_FALSE(ImageDecoder::get().running());
}

}  // namespace
