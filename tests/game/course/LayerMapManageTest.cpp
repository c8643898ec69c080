#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/director/Director.h"
#include "engine/files/FileSystem.h"
#include "engine/scene/Sprite.h"
#include "game/course/GlobalsData.h"
#include "game/course/LayerMapManage.h"
#include "game/objects/ObjHero.h"
#include "game/objects/ObjIds.h"
#include "game/run/GameRun.h"
#include "tests/support/CourseFixture.h"

namespace {

using coursetest::Cell;

constexpr float kChunkHeight = 480;  // every fixture chunk: 27 × 24 tiles of 20
constexpr int kBarrierW = 40, kBarrierH = 30;
constexpr int kBambooW = 30;

// Thirty fixture chunks. a1 places a pickup at column 1 row 0 (the top edge, PY 480), an obstacle
// at column 10 row 23 (PY 20) and a pickup at column 20 row 4 (PY 400); every other chunk a pickup
// at column 2 row 12 (PY 240) and an obstacle at column 5 row 6 (PY 360). imgname names the file.
class CourseTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        const char* letters = "abc";
        for (int kind = 0; kind < 3; ++kind) {
            for (int i = 0; i < 10; ++i) {
                const std::string name = std::string(1, letters[kind]) + std::to_string(i + 1);
                coursetest::ChunkDesign design =
                    kind == 0 && i == 0 ? coursetest::screenChunk({{1, 0, 1}, {10, 23, 2}, {20, 4, 1}})
                                        : coursetest::screenChunk({{2, 12, 1}, {5, 6, 2}});
                for (auto& t : design.tiles) t["imgname"] = name;
                assets.write("map/" + name + ".tmx", coursetest::chunkXml(design));
            }
        }
        test::writePng(assets / "bg/m1.png", kBambooW, 40, 0x00ff00ffu);
        for (const char* img : {"zd01", "zd23", "zd45"})
            test::writePng(assets / ("zhudang/" + std::string(img) + ".png"), kBarrierW, kBarrierH,
                           0x884400ffu);

        GlobalsData::_curLevel = 5;  // left over from an earlier run
        parent = eng::Node::create();
        scene()->addChild(parent);
        course = LayerMapManage::create();
        ASSERT_NE(course, nullptr);
        parent->addChild(course, 0);
        hero = ObjHero::create();
        ASSERT_NE(hero, nullptr);
        hero->setPosition(50, 400);
        parent->addChild(hero, 2, NodeTag::kHero);
        course->setHero(hero);
    }
    void TearDown() override {
        eng::sys::setVirtualClock(std::nullopt);
        EngineTest::TearDown();
    }

    // One frame with the hero's eye height at `eye`; a virtual clock moves on as the host moves it.
    void frameAt(float eye) {
        hero->setPositionY(eye + 300);
        eyeAt[eng::Director::get().frameCount()] = eye;
        frames(1);
        eng::sys::advanceFrame();
    }
    std::vector<eng::Node*> objects() const {
        std::vector<eng::Node*> out;
        for (eng::Node* n : course->getChildren())
            if (n->getTag() == NodeTag::kFruit || n->getTag() == NodeTag::kBarrier) out.push_back(n);
        return out;
    }

    eng::Node* parent = nullptr;
    LayerMapManage* course = nullptr;
    ObjHero* hero = nullptr;
    std::map<std::int64_t, float> eyeAt;
};

TEST_F(CourseTest, StartsWithChunkA1AboveAnEmptyStart) {
    EXPECT_EQ(GlobalsData::_curLevel, 0);
    // Pool k entry i is file i + 1 of kind k (the fixture names each file in its imgname).
    for (int kind = 0; kind < 3; ++kind) {
        for (int i = 0; i < 10; ++i) {
            const LayerMap* chunk = course->getChunk(kind, i);
            ASSERT_NE(chunk, nullptr);
            ASSERT_FALSE(chunk->getRecords().empty());
            EXPECT_EQ(chunk->getRecords()[0]->getImgName(),
                      std::string(1, "abc"[kind]) + std::to_string(i + 1));
        }
    }
    // (The stand-in hero has no armature and the fixture no sounds; the course itself is clean.)
    for (const std::string& p : problems)
        EXPECT_TRUE(p.find("map/") == p.npos && p.find("bg/") == p.npos) << p;

    const auto chunks = events("chunk");
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0]["kind"], 0);
    EXPECT_EQ(chunks[0]["index"], 0);
    EXPECT_EQ(chunks[0]["base"], 1920.0);
    EXPECT_EQ(chunks[0]["top"], 1920.0 + kChunkHeight);
    EXPECT_EQ(course->getTopHeight(), 1920 + kChunkHeight);
    EXPECT_EQ(course->getBaseHeight(), course->getTopHeight());

    struct Rec {
        float PX, PY;
        OBJ_TYPE type;
        int cls;
    };
    const Rec expected[] = {{20, 2400, OBJ_FRUIT, 5}, {200, 1940, OBJ_BARRIER, 0}, {400, 2320, OBJ_FRUIT, 5}};
    ASSERT_EQ(course->getWaiting().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const ObjType* r = course->getWaiting()[i];
        EXPECT_EQ(r->getPX(), expected[i].PX);
        EXPECT_EQ(r->getPY(), expected[i].PY);
        EXPECT_EQ(r->getType(), expected[i].type);
        EXPECT_EQ(r->getTypeClass(), expected[i].cls);
        EXPECT_EQ(r->getImgName(), "a1");
    }
    // The chunk's own records are untouched.
    EXPECT_EQ(course->getChunk(0, 0)->getRecords()[0]->getPY(), 480);

    // Bamboo segment 0 stands along both walls; the two other pairs wait hidden.
    auto [left, right] = course->getBambooPair(0);
    ASSERT_TRUE(left && right);
    EXPECT_TRUE(left->isVisible() && right->isVisible());
    EXPECT_EQ(left->getPosition(), eng::Vec2(kBambooW / 2.0f, 480));
    EXPECT_EQ(right->getPosition(), eng::Vec2(540 - kBambooW / 2.0f, 480));
    EXPECT_EQ(left->getScaleX(), -1);
    EXPECT_EQ(right->getScaleX(), 1);
    for (int i : {1, 2}) EXPECT_FALSE(course->getBambooPair(i).first->isVisible());
}

TEST_F(CourseTest, FirstBandsAtTheStart) {
    // Eye height 100: bands 0, 1 and 2 in the first three frames, band 3 once the eye reaches 480.
    const std::pair<float, int> steps[] = {{100, 1}, {100, 2}, {100, 3}, {100, 3},
                                           {479, 3}, {480, 4}, {480, 4}};
    for (const auto& [eye, nextBand] : steps) {
        frameAt(eye);
        EXPECT_EQ(course->getNextBand(), nextBand) << eye;
    }
    for (const auto& band : events("band")) {
        EXPECT_EQ(band["created"], 0);
        EXPECT_EQ(band["removed"], 0);
    }
    EXPECT_TRUE(objects().empty());
    EXPECT_EQ(events("chunk").size(), 1u);  // 480 < 2400 − 1440
}

TEST_F(CourseTest, BandOfARecordOnItsEdgeAndPlacement) {
    for (float eye : {100.0f, 100.0f, 100.0f, 480.0f}) frameAt(eye);
    frameAt(960);  // band 4 (1920..2400): a1's obstacle at 1940 and pickup at 2320, not the one at 2400
    const auto& band4 = course->getLive(4);
    ASSERT_EQ(band4.size(), 2u);
    EXPECT_EQ(band4[0]->getTag(), NodeTag::kBarrier);
    EXPECT_EQ(band4[0]->getPosition(), eng::Vec2(200 + kBarrierW / 2.0f, 1940 + kBarrierH / 2.0f));
    EXPECT_EQ(band4[1]->getTag(), NodeTag::kFruit);
    EXPECT_EQ(band4[1]->getPosition(), eng::Vec2(400, 2320));  // a pickup has no size of its own
    for (eng::Node* n : band4) {
        EXPECT_EQ(n->getParent(), course);
        EXPECT_EQ(n->getLocalZOrder(), 0);
    }
    frameAt(1440);  // band 5 takes the pickup at 2400, the top edge of a1
    ASSERT_FALSE(course->getLive(5).empty());
    EXPECT_EQ(course->getLive(5)[0]->getPosition(), eng::Vec2(20, 2400));
}

TEST_F(CourseTest, LongClimbKeepsTheBookkeeping) {
    // Climb 45 points a frame, past the end of stage 0 (19200), on a fixed clock whose seconds
    // 11 and 16 draw a1 again.
    eng::sys::setVirtualClock(1'700'000'010);
    for (float eye = 100; eye < 21000; eye += 45) frameAt(eye);
    auto eyeOf = [&](const eng::Trace::Json& e) { return eyeAt.at(e["frame"].get<std::int64_t>()); };
    auto firstFrameWith = [&](float threshold) {
        for (const auto& [frame, eye] : eyeAt)
            if (eye >= threshold) return frame;
        return std::int64_t{-1};
    };

    // Chunks: each stacked on the last, in the first frame with no more than 480 points of stacked
    // course left above the visible area; stage 0 never picks kind c.
    const auto chunks = events("chunk");
    ASSERT_GT(chunks.size(), 35u);
    std::map<int, int> expectedPerBand;  // objects each band should get, from the stacked chunks
    expectedPerBand[4] = 2;
    expectedPerBand[5] = 1;
    for (std::size_t i = 1; i < chunks.size(); ++i) {
        SCOPED_TRACE(i);
        const float base = chunks[i]["base"].get<float>();
        EXPECT_EQ(base, chunks[i - 1]["top"].get<float>());
        EXPECT_EQ(chunks[i]["top"].get<float>(), base + kChunkHeight);
        EXPECT_EQ(chunks[i]["frame"], firstFrameWith(base - 1440));
        if (eyeOf(chunks[i]) <= 19200) {
            EXPECT_NE(chunks[i]["kind"], 2);
        }
        // a1 may come up again: its records are not those of the other chunks.
        const bool a1 = chunks[i]["kind"] == 0 && chunks[i]["index"] == 0;
        for (float py : a1 ? std::vector<float>{480, 20, 400} : std::vector<float>{240, 360})
            ++expectedPerBand[static_cast<int>((base + py) / 480)];
    }
    EXPECT_EQ(GlobalsData::_curLevel, 1);
    EXPECT_EQ(course->getLevelCounter(), 1);

    // Bands: one after the other, each as its bottom edge reaches the top of the visible area,
    // with the objects its records call for; the band three below goes with it.
    const auto bands = events("band");
    std::map<int, int> created;
    for (std::size_t b = 0; b < bands.size(); ++b) {
        SCOPED_TRACE(b);
        const int band = static_cast<int>(b);
        ASSERT_EQ(bands[b]["band"], band);
        // At most one band a frame: the first bands wait their turn.
        const std::int64_t due = firstFrameWith(480.0f * band - 960);
        EXPECT_EQ(bands[b]["frame"],
                  b == 0 ? due : std::max(due, bands[b - 1]["frame"].get<std::int64_t>() + 1));
        created[band] = bands[b]["created"].get<int>();
        EXPECT_EQ(created[band], expectedPerBand[band]);
        EXPECT_EQ(bands[b]["removed"], band >= 3 ? created[band - 3] : 0);
    }
    const int next = course->getNextBand();
    EXPECT_EQ(next, static_cast<int>(bands.size()));

    // Live: exactly the objects of the last three bands, all children of the course.
    std::size_t live = 0;
    for (int b = next - 3; b < next; ++b) {
        EXPECT_EQ(course->getLive(b).size(), static_cast<std::size_t>(created[b]));
        live += course->getLive(b).size();
    }
    EXPECT_TRUE(course->getLive(next - 4).empty());
    EXPECT_EQ(objects().size(), live);
    for (const ObjType* r : course->getWaiting()) EXPECT_GE(r->getPY(), 480.0f * next);

    // Bamboo: segment ⌊(eye + 1440) / 960⌋ stands in pair segment mod 3.
    const float eye = eyeAt.rbegin()->second;
    const int segment = static_cast<int>((eye + 1440) / 960);
    EXPECT_EQ(course->getBambooSegment(), segment);
    for (int s = segment - 2; s <= segment; ++s) {
        auto [left, right] = course->getBambooPair(s % 3);
        EXPECT_EQ(left->getPositionY(), 960.0f * s + 480) << s;
        EXPECT_EQ(right->getPositionY(), 960.0f * s + 480) << s;
    }
}

TEST_F(CourseTest, KindByDrawAndStage) {
    struct Case {
        int level;
        long r;
        int kind;
    };
    const Case cases[] = {
        {0, 0, 0},  {0, 89, 0}, {0, 90, 1},  {0, 99, 1},  {8, 19, 0}, {8, 20, 1},  {8, 99, 1}, {9, 89, 1},
        {9, 90, 2}, {15, 9, 0}, {15, 19, 1}, {15, 20, 2}, {16, 0, 1}, {16, 10, 2}, {17, 0, 2}, {17, 99, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayerMapManage::chooseKind(c.level, c.r), c.kind) << c.level << " " << c.r;
}

TEST_F(CourseTest, SharesPerStageFromTheSeededGenerator) {
    constexpr int kDraws = 600;
    for (int level : {0, 4, 9, 15, 17}) {
        SCOPED_TRACE(level);
        trace.clear();
        for (int s = 0; s < kDraws; ++s) {
            eng::sys::setVirtualClock(1'700'000'000 + s);
            GlobalsData::_curLevel = level;
            course->randMapLoad();
        }
        int count[3] = {0, 0, 0};
        std::map<int, int> indexes;
        for (const auto& e : events("chunk")) {
            ++count[e["kind"].get<int>()];
            ++indexes[e["index"].get<int>()];
        }
        const std::int32_t* row = GlobalsData::LEVEL_DIFFICULTY[level];
        const int share[3] = {row[0], row[1], 100 - row[0] - row[1]};
        for (int k = 0; k < 3; ++k) {
            if (share[k] == 0 || share[k] == 100) {
                EXPECT_EQ(count[k] * 100, share[k] * kDraws) << k;
            } else {
                EXPECT_NEAR(count[k] * 100.0 / kDraws, share[k], 6) << k;
            }
        }
        EXPECT_EQ(indexes.size(), 10u);
    }
    // Re-seeded with whole seconds: two chunks in the same second are the same chunk.
    trace.clear();
    eng::sys::setVirtualClock(1'700'000'123);
    GlobalsData::_curLevel = 4;
    course->randMapLoad();
    course->randMapLoad();
    const auto twice = events("chunk");
    ASSERT_EQ(twice.size(), 2u);
    EXPECT_EQ(twice[0]["kind"], twice[1]["kind"]);
    EXPECT_EQ(twice[0]["index"], twice[1]["index"]);
}

TEST_F(CourseTest, StageAdvance) {
    struct Step {
        int setLevel;  // -1: leave it
        float eye;
        int level, counter;
    };
    const Step steps[] = {
        {-1, 19200, 0, 0},    {-1, 19201, 1, 1},    {-1, 1e9f, 2, 2},      // one step per call
        {16, 326400, 16, 2},  {-1, 326401, 17, 17}, {-1, 345599, 17, 17},  // stage 17: level 18
        {-1, 345600, 17, 18}, {-1, 345600, 17, 18}, {-1, 364799, 17, 18},  // 19 at 345600
        {-1, 364800, 17, 19}, {-1, 1e9f, 17, 20},   {-1, 1e9f, 17, 21},    // then one per call
    };
    for (const Step& s : steps) {
        if (s.setLevel >= 0) GlobalsData::_curLevel = s.setLevel;
        course->judgeDiffLev(s.eye);
        EXPECT_EQ(GlobalsData::_curLevel, s.level) << s.eye;
        EXPECT_EQ(course->getLevelCounter(), s.counter) << s.eye;
    }
    // However far the climb, the stage never passes 17.
    for (int i = 0; i < 40; ++i) course->judgeDiffLev(1e12f);
    EXPECT_EQ(GlobalsData::_curLevel, 17);
}

TEST_F(CourseTest, TheStageAdvancesBeforeTheChunkIsChosen) {
    // The draw of this second is r = 3: kind b under stage 16 (A 0, B 10), kind c under stage 17.
    eng::sys::setVirtualClock(1'700'000'002);
    GlobalsData::_curLevel = 16;
    frameAt(326401);
    EXPECT_EQ(GlobalsData::_curLevel, 17);
    EXPECT_EQ(course->getLevelCounter(), 17);
    const auto chunks = events("chunk");
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[1]["kind"], 2);
    EXPECT_EQ(LayerMapManage::chooseKind(16, 3), 1);
}

TEST_F(CourseTest, RemovingABandBelowTheCourseDoesNothing) {
    course->removeObjects(-1);
    course->removeObjects(-3);
    course->LoadObj(4);
    ASSERT_EQ(course->getLive(4).size(), 2u);
    course->removeObjects(4);
    EXPECT_TRUE(course->getLive(4).empty());
    EXPECT_TRUE(objects().empty());
}

// The course inside a real run controller, over the game's own assets: new levels are announced
// through the run, and every run starts again at stage 0.
using CourseInARun = test::EngineTest;

TEST_F(CourseInARun, AnnouncesLevelsAndRestartsAtStageZero) {
    if (!std::filesystem::exists(test::sourceDir() / "assets/map/c10.tmx"))
        GTEST_SKIP() << "no course chunks yet";
    eng::FileSystem::get().setRoots({test::sourceDir() / "assets"});
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        trace.clear();
        GameRun* layer = GameRun::create(nullptr);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(GlobalsData::_curLevel, 0);
        scene()->addChild(layer);
        ASSERT_NE(layer->getMapManage(), nullptr);
        layer->getHero()->setPositionY(19201 + 300);
        frames(1);
        EXPECT_EQ(GlobalsData::_curLevel, 1);
        const auto levels = events("level");
        ASSERT_EQ(levels.size(), 1u);
        EXPECT_EQ(levels[0]["level"], 2);
        layer->removeFromParent();
    }
    EXPECT_TRUE(problems.empty()) << problems.front();
}

}  // namespace
