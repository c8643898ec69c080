/*
 * Checks how LayerMap turns a TMX chunk into ObjType records, and how FoundObj turns a record into
 * a sprite. Most tests describe a chunk as a ChunkDesign, write it as an asset and read it back
 * through LayerMap::create, then compare the records and the lines collected in problems. Skipped
 * tiles still leave a usable chunk, while a missing or broken file gives null; either way one line
 * is reported. Tests that count lines case by case clear problems first, since it keeps growing.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/files/FileSystem.h"
#include "engine/formats/tmx/TileMap.h"
#include "game/course/FoundObj.h"
#include "game/course/LayerMap.h"
#include "game/objects/ObjBarrier.h"
#include "game/objects/ObjFruit.h"
#include "tests/support/CourseFixture.h"

namespace {

using coursetest::ChunkDesign;
using coursetest::tile;
using ::testing::HasSubstr;

// TMX keeps flips in the top bits of a cell's number. They must be masked off before the tile is
// looked up, so 2 | kFlipX is still tile 2.
constexpr std::uint32_t kFlipX = 0x80000000u, kFlipY = 0x40000000u;

struct Expected {
    float PX, PY;
    int type, typeClass;
    const char* imgName;
};

class ChunkReaderTest : public test::EngineTest {
protected:
    // Overwrites the same asset on each call, and create(0, 0) maps to that very name. A test that
    // loads twice therefore replaces its first file.
    LayerMap* load(const ChunkDesign& design) {
        assets.write("map/a1.tmx", coursetest::chunkXml(design));
        return LayerMap::create(0, 0);
    }
};

TEST_F(ChunkReaderTest, RecordsInReadingOrderWithKindsAndClasses) {
    ChunkDesign design;
    design.width = 4;
    design.height = 3;
    design.tileW = design.tileH = 10;
    // A tile's position in this list plus one is its number in the layers, as 0 means an empty
    // cell.
    design.tiles = {
        tile("0", "2", "coin"),                    // 1
        tile("1", "3", "spike"),                   // 2
        tile("OBJ_PROP", "1"),                     // 3: a kind that places nothing
        tile("2", "7"),                            // 4: not a kind name, so a pickup
        tile("zzz", " -4x"),                       // 5: "%d" reads -4
        {},                                        // 6: no properties
        tile("1", "abc"),                          // 7: class is not a number
        tile("OBJ_ENEMY", "1"),                    // 8: a kind that places nothing
        {{"type", "0"}, {"imgname", "no class"}},  // 9
    };
    // clang-format off
    design.layers = {
        {1, 0, 0, 0,   0, 0, 0, 0,   0, 0, 0, 0},  // guides: never read
        {0, 0, 0, 0,   0, 2, 0, 0,   0, 0, 0, 8},
        {1, 0, 0, 2 | kFlipX,   0, 4, 0, 0,   5, 0, 6, 7},
        {0, 0, 3, 0,   0, 0, 0, 0,   0, 9, 0, 1 | kFlipY},
    };
    // clang-format on
    LayerMap* chunk = load(design);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->getPixelSize(), eng::Size(40, 30));

    // Records come layer by layer and, within a layer, column by column from the top: layer 2
    // gives cells (0, 0), (0, 2), (1, 1) and (3, 0), then layer 3 gives (3, 2). PX is column * 10
    // and PY is (3 - row) * 10, so cell (1, 1) lands at 10, 20. Layer 1 adds nothing, not even a
    // skip for its tile 8.
    const Expected expected[] = {
        {0, 30, 0, 2, "coin"},   {0, 10, 0, -4, ""},     {10, 20, 0, 7, ""},
        {30, 30, 1, 3, "spike"}, {30, 10, 0, 2, "coin"},
    };
    ASSERT_EQ(chunk->getRecords().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const ObjType* r = chunk->getRecords()[i];
        EXPECT_EQ(r->getPX(), expected[i].PX);
        EXPECT_EQ(r->getPY(), expected[i].PY);
        EXPECT_EQ(r->getType(), expected[i].type);
        EXPECT_EQ(r->getTypeClass(), expected[i].typeClass);
        EXPECT_EQ(r->getImgName(), expected[i].imgName);
    }
    // The four skipped tiles make one line, naming the first in reading order.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_THAT(problems[0], HasSubstr("map/a1.tmx"));
    EXPECT_THAT(problems[0], HasSubstr("skipped 4 object tiles"));
    EXPECT_THAT(problems[0], HasSubstr("layer \"layer2\", cell (2, 2): tile 6 has no properties"));

    // The reported line names only the first skip, so the contents are read directly for the rest.
    // Order is again by column within a layer: tiles 6 and 7 in layer 2, then tile 9 at (1, 2)
    // before tile 3 at (2, 0). Tile 9 has no class property, which reads as an empty text.
    const ChunkContents contents = LayerMap::readContents(*eng::tmx::loadMap("map/a1.tmx"));
    ASSERT_EQ(contents.skipped.size(), 4u);
    EXPECT_THAT(contents.skipped[1].reason, HasSubstr("\"abc\" is not a number"));
    EXPECT_THAT(contents.skipped[2].reason, HasSubstr("\"\" is not a number"));
    EXPECT_EQ(contents.skipped[3].reason, "kind OBJ_PROP places nothing");
}

TEST_F(ChunkReaderTest, SizeAndCornerOfOneTile) {
    // x and y are the column and row of the one filled cell. PX and PY go unchecked when records
    // is 0.
    struct Case {
        const char* what;
        int w, h, tw, th, layers, x, y;
        float width, height;
        std::size_t records;
        float PX, PY;
        const char* problem;
    };
    // With 20 rows of 48, row 0 gives PY 20 * 48 = 960 and row 19 gives 48, not 0, since PY is the
    // top edge. Column 3 gives PX 3 * 54 = 162.
    const Case cases[] = {
        {"one screen", 10, 20, 54, 48, 3, 3, 0, 540, 960, 1, 162, 960, ""},
        {"bottom row", 10, 20, 54, 48, 3, 0, 19, 540, 960, 1, 0, 48, ""},
        {"two layers only", 3, 2, 54, 48, 2, 1, 1, 162, 96, 0, 0, 0, "2 visible tile layers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        problems.clear();
        ChunkDesign design;
        design.width = c.w;
        design.height = c.h;
        design.tileW = c.tw;
        design.tileH = c.th;
        design.tiles = {tile("1", "3")};
        design.layers.assign(static_cast<std::size_t>(c.layers), std::vector<std::uint32_t>(c.w * c.h, 0));
        // The tile goes in the last layer. With three layers that one is read; with two it is not,
        // hence no record but a reported line.
        design.layers.back()[static_cast<std::size_t>(c.y * c.w + c.x)] = 1;
        LayerMap* chunk = load(design);
        ASSERT_NE(chunk, nullptr);
        EXPECT_EQ(chunk->getPixelSize(), eng::Size(c.width, c.height));
        ASSERT_EQ(chunk->getRecords().size(), c.records);
        if (c.records) {
            EXPECT_EQ(chunk->getRecords()[0]->getPX(), c.PX);
            EXPECT_EQ(chunk->getRecords()[0]->getPY(), c.PY);
            EXPECT_EQ(chunk->getRecords()[0]->getType(), OBJ_BARRIER);
            EXPECT_EQ(chunk->getRecords()[0]->getTypeClass(), 3);
        }
        if (*c.problem) {
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_THAT(problems[0], HasSubstr(c.problem));
        } else {
            EXPECT_TRUE(problems.empty());
        }
    }
}

// Every game scene reads the thirty chunks: one read before is not parsed again (its problem was
// reported once), but a file rewritten since, even to the same size, is read anew.
TEST_F(ChunkReaderTest, ChunkReadAgainOnlyWhenItsFileChanged) {
    ChunkDesign design;
    design.width = 10;
    design.height = 20;
    design.tileW = 54;
    design.tileH = 48;
    design.tiles = {tile("1", "3"), {}};
    design.layers.assign(3, std::vector<std::uint32_t>(200, 0));
    design.layers[2][3] = 1;
    design.layers[2][4] = 2;  // no properties: skipped and reported
    eng::RefPtr<LayerMap> first = load(design);
    eng::RefPtr<LayerMap> again = LayerMap::create(0, 0);
    ASSERT_TRUE(first && again);
    EXPECT_EQ(problems.size(), 1u);
    ASSERT_EQ(again->getRecords().size(), 1u);
    EXPECT_EQ(again->getRecords()[0]->getPX(), 162);

    design.layers[2][3] = 0;
    design.layers[2][5] = 1;  // the same length of text, another column
    eng::RefPtr<LayerMap> changed = load(design);
    ASSERT_TRUE(changed);
    ASSERT_EQ(changed->getRecords().size(), 1u);
    // Column 5 gives 5 * 54 = 270, where the old contents would still give 162.
    EXPECT_EQ(changed->getRecords()[0]->getPX(), 270);
}

// The index counts from 0 but the file name from 1, and kind 7, past the three letters, gives c.
TEST_F(ChunkReaderTest, FileNames) {
    const std::pair<std::pair<int, int>, const char*> cases[] = {
        {{0, 0}, "map/a1.tmx"},
        {{1, 9}, "map/b10.tmx"},
        {{2, 4}, "map/c5.tmx"},
        {{7, 0}, "map/c1.tmx"},
    };
    for (const auto& [args, name] : cases) EXPECT_EQ(LayerMap::fileName(args.first, args.second), name);
}

TEST_F(ChunkReaderTest, MissingOrBrokenFileGivesNoChunkAndOneLine) {
    const std::pair<const char*, const char*> cases[] = {
        {nullptr, "not found"},
        {"this is not xml", ""},
        {"<map orientation=\"isometric\" width=\"1\" height=\"1\" tilewidth=\"1\" tileheight=\"1\"/>", ""},
    };
    for (const auto& [text, what] : cases) {
        problems.clear();
        std::filesystem::remove(assets / "map/b2.tmx");
        if (text) assets.write("map/b2.tmx", text);
        EXPECT_EQ(LayerMap::create(1, 1), nullptr);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_THAT(problems[0], HasSubstr("map/b2.tmx"));
        EXPECT_THAT(problems[0], HasSubstr(what));
    }
}

TEST_F(ChunkReaderTest, TheGameChunksReadCleanly) {
    // c10 is the last file the loops below ask for, so its absence skips the test instead of
    // failing it.
    if (!std::filesystem::exists(test::sourceDir() / "assets/map/c10.tmx"))
        GTEST_SKIP() << "no course chunks yet";
    eng::FileSystem::get().setRoots({test::sourceDir() / "assets"});
    for (int kind = 0; kind < 3; ++kind) {
        for (int i = 0; i < 10; ++i) {
            SCOPED_TRACE(LayerMap::fileName(kind, i));
            LayerMap* chunk = LayerMap::create(kind, i);
            ASSERT_NE(chunk, nullptr);
            const eng::Size size = chunk->getPixelSize();
            EXPECT_EQ(size.width, 540);
            EXPECT_GT(size.height, 0);
            EXPECT_FALSE(chunk->getRecords().empty());
            // PX is a left edge and PY a top edge counted from the bottom, so PX may be 0 but not
            // the width, while PY may be the height but not 0.
            for (const ObjType* r : chunk->getRecords()) {
                EXPECT_TRUE(r->getType() == OBJ_FRUIT || r->getType() == OBJ_BARRIER);
                EXPECT_GE(r->getPX(), 0);
                EXPECT_LT(r->getPX(), size.width);
                EXPECT_GT(r->getPY(), 0);
                EXPECT_LE(r->getPY(), size.height);
            }
        }
    }
    EXPECT_TRUE(problems.empty()) << problems.front();
}

// Records of the other kinds and a null record give no object. The caller has to place the object
// and add it to a parent, as creatObj does neither.
TEST_F(ChunkReaderTest, CreatObjMakesPickupsAndObstaclesOnly) {
    const std::pair<OBJ_TYPE, int> cases[] = {
        {OBJ_FRUIT, 9}, {OBJ_BARRIER, 3}, {OBJ_ENEMY, 1}, {OBJ_PROP, 1}, {OBJ_OTHER, 1}};
    for (const auto& [type, cls] : cases) {
        SCOPED_TRACE(type);
        ObjType* record = ObjType::create();
        record->setType(type);
        record->setTypeClass(cls);
        eng::Sprite* obj = FoundObj::creatObj(record);
        if (type == OBJ_FRUIT) {
            auto* fruit = dynamic_cast<ObjFruit*>(obj);
            ASSERT_NE(fruit, nullptr);
            EXPECT_EQ(fruit->getClassId(), cls);
        } else if (type == OBJ_BARRIER) {
            auto* barrier = dynamic_cast<ObjBarrier*>(obj);
            ASSERT_NE(barrier, nullptr);
            EXPECT_EQ(barrier->getClassId(), cls);
        } else {
            EXPECT_EQ(obj, nullptr);
        }
        EXPECT_EQ(obj ? obj->getPosition() : eng::Vec2(), eng::Vec2());  // not placed
        EXPECT_EQ(obj ? obj->getParent() : nullptr, nullptr);            // not added
    }
    EXPECT_EQ(FoundObj::creatObj(nullptr), nullptr);
}

}  // namespace
