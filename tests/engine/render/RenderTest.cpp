// Sprites, render textures and progress bars drawn through the software renderer, checked by pixel.
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "tests/support/Canvas.h"

using namespace eng;
using test::kBlack;
using test::kBlue;
using test::kGreen;
using test::kRed;
using test::kWhite;
using test::near;

namespace {

class SpriteDraw : public test::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        // 40 × 20, quadrants 20 × 10.
        test::writePatternPng(assets / "quad.png", 40, 20,
                              [](int x, int y) { return test::quadrant((x + 0.5f) / 40, (y + 0.5f) / 20); });
        test::writePatternPng(assets / "white.png", 20, 20, [](int, int) { return kWhite; });
    }
};

struct Sample {
    Vec2 at;
    Color4B colour;
};

TEST_F(SpriteDraw, TransformPlacesTheImage) {
    struct Case {
        const char* name;
        std::function<void(Sprite*)> setup;
        std::vector<Sample> samples;
    };
    // Every sprite stands at (100, 200); default anchor is the centre.
    const std::vector<Case> cases = {
        {"plain",
         [](Sprite*) {},
         {{{90, 205}, kRed},
          {{110, 205}, kGreen},
          {{90, 195}, kBlue},
          {{110, 195}, kWhite},
          {{125, 200}, kBlack}}},
        {"anchor 0,0",
         [](Sprite* s) {
             s->setAnchorPoint({0, 0});
         },
         {{{110, 215}, kRed},
          {{130, 215}, kGreen},
          {{110, 205}, kBlue},
          {{130, 205}, kWhite},
          {{95, 205}, kBlack}}},
        {"scale 2",
         [](Sprite* s) { s->setScale(2); },
         {{{70, 215}, kRed},
          {{130, 215}, kGreen},
          {{70, 185}, kBlue},
          {{130, 185}, kWhite},
          {{145, 200}, kBlack}}},
        {"scale -1 y",
         [](Sprite* s) { s->setScaleY(-1); },
         {{{90, 195}, kRed}, {{110, 195}, kGreen}, {{90, 205}, kBlue}, {{110, 205}, kWhite}}},
        // Clockwise: the top-left quadrant goes to the top right.
        {"rotation 90",
         [](Sprite* s) { s->setRotation(90); },
         {{{105, 210}, kRed},
          {{105, 190}, kGreen},
          {{95, 190}, kWhite},
          {{95, 210}, kBlue},
          {{115, 200}, kBlack}}},
        {"rotation 180",
         [](Sprite* s) { s->setRotation(180); },
         {{{110, 195}, kRed}, {{90, 195}, kGreen}, {{110, 205}, kBlue}, {{90, 205}, kWhite}}},
        {"rotation 270",
         [](Sprite* s) { s->setRotation(270); },
         {{{95, 190}, kRed}, {{95, 210}, kGreen}, {{105, 210}, kWhite}, {{105, 190}, kBlue}}},
        {"rotation 90 and flipX",  // mirrored first, then turned
         [](Sprite* s) { s->setRotation(90), s->setFlippedX(true); },
         {{{105, 190}, kRed}, {{105, 210}, kGreen}, {{95, 210}, kWhite}, {{95, 190}, kBlue}}},
        {"flipX",
         [](Sprite* s) { s->setFlippedX(true); },
         {{{90, 205}, kGreen}, {{110, 205}, kRed}, {{90, 195}, kWhite}, {{110, 195}, kBlue}}},
        {"flipY anchor 0,0",
         [](Sprite* s) {
             s->setFlippedY(true), s->setAnchorPoint({0, 0});
         },
         {{{110, 205}, kRed}, {{130, 205}, kGreen}, {{110, 215}, kBlue}, {{130, 215}, kWhite}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas->renderer().clear({0, 0, 0, 255});
        RefPtr<Sprite> s = Sprite::create("quad.png");
        ASSERT_TRUE(s);
        EXPECT_EQ(s->getContentSize(), Size(40, 20));
        s->setPosition(100, 200);
        c.setup(s.get());
        canvas->draw(s.get());
        for (const Sample& p : c.samples)
            EXPECT_TRUE(near(canvas->at(p.at.x, p.at.y), p.colour)) << p.at.x << "," << p.at.y;
    }
}

TEST_F(SpriteDraw, ChildFollowsParentTransform) {
    RefPtr<Node> parent = Node::create();
    parent->setPosition(300, 500);
    parent->setRotation(90);
    Sprite* s = Sprite::create("quad.png");
    s->setPosition(20, 0);  // rotated clockwise: 20 to the right becomes 20 down
    parent->addChild(s);
    canvas->draw(parent.get());
    EXPECT_TRUE(near(canvas->at(305, 490), kRed));
    EXPECT_TRUE(near(canvas->at(295, 470), kWhite));
    EXPECT_TRUE(near(canvas->at(300, 500), kBlack));
}

TEST_F(SpriteDraw, TintAndOpacityMultiply) {
    struct Case {
        const char* name;
        Color3B parentColour, colour;
        std::uint8_t parentOpacity, opacity;
        bool additive;
        Color4B want;  // over black
    };
    const Case cases[] = {
        {"untouched", {255, 255, 255}, {255, 255, 255}, 255, 255, false, kWhite},
        {"tint", {255, 255, 255}, {255, 0, 0}, 255, 255, false, kRed},
        {"tints multiply", {128, 255, 255}, {255, 255, 0}, 255, 255, false, {128, 255, 0, 255}},
        {"opacity", {255, 255, 255}, {255, 255, 255}, 255, 128, false, {128, 128, 128, 255}},
        {"opacities multiply", {255, 255, 255}, {0, 255, 255}, 128, 128, false, {0, 64, 64, 255}},
        {"invisible", {255, 255, 255}, {255, 255, 255}, 255, 0, false, kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas->renderer().clear({0, 0, 0, 255});
        RefPtr<Node> parent = Node::create();
        parent->setColor(c.parentColour);
        parent->setOpacity(c.parentOpacity);
        Sprite* s = Sprite::create("white.png");
        s->setPosition(50, 50);
        s->setColor(c.colour);
        s->setOpacity(c.opacity);
        parent->addChild(s);
        canvas->draw(parent.get());
        EXPECT_TRUE(near(canvas->at(50, 50), c.want));
    }
}

TEST_F(SpriteDraw, AdditiveBlendAddsToWhatIsBelow) {
    canvas->renderer().clear({100, 0, 0, 255});
    RefPtr<Sprite> s = Sprite::create("white.png");
    s->setPosition(50, 50);
    s->setColor({0, 100, 0});
    s->setAdditive(true);
    canvas->draw(s.get());
    EXPECT_TRUE(near(canvas->at(50, 50), {100, 100, 0, 255}));
}

TEST_F(SpriteDraw, ZOrderDecidesOverdraw) {
    RefPtr<Sprite> root = Sprite::create("white.png");  // drawn between its negative and other children
    root->setPosition(100, 100);                        // spans 90..110; children's origin is (90, 90)
    auto child = [&root](const Color3B& c, int z, Vec2 p, float scale) {
        Sprite* s = Sprite::create("white.png");
        s->setColor(c);
        s->setPosition(p);
        s->setScale(scale);
        root->addChild(s, z);
    };
    child({255, 0, 0}, 2, {10, 10}, 0.5f);  // 95..105: red on top of green
    child({0, 255, 0}, 1, {10, 10}, 1);     // 90..110
    child({0, 0, 255}, -1, {25, 10}, 1);    // 105..125 × 90..110: behind its parent
    child({0, 255, 0}, 0, {25, 30}, 1);     // 105..125 × 110..130: equal z, the later arrival wins
    child({255, 0, 255}, 0, {25, 30}, 1);
    canvas->draw(root.get());
    EXPECT_TRUE(near(canvas->at(100, 100), kRed));
    EXPECT_TRUE(near(canvas->at(93, 93), kGreen));
    EXPECT_TRUE(near(canvas->at(108, 95), kGreen));  // z 1 over the parent over blue
    EXPECT_TRUE(near(canvas->at(118, 95), kBlue));
    EXPECT_TRUE(near(canvas->at(118, 120), {255, 0, 255, 255}));
}

TEST_F(SpriteDraw, SameTextureBatchesIntoOneCall) {
    struct Case {
        const char* name;
        std::vector<const char*> images;  // "+" prefix: additive
        int batches;
    };
    const Case cases[] = {
        {"one texture", {"quad.png", "quad.png", "quad.png", "quad.png", "quad.png"}, 1},
        {"alternating textures", {"quad.png", "white.png", "quad.png"}, 3},
        {"grouped textures", {"quad.png", "quad.png", "white.png", "white.png"}, 2},
        {"blend change", {"quad.png", "+quad.png", "quad.png"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Node> root = Node::create();
        for (std::size_t i = 0; i < c.images.size(); ++i) {
            std::string name = c.images[i];
            bool additive = name[0] == '+';
            Sprite* s = Sprite::create(additive ? name.substr(1) : name);
            s->setAdditive(additive);
            s->setPosition(50.0f + 30 * float(i), 300);
            root->addChild(s);
        }
        canvas->renderer().resetStats();
        canvas->draw(root.get());
        EXPECT_EQ(canvas->renderer().quadCount(), int(c.images.size()));
        EXPECT_EQ(canvas->renderer().batchCount(), c.batches);
    }
}

TEST_F(SpriteDraw, ViewportScalesAndLetterboxes) {
    // Design 270 × 480 shown at scale 2 with a 10-pixel top strip: design (0, 480) is pixel (0, 10).
    canvas->renderer().setViewport({2, 0, 10, 480});
    RefPtr<Sprite> s = Sprite::create("quad.png");
    s->setAnchorPoint({0, 1});
    s->setPosition(0, 480);
    canvas->draw(s.get());
    canvas->renderer().setViewport({});
    // Pixel rows 10..30 show the top half (red, green), in design points of the canvas check: y = 959 − row.
    EXPECT_TRUE(near(canvas->at(5, 959 - 12), kRed));
    EXPECT_TRUE(near(canvas->at(45, 959 - 12), kGreen));
    EXPECT_TRUE(near(canvas->at(5, 959 - 45), kBlue));
    EXPECT_TRUE(near(canvas->at(5, 959 - 5), kBlack));
}

TEST_F(SpriteDraw, FillQuadDrawsUntexturedColour) {
    const Vec2 box[4] = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};
    canvas->renderer().fillQuad(box, {0, 0, 255, 128});
    canvas->renderer().flush();
    EXPECT_TRUE(near(canvas->at(20, 20), {0, 0, 128, 255}));
    EXPECT_TRUE(near(canvas->at(35, 20), kBlack));
}

// ---- frames of an atlas

TEST_F(SpriteDraw, RotatedAndTrimmedFramesLookLikeTheOriginal) {
    // Atlas 64 × 64: at (0, 0) the 40 × 20 image stored turned clockwise (20 wide, 40 tall); at
    // (30, 0) the same image upright. A rotated cell's top-left pixel holds the image's bottom-left.
    test::writePatternPng(assets / "atlas.png", 64, 64, [](int x, int y) {
        if (x < 20 && y < 40) return test::quadrant((y + 0.5f) / 40, 1 - (x + 0.5f) / 20);
        if (x >= 30 && x < 60 && y < 20) return test::quadrant((x - 30 + 0.5f) / 30, (y + 0.5f) / 20);
        return Color4B{0, 0, 0, 0};
    });
    Texture* atlas = TextureCache::get().load("atlas.png");
    ASSERT_NE(atlas, nullptr);
    struct Case {
        const char* name;
        SpriteFrame* frame;
        Size size;
        std::vector<Sample> samples;
    };
    const std::vector<Case> cases = {
        {"rotated",
         SpriteFrame::create(atlas, Rect(0, 0, 20, 40), true),
         {40, 20},
         {{{90, 205}, kRed}, {{110, 205}, kGreen}, {{90, 195}, kBlue}, {{110, 195}, kWhite}}},
        // A 30 × 20 cell trimmed out of a 60 × 40 original, its centre 10 right and 5 up of the
        // original's centre: the box spans 70..130 × 180..220, the image 95..125 × 195..215.
        {"trimmed",
         SpriteFrame::create(atlas, Rect(30, 0, 30, 20), false, {10, 5}, {60, 40}),
         {60, 40},
         {{{100, 210}, kRed},
          {{118, 210}, kGreen},
          {{100, 200}, kBlue},
          {{118, 200}, kWhite},
          {{90, 200}, kBlack},
          {{110, 190}, kBlack}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.frame, nullptr);
        canvas->renderer().clear({0, 0, 0, 255});
        RefPtr<Sprite> s = Sprite::createWithSpriteFrame(c.frame);
        EXPECT_EQ(s->getContentSize(), c.size);
        s->setPosition(100, 200);
        canvas->draw(s.get());
        for (const Sample& p : c.samples)
            EXPECT_TRUE(near(canvas->at(p.at.x, p.at.y), p.colour)) << p.at.x << "," << p.at.y;
    }
}

TEST_F(SpriteDraw, FramesByNameAndDescribe) {
    Texture* quad = TextureCache::get().load("quad.png");
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(SpriteFrame::create(quad, Rect(30, 0, 20, 20)), nullptr);  // leaves the texture
    SpriteFrameCache::get().add("hero_0.png", SpriteFrame::create(quad, Rect(0, 0, 20, 10)));

    RefPtr<Sprite> byName = Sprite::createWithSpriteFrameName("hero_0.png");
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->getContentSize(), Size(20, 10));
    nlohmann::ordered_json d;
    byName->describe(d);
    EXPECT_EQ(d["kind"], "Sprite");
    EXPECT_EQ(d["frame"], "hero_0.png");
    EXPECT_EQ(d["texture"], "quad.png");

    EXPECT_EQ(Sprite::createWithSpriteFrameName("nope.png"), nullptr);
    EXPECT_EQ(Sprite::create("missing.png"), nullptr);
    RefPtr<Sprite> empty = Sprite::create();
    EXPECT_EQ(empty->getContentSize(), Size(0, 0));
    canvas->draw(empty.get());  // draws nothing, fails nothing
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0], "nope.png: no loaded atlas has this sprite frame");
    EXPECT_EQ(problems[1].rfind("missing.png: ", 0), 0u);
}

// ---- image loading

TEST_F(SpriteDraw, BadImagesGiveNullAndOneLine) {
    assets.write("broken.png", "\x89PNG\r\n\x1a\nnot really");
    assets.write("empty.png", "");
    const char* bad[] = {"missing.png", "broken.png", "empty.png", "../outside.png"};
    for (const char* path : bad) {
        problems.clear();
        EXPECT_EQ(TextureCache::get().load(path), nullptr) << path;
        ASSERT_EQ(problems.size(), 1u) << path;
        EXPECT_EQ(problems[0].rfind(std::string(path) + ": ", 0), 0u) << problems[0];
    }
    Texture* t = TextureCache::get().load("quad.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(TextureCache::get().load("quad.png"), t);  // loaded once
    EXPECT_EQ(t->size(), Size(40, 20));
    EXPECT_FALSE(t->isTarget());
}

// ---- render textures

TEST_F(SpriteDraw, RenderTextureDrawsBackUpright) {
    RefPtr<RenderTexture> rt = RenderTexture::create(64, 64);
    ASSERT_TRUE(rt);
    EXPECT_EQ(rt->getContentSize(), Size(64, 64));
    RefPtr<Sprite> image = Sprite::create("quad.png");
    image->setPosition(32, 32);
    rt->render(image.get(), {0, 0, 0, 0});

    rt->setPosition(200, 300);
    canvas->draw(rt.get());
    // The image spans 12..52 × 22..42 of the texture, so 180..220 × 290..310 on the canvas.
    EXPECT_TRUE(near(canvas->at(190, 305), kRed));
    EXPECT_TRUE(near(canvas->at(210, 305), kGreen));
    EXPECT_TRUE(near(canvas->at(190, 295), kBlue));
    EXPECT_TRUE(near(canvas->at(210, 295), kWhite));
    EXPECT_TRUE(near(canvas->at(200, 320), kBlack));  // cleared transparent
}

// The pause snapshot: a scene drawn into a screen-sized texture, shown by a new sprite over that
// texture, comes out upright.
TEST_F(SpriteDraw, SnapshotSpriteIsUpright) {
    RefPtr<Scene> game = Scene::create();
    Sprite* image = Sprite::create("quad.png");
    image->setPosition(100, 800);
    game->addChild(image);
    RefPtr<RenderTexture> rt = RenderTexture::create(540, 960);
    ASSERT_TRUE(rt);
    rt->render(game.get());

    RefPtr<Sprite> snapshot = Sprite::createWithTexture(rt->getTexture());
    ASSERT_TRUE(snapshot);
    snapshot->setPosition(270, 480);
    canvas->draw(snapshot.get());
    // Where the scene had the image: 80..120 × 790..810.
    EXPECT_TRUE(near(canvas->at(90, 805), kRed));
    EXPECT_TRUE(near(canvas->at(110, 805), kGreen));
    EXPECT_TRUE(near(canvas->at(90, 795), kBlue));
    EXPECT_TRUE(near(canvas->at(110, 795), kWhite));
    EXPECT_TRUE(near(canvas->at(100, 160), kBlack)) << "nothing at the mirrored place";
}

// No canvas here: the director has no renderer.
using DrawLogic = test::EngineTest;

TEST_F(DrawLogic, RenderTextureWorksWithoutRenderer) {
    ASSERT_EQ(Director::get().renderer(), nullptr);
    RefPtr<RenderTexture> rt = RenderTexture::create(540, 960);
    ASSERT_TRUE(rt);
    RefPtr<Node> root = Node::create();
    rt->render(root.get());
    ASSERT_NE(rt->getSprite(), nullptr);
    EXPECT_EQ(rt->getSprite()->getContentSize(), Size(540, 960));
    EXPECT_TRUE(rt->getTexture()->isTarget());
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
}

// ---- progress bars

TEST_F(SpriteDraw, ProgressBarAtHalfFillsTheLeftHalf) {
    test::writePatternPng(assets / "bar.png", 100, 40, [](int, int) { return kWhite; });
    RefPtr<ProgressTimer> bar = ProgressTimer::create(Sprite::create("bar.png"));
    ASSERT_TRUE(bar);
    bar->setMidpoint({0, 0.5f});
    bar->setBarChangeRate({1, 0});
    bar->setPercentage(50);
    bar->setPosition(270, 480);  // spans 220..320
    canvas->draw(bar.get());
    EXPECT_TRUE(near(canvas->at(222, 480), kWhite));
    EXPECT_TRUE(near(canvas->at(268, 470), kWhite));
    EXPECT_TRUE(near(canvas->at(272, 480), kBlack));
    EXPECT_TRUE(near(canvas->at(318, 480), kBlack));

    bar->setPercentage(0);
    canvas->renderer().resetStats();
    canvas->draw(bar.get());
    EXPECT_EQ(canvas->renderer().quadCount(), 0);
}

TEST_F(DrawLogic, ProgressTimerVisibleFractionAndPercentage) {
    struct Case {
        float percentage;
        Vec2 midpoint, rate;
        Rect want;
    };
    const Case cases[] = {
        {50, {0, 0.5f}, {1, 0}, Rect(0, 0, 0.5f, 1)},
        {25, {1, 0}, {1, 0}, Rect(0.75f, 0, 0.25f, 1)},    // grows from the right
        {50, {0.5f, 0}, {1, 0}, Rect(0.25f, 0, 0.5f, 1)},  // from the middle out
        {40, {0, 0}, {0, 1}, Rect(0, 0, 1, 0.4f)},         // vertical, from the bottom
        {150, {0, 0}, {1, 0}, Rect(0, 0, 1, 1)},           // clamped to 100
        {-5, {0, 0}, {1, 0}, Rect(0, 0, 0, 1)},            // clamped to 0
    };
    test::writePng(assets / "b.png", 10, 10, 0xffffffff);
    TextureCache::get().clear();
    RefPtr<ProgressTimer> bar = ProgressTimer::create(Sprite::create("b.png"));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->getContentSize(), Size(10, 10));
    for (const Case& c : cases) {
        bar->setPercentage(c.percentage);
        bar->setMidpoint(c.midpoint);
        bar->setBarChangeRate(c.rate);
        Rect r = bar->visibleFraction();
        EXPECT_NEAR(r.origin.x, c.want.origin.x, 1e-5) << c.percentage;
        EXPECT_NEAR(r.origin.y, c.want.origin.y, 1e-5) << c.percentage;
        EXPECT_NEAR(r.size.width, c.want.size.width, 1e-5) << c.percentage;
        EXPECT_NEAR(r.size.height, c.want.size.height, 1e-5) << c.percentage;
    }
    bar->setPercentage(120);
    EXPECT_EQ(bar->getPercentage(), 100);
    nlohmann::ordered_json d;
    bar->describe(d);
    EXPECT_EQ(d["kind"], "ProgressTimer");
    EXPECT_EQ(d["percentage"], 100);
    EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);
    TextureCache::get().clear();
}

}  // namespace

TEST_F(SpriteDraw, FramesAreDrawnOnlyWhileTheDirectorDrawsThem) {
    scene()->addChild(Sprite::create("white.png"));
    auto& director = eng::Director::get();
    for (bool draws : {false, true, false}) {
        SCOPED_TRACE(draws);
        director.setDrawsFrames(draws);
        canvas->renderer().resetStats();
        frames(1);
        EXPECT_EQ(canvas->renderer().quadCount() > 0, draws);
    }
    director.setDrawsFrames(true);
}

// ---- fast paths draw what the general path means

namespace {

// The canvas as it stands, every pixel.
std::vector<Color4B> snapshot(test::Canvas& canvas) {
    std::vector<Color4B> px;
    px.reserve(std::size_t(test::Canvas::kW) * test::Canvas::kH);
    for (int y = 0; y < test::Canvas::kH; ++y)
        for (int x = 0; x < test::Canvas::kW; ++x) px.push_back(canvas.at(float(x), float(y)));
    return px;
}

// Pixels (design points) where two snapshots differ, at most `limit` of them listed.
std::string differences(const std::vector<Color4B>& a, const std::vector<Color4B>& b, int limit = 5) {
    std::string out;
    int n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        if (n++ < limit)
            out += " (" + std::to_string(i % test::Canvas::kW) + "," + std::to_string(i / test::Canvas::kW) +
                   ")";
    }
    return n ? std::to_string(n) + " pixels differ:" + out : "";
}

// A 24 × 16 image with a distinct colour in every texel.
Color4B texel(int x, int y) {
    return {static_cast<std::uint8_t>(10 * x + 5), static_cast<std::uint8_t>(15 * y + 3),
            static_cast<std::uint8_t>(200 - 7 * x), 255};
}

}  // namespace

TEST_F(SpriteDraw, OpaqueImagesDrawAsTheyWouldBlended) {
    // "opaque.png" has full alpha everywhere and is drawn without blending; "holed.png" holds the
    // same texels beside one transparent column, so a frame of it is drawn blended.
    test::writePatternPng(assets / "opaque.png", 24, 16, texel);
    test::writePatternPng(assets / "holed.png", 25, 16, [](int x, int y) {
        return x < 24 ? texel(x, y) : Color4B{0, 0, 0, 0};
    });
    Texture* opaque = TextureCache::get().load("opaque.png");
    Texture* holed = TextureCache::get().load("holed.png");
    ASSERT_TRUE(opaque && holed);
    EXPECT_TRUE(opaque->isOpaque());
    EXPECT_FALSE(holed->isOpaque());

    struct Case {
        const char* name;
        std::function<void(Sprite*)> setup;
    };
    const Case cases[] = {
        {"upright", [](Sprite*) {}},
        {"fractional position", [](Sprite* s) { s->setPosition(100.4f, 200.7f); }},
        {"scaled", [](Sprite* s) { s->setScale(2.5f); }},
        {"mirrored", [](Sprite* s) { s->setFlippedX(true); }},
        {"upside down", [](Sprite* s) { s->setFlippedY(true); }},
        {"turned a quarter", [](Sprite* s) { s->setRotation(90); }},
        {"turned", [](Sprite* s) { s->setRotation(30), s->setScale(1.5f); }},
        {"tinted",
         [](Sprite* s) {
             s->setColor({200, 128, 60});
         }},
        {"faded", [](Sprite* s) { s->setOpacity(140); }},
        {"off the edge", [](Sprite* s) { s->setPosition(2, 955), s->setScale(2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Color4B> shots[2];
        for (int i = 0; i < 2; ++i) {
            RefPtr<Sprite> s =
                i == 0 ? Sprite::createWithTexture(opaque)
                       : Sprite::createWithSpriteFrame(SpriteFrame::create(holed, Rect(0, 0, 24, 16)));
            s->setPosition(100, 200);
            c.setup(s.get());
            canvas->renderer().clear({40, 90, 30, 255});
            canvas->draw(s.get());
            shots[i] = snapshot(*canvas);
        }
        EXPECT_EQ(differences(shots[0], shots[1]), "");
    }
    // Faded, the opaque image is blended over what is below.
    RefPtr<Sprite> s = Sprite::createWithTexture(opaque);
    s->setAnchorPoint({0, 0});
    s->setPosition(100, 200);
    s->setOpacity(128);
    canvas->renderer().clear({40, 90, 30, 255});
    canvas->draw(s.get());
    const Color4B t = texel(0, 15), mix{std::uint8_t((t.r + 40) / 2), std::uint8_t((t.g + 90) / 2),
                                        std::uint8_t((t.b + 30) / 2), 255};
    EXPECT_TRUE(near(canvas->at(100, 200), mix));
}

TEST_F(SpriteDraw, RectangleCopiesShowEveryTexelOnce) {
    // Upright sprites at their own size are rectangle copies: every texel lands on one pixel, at
    // whole and fractional positions, mirrored or not, opaque or blended.
    test::writePatternPng(assets / "opaque.png", 24, 16, texel);
    test::writePatternPng(assets / "glass.png", 24, 16, [](int x, int y) {
        Color4B c = texel(x, y);
        c.a = 128;
        return c;
    });
    struct Case {
        const char* image;
        Vec2 at;  // bottom-left corner
        bool mirrored;
    };
    const Case cases[] = {
        {"opaque.png", {100, 200}, false},     {"opaque.png", {100.6f, 200.3f}, false},
        {"opaque.png", {100, 200}, true},      {"glass.png", {37.5f, 500.25f}, false},
        {"glass.png", {37.5f, 500.25f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.image) + (c.mirrored ? " mirrored" : ""));
        canvas->renderer().clear({0, 0, 0, 255});
        canvas->renderer().resetStats();
        RefPtr<Sprite> s = Sprite::create(c.image);
        s->setAnchorPoint({0, 0});
        s->setPosition(c.at);
        s->setFlippedX(c.mirrored);
        canvas->draw(s.get());
        EXPECT_EQ(canvas->renderer().blitCount(), 1);
        // The pixel whose centre is the texel's: columns from int(x), rows from int(top).
        const int left = int(c.at.x), top = int(test::Canvas::kH - (c.at.y + 16));
        const bool glass = c.image[0] == 'g';
        int wrong = 0;
        for (int ty = 0; ty < 16; ++ty)
            for (int tx = 0; tx < 24; ++tx) {
                Color4B want = texel(c.mirrored ? 23 - tx : tx, ty);
                if (glass)
                    want = {std::uint8_t(want.r / 2), std::uint8_t(want.g / 2), std::uint8_t(want.b / 2),
                            255};
                const Color4B got = canvas->at(float(left + tx), float(test::Canvas::kH - 1 - (top + ty)));
                if (!near(got, want, glass ? 2 : 0)) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
        // Nothing outside the rectangle.
        EXPECT_EQ(canvas->at(float(left - 1), float(test::Canvas::kH - 1 - top)), kBlack);
        EXPECT_EQ(canvas->at(float(left + 24), float(test::Canvas::kH - 1 - top)), kBlack);
    }
}

TEST_F(SpriteDraw, RectangleCopiesCoverWhatTrianglesCover) {
    // A sprite turned by a hair goes down the triangle path; upright it is a rectangle copy (or a
    // fill, for a coloured layer). Both cover the same pixels, wherever the sprite stands and however
    // it is scaled.
    test::writePatternPng(assets / "opaque.png", 24, 16, texel);
    struct Case {
        Vec2 at;
        float scale;
        bool layer;
    };
    const Case cases[] = {
        {{100, 200}, 1, false},          {{100.5f, 200.5f}, 1, false}, {{100.3f, 200.8f}, 2, false},
        {{33.7f, 611.1f}, 1.37f, false}, {{0.4f, 0.6f}, 1, false},     {{100.3f, 200.8f}, 1, true},
        {{-5.5f, 950.2f}, 1.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y) + " × " + std::to_string(c.scale) +
                     (c.layer ? " layer" : ""));
        std::vector<bool> covered[2];
        int blits[2];
        for (int i = 0; i < 2; ++i) {
            RefPtr<Node> n;
            if (c.layer)
                n = LayerColor::create({250, 250, 250, 255}, 24, 16);
            else
                n = Sprite::create("opaque.png");
            n->setAnchorPoint({0, 0});
            n->setPosition(c.at);
            n->setScale(c.scale);
            if (i == 1) n->setRotation(0.0001f);
            canvas->renderer().clear({0, 0, 0, 255});
            canvas->renderer().resetStats();
            canvas->draw(n.get());
            blits[i] = canvas->renderer().blitCount();
            for (const Color4B& p : snapshot(*canvas)) covered[i].push_back(!(p == kBlack));
        }
        EXPECT_EQ(blits[0], 1);
        EXPECT_EQ(blits[1], 0);
        EXPECT_TRUE(covered[0] == covered[1]);
    }
}

namespace {

// A busy opaque background (scaled, so the same pixels every time) for blending over.
void drawBackground(test::Canvas& canvas, const std::filesystem::path& assets) {
    if (!std::filesystem::exists(assets / "ground.png"))
        test::writePatternPng(assets / "ground.png", 54, 96, [](int x, int y) {
            return Color4B{std::uint8_t(x * 4 + 20), std::uint8_t(y * 2 + 10), std::uint8_t((x * y) % 256),
                           255};
        });
    RefPtr<Sprite> ground = Sprite::create("ground.png");
    ground->setAnchorPoint({0, 0});
    ground->setScale(10);
    canvas.renderer().clear({0, 0, 0, 255});
    canvas.draw(ground.get());
}

// A 200 × 180 image mostly wholly transparent: a wall of opaque texels down the left, leaves of
// partial alpha beside it, a few scattered specks across the middle and a translucent band below.
Color4B sparse(int x, int y) {
    if (x >= 10 && x < 22) return {std::uint8_t(40 + y), 120, std::uint8_t(x * 9), 255};
    if (x >= 22 && x < 40 && (y / 7) % 3 == 0)
        return {30, std::uint8_t(100 + x), 60, std::uint8_t(60 + 5 * x)};
    if ((x * 7 + y * 13) % 997 == 0) return {250, 250, 200, 128};
    if (y >= 150 && y < 158 && x >= 60) return {200, std::uint8_t(x), 90, 90};
    return {0, 0, 0, 0};
}

// A sprite of `t` drawn over the busy background, placed by its bottom-left corner at `at` and then
// set up by the case, with the renderer's shortcuts on (shot 0) and off, the general path (shot 1);
// `blits` gets the rectangle copies each made.
struct SpriteCase {
    const char* name;
    std::function<void(Sprite*)> setup;
};
struct BothWays {
    std::vector<Color4B> shots[2];
    int blits[2] = {};
};
BothWays drawBothWays(test::Canvas& canvas, const std::filesystem::path& assets, Texture* t, Vec2 at,
                      const SpriteCase& c) {
    BothWays out;
    for (int i = 0; i < 2; ++i) {
        canvas.renderer().setShortcuts(i == 0);
        drawBackground(canvas, assets);
        RefPtr<Sprite> s = Sprite::createWithTexture(t);
        s->setAnchorPoint({0, 0});
        s->setPosition(at);
        c.setup(s.get());
        canvas.renderer().resetStats();
        canvas.draw(s.get());
        out.blits[i] = canvas.renderer().blitCount();
        out.shots[i] = snapshot(canvas);
    }
    canvas.renderer().setShortcuts(true);
    return out;
}

}  // namespace

TEST_F(SpriteDraw, VisibleSpansHoldEveryPixelThatShows) {
    test::writePatternPng(assets / "sparse.png", 200, 180, sparse);
    Texture* t = TextureCache::get().load("sparse.png");
    ASSERT_TRUE(t);
    const auto& spans = t->visibleSpans();
    ASSERT_FALSE(spans.empty());
    long area = 0;
    std::vector<int> cover(200 * 180, 0);
    for (const Texture::Span& s : spans) {
        ASSERT_TRUE(s.x >= 0 && s.y >= 0 && s.w > 0 && s.h > 0 && s.x + s.w <= 200 && s.y + s.h <= 180);
        area += long(s.w) * s.h;
        for (int y = s.y; y < s.y + s.h; ++y)
            for (int x = s.x; x < s.x + s.w; ++x) ++cover[std::size_t(y * 200 + x)];
    }
    int missed = 0, twice = 0;
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 200; ++x) {
            const int n = cover[std::size_t(y * 200 + x)];
            if (n > 1) ++twice;
            if (n == 0 && sparse(x, y).a != 0) ++missed;
        }
    EXPECT_EQ(missed, 0);
    EXPECT_EQ(twice, 0);  // a blended pixel copied twice would be blended twice
    EXPECT_LT(area, 200L * 180 / 2);
    // The GPU's rectangles, for filtering: every texel within a texel of one that shows, each once.
    const auto& grown = t->filteredSpans();
    ASSERT_GE(grown.size(), spans.size());
    std::fill(cover.begin(), cover.end(), 0);
    for (const Texture::Span& g : grown) {
        ASSERT_TRUE(g.x >= 0 && g.y >= 0 && g.w > 0 && g.h > 0 && g.x + g.w <= 200 && g.y + g.h <= 180);
        for (int y = g.y; y < g.y + g.h; ++y)
            for (int x = g.x; x < g.x + g.w; ++x) ++cover[std::size_t(y * 200 + x)];
    }
    int unread = 0, overlapped = 0;
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 200; ++x) {
            bool near = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    near = near || (nx >= 0 && ny >= 0 && nx < 200 && ny < 180 && sparse(nx, ny).a != 0);
                }
            const int n = cover[std::size_t(y * 200 + x)];
            if (n > 1) ++overlapped;
            if (near && n == 0) ++unread;
        }
    EXPECT_EQ(overlapped, 0);
    EXPECT_EQ(unread, 0);
    EXPECT_LT(grown.size(), spans.size() * 3);  // mostly the spans themselves, grown

    // Small, opaque or wholly covered images are copied whole.
    test::writePatternPng(assets / "small.png", 40, 40, [](int x, int) { return sparse(x, 0); });
    test::writePatternPng(assets / "full.png", 200, 180, [](int x, int y) {
        Color4B c = sparse(x, y);
        c.a = std::max<std::uint8_t>(c.a, 40);
        return c;
    });
    for (const char* name : {"small.png", "full.png", "quad.png"}) {
        SCOPED_TRACE(name);
        Texture* whole = TextureCache::get().load(name);
        ASSERT_TRUE(whole);
        EXPECT_TRUE(whole->visibleSpans().empty());
    }
}

TEST_F(SpriteDraw, VisibleSpansDrawWhatTheWholeCopyDraws) {
    test::writePatternPng(assets / "sparse.png", 200, 180, sparse);
    Texture* t = TextureCache::get().load("sparse.png");
    ASSERT_TRUE(t && !t->visibleSpans().empty());
    const SpriteCase cases[] = {
        {"upright", [](Sprite*) {}},
        {"fractional position", [](Sprite* s) { s->setPosition(100.4f, 200.7f); }},
        {"mirrored", [](Sprite* s) { s->setFlippedX(true); }},
        {"tinted",
         [](Sprite* s) {
             s->setColor({200, 128, 60});
         }},
        {"faded", [](Sprite* s) { s->setOpacity(140); }},
        {"additive", [](Sprite* s) { s->setAdditive(true); }},
        {"off the left and bottom edges", [](Sprite* s) { s->setPosition(-60, -40); }},
        {"off the right and top edges, mirrored",
         [](Sprite* s) {
             s->setPosition(480, 900);
             s->setFlippedX(true);
         }},
        {"a frame of it",
         [&t](Sprite* s) { s->setSpriteFrame(SpriteFrame::create(t, Rect(15, 30, 150, 100))); }},
    };
    for (const SpriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const BothWays drawn = drawBothWays(*canvas, assets.path(), t, {100, 200}, c);
        EXPECT_EQ(drawn.blits[0], 1);
        EXPECT_EQ(drawn.blits[1], 1);
        EXPECT_EQ(differences(drawn.shots[0], drawn.shots[1]), "");
    }
}

// A stretched copy blended, tinted or faded is a plain stretch into a scratch image and a copy of
// that at its own size: the same texel lands on each pixel as when SDL stretches it in one go, and
// the blend may round a channel by a level or two, as every copy at an image's own size does.
TEST_F(SpriteDraw, StretchedCopiesShowTheTexelsSDLStretchShows) {
    test::writePatternPng(assets / "leaves.png", 120, 90, [](int x, int y) {
        Color4B c = sparse(x + 5, y * 2);
        if (c.a == 0 && (x + y) % 5 == 0) c = {std::uint8_t(2 * x), std::uint8_t(y), 90, 170};
        return c;
    });
    Texture* t = TextureCache::get().load("leaves.png");
    ASSERT_TRUE(t);
    const SpriteCase cases[] = {
        {"grown", [](Sprite* s) { s->setScale(2.7f, 3.1f); }},
        {"shrunk, at a fractional position",
         [](Sprite* s) {
             s->setScale(0.45f, 0.6f);
             s->setPosition(33.3f, 71.8f);
         }},
        {"grown past every scratch image so far", [](Sprite* s) { s->setScale(4.4f, 9.5f); }},
        {"tinted",
         [](Sprite* s) {
             s->setScale(1.9f), s->setColor({200, 128, 60});
         }},
        {"faded", [](Sprite* s) { s->setScale(1.5f), s->setOpacity(140); }},
        {"additive", [](Sprite* s) { s->setScale(2.2f), s->setAdditive(true); }},
        {"a frame of it",
         [&t](Sprite* s) {
             s->setSpriteFrame(SpriteFrame::create(t, Rect(15, 20, 70, 50)));
             s->setScale(3.3f, 2.1f);
         }},
    };
    for (const SpriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const BothWays drawn = drawBothWays(*canvas, assets.path(), t, {20, 30}, c);
        int worst = 0, differing = 0;
        for (std::size_t p = 0; p < drawn.shots[0].size(); ++p) {
            const Color4B a = drawn.shots[0][p], b = drawn.shots[1][p];
            const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            worst = std::max(worst, d);
            differing += d > 0;
        }
        EXPECT_LE(worst, 2) << differing << " pixels differ";
    }
}

TEST_F(SpriteDraw, BlendedFillsDrawWhatTrianglesDraw) {
    // A colour of partial alpha over an upright rectangle is copied from a tile of the colour; turned
    // by a hair it goes down the triangle path, which blends an image of the colour: the same pixels.
    struct Case {
        Color4B colour;
        Vec2 at;
        Size size;
    };
    const Case cases[] = {
        {{0, 0, 0, 150}, {0, 0}, {540, 960}},        {{255, 200, 10, 100}, {30.6f, 41.2f}, {300, 140}},
        {{20, 60, 250, 1}, {-40, 900}, {700, 90}},   {{250, 250, 250, 254}, {3, 3}, {5, 7}},
        {{90, 10, 200, 77}, {100.5f, 0}, {257, 65}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.colour.a) + " at " + std::to_string(c.at.x) + "," +
                     std::to_string(c.at.y));
        std::vector<Color4B> shots[2];
        int blits[2] = {};
        for (int i = 0; i < 2; ++i) {
            drawBackground(*canvas, assets.path());
            RefPtr<LayerColor> layer = LayerColor::create(c.colour, c.size.width, c.size.height);
            layer->setPosition(c.at);
            if (i == 1) layer->setRotation(0.0001f);
            canvas->renderer().resetStats();
            canvas->draw(layer.get());
            blits[i] = canvas->renderer().blitCount();
            shots[i] = snapshot(*canvas);
        }
        EXPECT_EQ(blits[0], 1);
        EXPECT_EQ(blits[1], 0);
        EXPECT_EQ(differences(shots[0], shots[1]), "");
    }
}

TEST_F(SpriteDraw, DrawingStaysInsideTheDesignArea) {
    // A design 540 × 960 shown at half size in the middle of the canvas, as in a window of another
    // shape: strips of 135 pixels at the sides and 240 above and below. Sprites reaching past the
    // design's edges (copies, scaled copies, turned ones, fills) stop at them.
    Viewport view;
    view.scale = 0.5f;
    view.offsetX = 135;
    view.offsetY = 240;
    canvas->renderer().setViewport(view);
    canvas->renderer().clear({0, 0, 0, 255});
    RefPtr<Node> root = Node::create();
    auto add = [&](Node* n, Vec2 at) {
        n->setPosition(at);
        root->addChild(n);
        return n;
    };
    add(Sprite::create("white.png"), {0, 300});                          // copy over the left edge
    add(Sprite::create("white.png"), {540, 300})->setScale(3);           // scaled over the right
    add(Sprite::create("white.png"), {270, 960})->setRotation(30);       // turned, over the top
    add(LayerColor::create({255, 255, 255, 120}, 600, 30), {-30, -10});  // a fill past three edges
    add(Sprite::create("white.png"), {-200, 500});                       // wholly outside
    canvas->draw(root.get());
    canvas->renderer().setViewport({});
    // Canvas pixel (px, py) (y down) is design point (px, 959 - py) of the canvas check.
    auto pixel = [&](int px, int py) { return canvas->at(float(px), float(959 - py)); };
    int outside = 0;
    for (int py = 0; py < 960; ++py)
        for (int px = 0; px < 540; ++px) {
            const bool inside = px >= 135 && px < 405 && py >= 240 && py < 720;
            if (!inside && !(pixel(px, py) == kBlack)) ++outside;
        }
    EXPECT_EQ(outside, 0);
    // Each reaches the edge from inside: design y 300 is pixel row 240 + 330.
    EXPECT_TRUE(near(pixel(135, 570), kWhite));
    EXPECT_TRUE(near(pixel(404, 570), kWhite));
    EXPECT_TRUE(near(pixel(270, 240), kWhite));
    EXPECT_FALSE(pixel(136, 717) == kBlack);
}

TEST_F(SpriteDraw, BackdropReachesIntoTheStripsOnlyWhereTheyAreDrawn) {
    // The same half-size design in the middle of the canvas: strips of 135 pixels at the sides and
    // 240 above and below. A backdrop (red, green over blue, white) fills the design area; a play
    // sprite reaches past its left edge.
    Viewport view;
    view.scale = 0.5f;
    view.offsetX = 135;
    view.offsetY = 240;
    auto pixel = [&](int px, int py) { return canvas->at(float(px), float(959 - py)); };
    for (bool strips : {false, true}) {
        SCOPED_TRACE(strips ? "strips drawn" : "strips left as cleared");
        canvas->renderer().setDrawsStrips(strips);
        canvas->renderer().setViewport(view);
        canvas->renderer().clear({0, 0, 0, 255});
        RefPtr<Node> root = Node::create();
        RefPtr<Sprite> backdrop = Sprite::create("quad.png");
        backdrop->setScale(540.0f / 40, 960.0f / 20);
        backdrop->setPosition(270, 480);
        backdrop->setFillsStrips(true, true);
        root->addChild(backdrop.get());
        RefPtr<Sprite> play = Sprite::create("white.png");
        play->setPosition(0, 100);
        root->addChild(play.get(), 1);
        canvas->draw(root.get());
        canvas->renderer().setViewport({});
        canvas->renderer().setDrawsStrips(false);
        // Inside: as drawn (design (100, 800) top-left red, (400, 800) top-right green).
        EXPECT_TRUE(near(pixel(135 + 50, 240 + 80), kRed));
        EXPECT_TRUE(near(pixel(135 + 200, 240 + 80), kGreen));
        if (!strips) {
            int lit = 0;
            for (int py = 0; py < 960; py += 4)
                for (int px = 0; px < 540; px += 4) {
                    const bool inside = px >= 135 && px < 405 && py >= 240 && py < 720;
                    if (!inside && !(pixel(px, py) == kBlack)) ++lit;
                }
            EXPECT_EQ(lit, 0);
            continue;
        }
        // Beside: mirrored copies, so the colours meet at the edges (left of the design's red top
        // left is red again, right of its green top right is green); the far ends of the strips too.
        EXPECT_TRUE(near(pixel(130, 240 + 80), kRed));
        EXPECT_TRUE(near(pixel(10, 240 + 80), kRed));
        EXPECT_TRUE(near(pixel(410, 240 + 80), kGreen));
        EXPECT_TRUE(near(pixel(530, 240 + 80), kGreen));
        // Above and below: mirrored up and down (red above the top left, blue below the bottom
        // left), and in the corners.
        EXPECT_TRUE(near(pixel(135 + 50, 230), kRed));
        EXPECT_TRUE(near(pixel(135 + 50, 100), kRed));
        EXPECT_TRUE(near(pixel(135 + 50, 730), kBlue));
        EXPECT_TRUE(near(pixel(135 + 50, 850), kBlue));
        EXPECT_TRUE(near(pixel(10, 100), kRed));
        // The play sprite still stops at the design's edge: left of it is the backdrop's copy.
        EXPECT_TRUE(near(pixel(136, 720 - 50), kWhite));
        EXPECT_TRUE(near(pixel(130, 720 - 50), kBlue));
    }
}

TEST_F(SpriteDraw, AFillOverTheWholeDesignAreaCoversTheStrips) {
    // Half-size design in the middle, strips drawn: a panel's dimmer over the whole design area
    // reaches the canvas's edges; a smaller fill stays inside.
    Viewport view;
    view.scale = 0.5f;
    view.offsetX = 135;
    view.offsetY = 240;
    auto pixel = [&](int px, int py) { return canvas->at(float(px), float(959 - py)); };
    canvas->renderer().setDrawsStrips(true);
    canvas->renderer().setViewport(view);
    canvas->renderer().clear({0, 0, 0, 255});
    RefPtr<Node> root = Node::create();
    RefPtr<LayerColor> dim = LayerColor::create({255, 255, 255, 255}, 540, 960);
    root->addChild(dim.get());
    RefPtr<LayerColor> bar = LayerColor::create({0, 0, 255, 255}, 540, 100);
    bar->setPosition(0, -50);
    root->addChild(bar.get(), 1);
    canvas->draw(root.get());
    canvas->renderer().setViewport({});
    canvas->renderer().setDrawsStrips(false);
    EXPECT_TRUE(near(pixel(5, 5), kWhite));
    EXPECT_TRUE(near(pixel(535, 955), kWhite));
    EXPECT_TRUE(near(pixel(270, 715), kBlue));   // the bar inside the design area
    EXPECT_TRUE(near(pixel(270, 725), kWhite));  // and not below it
}

TEST_F(SpriteDraw, VisibleSpansAreLeftToTheSoftwareRenderersOwnCopies) {
    // Drawing sprites by their visible spans is for GPU renderers (the web page's WebGL, where the
    // browser test counts the pixels it saves); the software renderer keeps drawing a scaled image
    // whole, as one quad, and shows the same pixels with the switch on as off.
    test::writePatternPng(assets / "sparse.png", 256, 256, [](int x, int y) {
        if (x >= 20 && x < 60 && y >= 30 && y < 70) return kRed;
        if (x >= 150 && x < 250 && y >= 200 && y < 210) return kGreen;
        return Color4B{0, 0, 0, 0};
    });
    for (float scale : {1.0f, 1.7f, 0.6f}) {
        SCOPED_TRACE(scale);
        std::vector<Color4B> pictures[2];
        int quads[2] = {0, 0};
        for (int spans = 0; spans < 2; ++spans) {
            canvas->renderer().setDrawsVisibleSpans(spans == 1);
            EXPECT_FALSE(canvas->renderer().drawsVisibleSpans());
            canvas->renderer().clear({0, 0, 255, 255});
            RefPtr<Sprite> s = Sprite::create("sparse.png");
            s->setPosition(270, 480);
            s->setScale(scale);
            canvas->renderer().resetStats();
            canvas->draw(s.get());
            quads[spans] = canvas->renderer().quadCount();
            for (int y = 200; y < 760; y += 3)
                for (int x = 0; x < 540; x += 3) pictures[spans].push_back(canvas->at(float(x), float(y)));
        }
        canvas->renderer().setDrawsVisibleSpans(false);
        EXPECT_EQ(quads[1], quads[0]);
        EXPECT_EQ(quads[0], 1);
        int differ = 0;
        for (std::size_t i = 0; i < pictures[0].size(); ++i)
            differ += pictures[0][i] == pictures[1][i] ? 0 : 1;
        EXPECT_EQ(differ, 0);
    }
}
