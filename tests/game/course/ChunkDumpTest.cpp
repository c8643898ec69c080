/*
 * Writes small course chunks as TMX text, runs dumpChunkFile on them and checks its exit code, the
 * JSON on stdout and the lines reported in problems. Each test calls dump(), which leaves the
 * captured text in out for the checks after it. The same chunk goes through as a file outside the
 * asset folders, as an asset and with its tileset split off, and must give the same records.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/course/ChunkDump.h"
#include "tests/support/CourseFixture.h"

namespace {

using coursetest::tile;
using ::testing::HasSubstr;

class ChunkDumpTest : public test::EngineTest {
protected:
    // Runs the dump; returns its exit code and puts what it printed in `out`.
    int dump(const std::string& path) {
        ::testing::internal::CaptureStdout();
        const int code = dumpChunkFile(path);
        out = ::testing::internal::GetCapturedStdout();
        return code;
    }

    // Layers 0 and 1 give no records, though layer 1 is full of coins. The last cell of layer 2 is
    // tile 2 with a flip bit set, which must not change the tile found.
    static coursetest::ChunkDesign smallChunk() {
        coursetest::ChunkDesign design;  // 3 × 2 tiles of 54 × 48
        design.tiles = {tile("0", "2", "coin"), tile("1", "3", "bamboo spike"), tile("OBJ_OTHER", "0")};
        design.layers = {{0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}, {1, 0, 3, 0, 0, 2 | 0x80000000u}};
        return design;
    }

    test::TempDir elsewhere;  // outside the asset folders
    std::string out;
};

// PY is the tile's top edge counted from the bottom: row 0 of 2 gives 2 * 48 = 96, row 1 gives 48.
const nlohmann::json kSmallChunk = nlohmann::json::parse(R"({"width":162.0,"height":96.0,"records":[
    {"PX":0.0,"PY":96.0,"type":0,"typeClass":2,"imgName":"coin"},
    {"PX":108.0,"PY":48.0,"type":1,"typeClass":3,"imgName":"bamboo spike"}]})");

TEST_F(ChunkDumpTest, PrintsTheRecordsOfAFileOrAnAsset) {
    const std::string xml = coursetest::chunkXml(smallChunk());
    const std::string onDisk = elsewhere.write("my chunk.tmx", xml).string();
    assets.write("map/b3.tmx", xml);
    for (const std::string& path : {onDisk, std::string("map/b3.tmx")}) {
        SCOPED_TRACE(path);
        problems.clear();
        ASSERT_EQ(dump(path), 0);
        EXPECT_EQ(nlohmann::json::parse(out), kSmallChunk);
        // The kind that places nothing is left out, and said so.
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_THAT(problems[0], HasSubstr("skipped 1 object tile: layer \"layer2\", cell (2, 0)"));
    }
}

TEST_F(ChunkDumpTest, ExternalTilesetNextToTheFile) {
    std::string xml = coursetest::chunkXml(smallChunk());
    // The 11 is the length of the closing tag with its newline, so the cut takes whole lines.
    const std::size_t from = xml.find(" <tileset"), to = xml.find("</tileset>\n") + 11;
    const std::string tsx = "<?xml version=\"1.0\"?>\n" + xml.substr(from + 1, to - from - 1);
    xml.replace(from, to - from, " <tileset firstgid=\"1\" source=\"sets/objects.tsx\"/>\n");
    elsewhere.write("sets/objects.tsx", tsx);
    ASSERT_EQ(dump(elsewhere.write("c.tmx", xml).string()), 0) << problems.front();
    EXPECT_EQ(nlohmann::json::parse(out), kSmallChunk);
}

TEST_F(ChunkDumpTest, FailsWithOneLine) {
    elsewhere.write("broken.tmx", "<map");
    const std::pair<std::string, const char*> cases[] = {
        {"", "--dump-chunk"},
        {"map/none.tmx", "map/none.tmx: not found"},
        {(elsewhere / "none.tmx").string(), "not found"},
        {(elsewhere / "broken.tmx").string(), "broken.tmx"},
        {"../escape.tmx", "not found"},
    };
    // Failure means exit code 1, nothing on stdout and a single reported line.
    for (const auto& [path, message] : cases) {
        SCOPED_TRACE(path);
        problems.clear();
        EXPECT_EQ(dump(path), 1);
        EXPECT_EQ(out, "");
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_THAT(problems[0], HasSubstr(message));
    }
}

}  // namespace
