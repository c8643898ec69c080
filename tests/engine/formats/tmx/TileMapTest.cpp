// The TMX reader against maps written by Tiled (one per layer format, all with the same tiles) and
// against hand-written broken maps.
#include "engine/formats/tmx/TileMap.h"

#include <gtest/gtest.h>
#include <zlib.h>
#include <zstd.h>

#include <fstream>
#include <iterator>

#include "engine/base/Log.h"
#include "engine/files/FileSystem.h"
#include "tests/support/TestSupport.h"

namespace {

using eng::tmx::Map;

// The top three bits of a 32-bit cell value, which carry its flips. Tests OR them onto a plain gid
// and expect the lookups to answer as if they were absent.
constexpr std::uint32_t kH = 0x80000000u, kV = 0x40000000u, kD = 0x20000000u;

// Sends the engine log into a vector for the length of one test, so a test can check both that a
// load failed and exactly what was reported. The log capture and the file system roots are
// process-wide, hence the cleanup in TearDown.
class TileMapTest : public ::testing::Test {
protected:
    void SetUp() override { eng::log::setCapture(&problems); }
    // Must undo everything global. The capture points at a member of this fixture, so leaving it
    // set would give the logger a dangling pointer once the test object is destroyed, and leftover
    // roots would carry one test's directories into the next.
    void TearDown() override {
        eng::log::setCapture(nullptr);
        eng::FileSystem::get().setRoots({});
    }
    // Log lines reported since the last clear. Tests that loop over cases clear it first, so that
    // a size of 1 means one line from the current case.
    std::vector<std::string> problems;
};

// ---- maps made by Tiled ----------------------------------------------------------------------------

class TiledFixture : public TileMapTest, public ::testing::WithParamInterface<const char*> {};

// The parameter picks the file, so "zstd" loads map-zstd.tmx. One set of expectations serves all
// the formats, which means a change to the tiles must be made in each fixture map alike.
TEST_P(TiledFixture, EveryLayerFormatReadsTheSameMap) {
    eng::FileSystem::get().setRoots({test::sourceDir() / "tests/engine/formats/tmx/fixtures"});
    std::optional<Map> map = eng::tmx::loadMap(std::string("map-") + GetParam() + ".tmx");
    // An assertion, because the lines below dereference the optional. The message is only
    // evaluated on failure, and it checks for an empty log so that a silent failure does not index
    // an empty vector.
    ASSERT_TRUE(map) << (problems.empty() ? "" : problems[0]);
    EXPECT_TRUE(problems.empty());

    EXPECT_EQ(map->width, 3);
    EXPECT_EQ(map->height, 4);
    EXPECT_EQ(map->tileWidth, 16);
    EXPECT_EQ(map->tileHeight, 16);

    ASSERT_EQ(map->tilesets.size(), 2u);
    const auto& inner = map->tilesets[0];
    const auto& outer = map->tilesets[1];
    EXPECT_EQ(inner.name, "inner");
    EXPECT_EQ(inner.firstGid, 1);
    EXPECT_EQ(inner.tileCount, 4);
    EXPECT_EQ(inner.columns, 2);
    EXPECT_EQ(inner.image, "inner.png");
    EXPECT_EQ(outer.name, "outer");  // from outer.tsx
    // Follows directly on the inner tileset: 1 + 4 tiles covers gids 1 to 4, so this one starts at
    // 5 and its six tiles cover 5 to 10. The property lookups below rely on these ranges.
    EXPECT_EQ(outer.firstGid, 5);
    EXPECT_EQ(outer.tileCount, 6);
    EXPECT_EQ(outer.columns, 3);
    EXPECT_EQ(outer.tileWidth, 16);

    // "hidden" is left out; "bonus" sits inside a group layer, after an object layer.
    ASSERT_EQ(map->layers.size(), 3u);
    EXPECT_EQ(map->layers[0].name, "ground");
    EXPECT_EQ(map->layers[1].name, "objects");
    EXPECT_EQ(map->layers[2].name, "bonus");
    using G = std::vector<std::uint32_t>;
    // Cells run row by row, three to a row, with 0 for an empty cell. This layer is 1 2 1, then 2
    // 1 2, then 3 4 3, then an empty row.
    EXPECT_EQ(map->layers[0].gids, (G{1, 2, 1, 2, 1, 2, 3, 4, 3, 0, 0, 0}));
    EXPECT_EQ(map->layers[1].gids, (G{0, 1, 0, 7, 0, 0, 0, 0, 4, 10, 0, 2}));  // flips masked off
    EXPECT_EQ(map->layers[2].gids, (G{6, 0, 0, 0, 8, 0, 0, 0, 9, 0, 0, 0}));
    for (const auto& layer : map->layers) {
        EXPECT_EQ(layer.width, 3);
        EXPECT_EQ(layer.height, 4);
        EXPECT_TRUE(layer.visible);
    }
    // With a width of 3 this is index 2 * 3 + 2 = 8, which holds 4 in the list above. Stepping by
    // the height instead would give index 10 - 0 * 0 and read an empty cell.
    EXPECT_EQ(map->layers[1].gidAt(2, 2), 4u);

    const eng::tmx::Properties* coin = map->propertiesOf(1);
    ASSERT_TRUE(coin);
    EXPECT_EQ(*coin, (eng::tmx::Properties{{"type", "0"}, {"class", "2"}, {"imgname", "coin"}}));
    // Compares pointers, not contents: with all three flip bits set the lookup must still land on
    // the very same property set as plain gid 1.
    EXPECT_EQ(map->propertiesOf(1 | kH | kV | kD), coin);
    ASSERT_TRUE(map->propertiesOf(4));
    EXPECT_EQ(map->propertiesOf(4)->at("imgname"), "spike");
    // Gid 6 minus the first gid 5 is local tile 1 of the outer tileset.
    ASSERT_TRUE(map->propertiesOf(6));  // external tileset, typed property
    EXPECT_EQ(*map->propertiesOf(6),
              (eng::tmx::Properties{{"type", "OBJ_PROP"}, {"class", "1"}, {"imgname", "star"}}));
    // Gid 10 is local tile 5, the last one the outer tileset covers, so this and the check of 11
    // below pin both sides of its upper end. The value checked next must keep its line break.
    ASSERT_TRUE(map->propertiesOf(10));
    EXPECT_EQ(map->propertiesOf(10)->at("note"), "two\nlines");
    EXPECT_EQ(map->propertiesOf(2), nullptr);   // a tile without properties
    EXPECT_EQ(map->propertiesOf(0), nullptr);   // empty cell
    EXPECT_EQ(map->propertiesOf(11), nullptr);  // past the last tileset
    // Gid 5 is the lowest of the outer tileset, so an off-by-one would pick the inner one. The
    // returned pointer refers to the element inside the map's own tileset list, so it is only good
    // while that list is alive and unchanged.
    EXPECT_EQ(map->tilesetOf(5 | kV), &outer);
}

// The lambda turns each parameter into the test's name suffix. GoogleTest accepts only letters,
// digits and underscores there, so a new format needs a name of that kind as well as a matching
// map file.
INSTANTIATE_TEST_SUITE_P(Formats, TiledFixture,
                         ::testing::Values("xml", "csv", "base64", "zlib", "gzip", "zstd"),
                         [](const auto& info) { return std::string(info.param); });

// ---- external tilesets go through FileSystem, relative to the map ---------------------------------

TEST_F(TileMapTest, ExternalTilesetsResolveRelativeToTheMapAndStayInsideTheRoot) {
    test::TempDir dir;
    // The root is a subdirectory of the temporary directory, which leaves room for a file that
    // really exists but lies outside the root.
    eng::FileSystem::get().setRoots({dir.path() / "root"});
    const std::string tsx =
        R"(<tileset name="s" tilewidth="8" tileheight="8" tilecount="2" columns="2"><image source="s.png"/></tileset>)";
    dir.write("root/sets/s.tsx", tsx);
    dir.write("outside.tsx", tsx);
    // Builds a one-cell map whose only tile is gid 2. The shared tileset has two tiles from gid 1
    // on, so the cell is covered as soon as the reference resolves and nothing but the source path
    // decides the result.
    auto mapUsing = [](const std::string& source) {
        return R"(<map orientation="orthogonal" width="1" height="1" tilewidth="8" tileheight="8">)"
               R"(<tileset firstgid="1" source=")" +
               source +
               R"("/><layer name="l" width="1" height="1"><data encoding="csv">2</data></layer></map>)";
    };
    // Sources are taken relative to maps/, where the map lies: "../sets/s.tsx" becomes sets/s.tsx,
    // while "../../outside.tsx" climbs above the root. The absolute path to outside.tsx names a
    // file that exists, so its refusal comes from the root rule. Plain "s.tsx" would be
    // maps/s.tsx, which is never written, so it shows that other directories are not searched.
    struct Case {
        std::string source;
        bool ok;
    } cases[] = {
        {"../sets/s.tsx", true},  {"../../outside.tsx", false},
        {"/etc/hostname", false}, {(dir.path() / "outside.tsx").string(), false},
        {"s.tsx", false},
    };
    for (const Case& c : cases) {
        problems.clear();
        dir.write("root/maps/m.tmx", mapUsing(c.source));
        std::optional<Map> map = eng::tmx::loadMap("maps/m.tmx");
        EXPECT_EQ(map.has_value(), c.ok) << c.source;
        if (c.ok) {
            EXPECT_EQ(map->tilesets.at(0).name, "s");
        } else {
            // A path outside the root and a file that does not exist are reported alike: one line
            // that names the map and the tileset and says it cannot be read.
            ASSERT_EQ(problems.size(), 1u) << c.source;
            EXPECT_NE(problems[0].find("maps/m.tmx: tileset '"), std::string::npos) << problems[0];
            EXPECT_NE(problems[0].find("cannot read"), std::string::npos) << problems[0];
        }
    }
}

// Compares the whole log, so both a second line and a different wording fail.
TEST_F(TileMapTest, MissingMapFileIsOneLine) {
    test::TempDir dir;
    eng::FileSystem::get().setRoots({dir.path()});
    EXPECT_FALSE(eng::tmx::loadMap("map/a1.tmx"));
    EXPECT_EQ(problems, std::vector<std::string>{"map/a1.tmx: not found"});
}

// The first ```xml block of a document in docs/.
std::string docExample(const std::string& doc) {
    // A document that cannot be opened reads as empty text and ends in the empty return below.
    std::ifstream in(test::sourceDir() / "docs/formats" / doc);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto begin = text.find("```xml\n");
    // The 7 is the length of the opening fence with its newline. If no fence was found, begin + 7
    // wraps round to 6; the search is then harmless, because the next line tests begin as well as
    // end.
    auto end = text.find("```", begin + 7);
    if (begin == std::string::npos || end == std::string::npos) return "";
    return text.substr(begin + 7, end - begin - 7);
}

// Ties the format document to the reader: changing the example's size, layers or properties means
// changing these numbers too.
TEST_F(TileMapTest, TheDocumentedExampleReadsAsDescribed) {
    // The tileset callback finds nothing, so the example has to carry its tilesets inline.
    std::optional<Map> map = eng::tmx::parseMap(docExample("tilemap.md"), "tilemap.md",
                                                [](const std::string&) { return std::nullopt; });
    ASSERT_TRUE(map) << problems.at(0);
    EXPECT_EQ(map->width * map->tileWidth, 162);
    EXPECT_EQ(map->height * map->tileHeight, 96);
    ASSERT_EQ(map->layers.size(), 3u);
    EXPECT_EQ(map->layers[2].gidAt(0, 0), 1u);
    EXPECT_EQ(map->layers[2].gidAt(2, 1), 2u);
    EXPECT_EQ(map->propertiesOf(1)->at("type"), "0");
    EXPECT_EQ(map->propertiesOf(1)->at("class"), "2");
    EXPECT_EQ(map->propertiesOf(2)->at("type"), "1");
    EXPECT_EQ(map->propertiesOf(2)->at("class"), "3");
}

// ---- broken maps -----------------------------------------------------------------------------------

std::string b64(const std::vector<std::uint8_t>& bytes) {
    // Base64 encoder for the test data. Three bytes are packed into 24 bits and written as four
    // characters of 6 bits each; a short last group is filled with '='. The bytes 1, 0, 0, 0 give
    // "AQAA" for the first three and "AA==" for the last, and empty input gives an empty string.
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t n = std::uint32_t(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= std::uint32_t(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= bytes[i + 2];
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
}

std::vector<std::uint8_t> zeros(std::size_t n) {
    return std::vector<std::uint8_t>(n, 0);
}

// Compresses in one call, as a zlib stream or, with the flag set, as a gzip stream. The tests also
// pass the zlib form off as gzip or zstd to get data of the wrong kind.
std::vector<std::uint8_t> zlibbed(const std::vector<std::uint8_t>& raw, bool gzip = false) {
    z_stream s{};
    // Adding 16 to the window bits is how zlib is told to write a gzip wrapper. The zeroed stream
    // above leaves the allocator fields null, which selects zlib's own allocator.
    deflateInit2(&s, 9, Z_DEFLATED, gzip ? 16 + MAX_WBITS : MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The bound depends on the stream's settings, so it is asked for after the init call. A buffer
    // of at least this size lets a single deflate call with Z_FINISH complete the stream.
    std::vector<std::uint8_t> out(deflateBound(&s, raw.size()) + 32);
    s.next_in = const_cast<Bytef*>(raw.data());
    s.avail_in = static_cast<uInt>(raw.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

std::vector<std::uint8_t> zstded(const std::vector<std::uint8_t>& raw) {
    std::vector<std::uint8_t> out(ZSTD_compressBound(raw.size()));
    // The argument is evaluated first, so the frame is written into the full-size buffer and the
    // resize then trims it to the length that was returned.
    out.resize(ZSTD_compress(out.data(), out.size(), raw.data(), raw.size(), 3));
    return out;
}

// A 2 x 2 map with one tileset of gids 1-4 around the given layers.
std::string map2x2(const std::string& layers, const std::string& mapAttrs = R"(orientation="orthogonal")",
                   const std::string& tilesets =
                       R"(<tileset firstgid="1" name="t" tilewidth="8" tileheight="8" )"
                       R"(tilecount="4" columns="2"><image source="t.png"/></tileset>)") {
    // The size attributes are fixed here and only mapAttrs varies, so cases about a bad map size
    // or tile size write their own <map> element. An empty mapAttrs leaves the orientation out.
    return "<?xml version=\"1.0\"?>\n<map " + mapAttrs +
           R"( width="2" height="2" tilewidth="8" tileheight="8">)" + tilesets + layers + "</map>";
}

// The body goes in unescaped, so it may hold csv text, base64 text or child elements such as
// <tile> and <chunk>. The default name is the 'L' that the expected messages quote.
std::string layer(const std::string& dataAttrs, const std::string& body, const std::string& name = "L") {
    return "<layer name=\"" + name + R"(" width="2" height="2"><data )" + dataAttrs + ">" + body +
           "</data></layer>";
}

std::string csvLayer(const std::string& body) {
    return layer(R"(encoding="csv")", body);
}

std::string b64Layer(const std::string& compression, const std::vector<std::uint8_t>& bytes) {
    std::string attrs = R"(encoding="base64")";
    // An empty compression leaves the attribute out altogether, which is how uncompressed base64
    // is written.
    if (!compression.empty()) attrs += " compression=\"" + compression + "\"";
    return layer(attrs, b64(bytes));
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Table of maps that must be refused. Limits are tested just past the edge: 65 layers against 64,
// 17 groups against 16. Each "big" layer has 1024 * 1024 = 1048576 cells, so four reach 4194304
// exactly and the fifth goes over. The flipped gid 2147483653 is 0x80000005, reported as 5 once
// the flip bit is gone; it is the third cell of a two-wide map, hence column 0, row 1.
TEST_F(TileMapTest, BrokenMapsFailWithOneLineNamingTheFileAndPlace) {
    // The gids 1, 2, 3, 4 as little-endian 32-bit values, 16 bytes in all and valid for a 2 x 2
    // layer. Cases built on them therefore fail for their wrapping and not for their tiles.
    const std::vector<std::uint8_t> gids16 = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0};
    std::vector<std::uint8_t> zlibTruncated = zlibbed(gids16);
    // A zlib stream ends in a four-byte checksum, so cutting three bytes leaves the tile data
    // whole and only the ending incomplete. The reader must still refuse it.
    zlibTruncated.resize(zlibTruncated.size() - 3);
    std::vector<std::uint8_t> zlibTrailing = zlibbed(gids16);
    // The stream itself stays complete; the extra byte follows its end.
    zlibTrailing.push_back(0);
    const std::string tsxRef = R"(<tileset firstgid="1" source="ext.tsx"/>)";
    const std::string okLayer = csvLayer("1,2,3,4");

    struct Case {
        // Label shown when a case fails, as all of them run inside one test.
        const char* what;
        std::string xml;
        // A part of the expected line, not the whole: the loop looks for it anywhere in the text
        // and checks the file name prefix separately.
        std::string message;
    } cases[] = {
        {"csv short", map2x2(csvLayer("1,2,3")), "layer 'L': csv data has 3 tiles, expected 4"},
        {"csv long", map2x2(csvLayer("1,2,3,4,1")), "layer 'L': csv data has more than 4 tiles"},
        {"csv junk", map2x2(csvLayer("1,x,3,4")), "layer 'L': csv field 'x' is not a tile id"},
        {"csv empty field", map2x2(csvLayer("1,,3,4")), "layer 'L': empty csv field after 1 tiles"},
        {"csv negative", map2x2(csvLayer("1,-2,3,4")), "is not a tile id"},
        {"csv over 32 bits", map2x2(csvLayer("1,4294967296,3,4")), "is not a tile id"},
        {"xml tiles short", map2x2(layer("", R"(<tile gid="1"/><tile/><tile/>)")),
         "layer 'L': 3 <tile> elements, expected 4"},
        {"xml tiles long", map2x2(layer("", repeat("<tile/>", 5))), "layer 'L': more than 4 <tile> elements"},
        {"xml bad gid", map2x2(layer("", R"(<tile gid="one"/><tile/><tile/><tile/>)")),
         "<tile> gid 'one' is not a tile id"},
        {"base64 bad char", map2x2(layer(R"(encoding="base64")", "AAAA!AAA")),
         "layer 'L': bad base64 character"},
        {"base64 length", map2x2(layer(R"(encoding="base64")", "AAAAA")), "not a multiple of four"},
        {"base64 padding", map2x2(layer(R"(encoding="base64")", "A===")), "bad base64 padding"},
        {"base64 after padding", map2x2(layer(R"(encoding="base64")", "AA==AAAA")),
         "goes on after its padding"},
        {"base64 size", map2x2(b64Layer("", zeros(12))), "layer 'L': data has 12 bytes, expected 16"},
        {"zlib garbage", map2x2(b64Layer("zlib", {'n', 'o', 'p', 'e', '!', '!'})),
         "layer 'L': not valid zlib data"},
        {"gzip garbage", map2x2(b64Layer("gzip", zlibbed(gids16))), "layer 'L': not valid gzip data"},
        {"zstd garbage", map2x2(b64Layer("zstd", zlibbed(gids16))), "layer 'L': not valid zstd data"},
        {"zlib truncated", map2x2(b64Layer("zlib", zlibTruncated)), "layer 'L': zlib data is truncated"},
        {"zlib trailing", map2x2(b64Layer("zlib", zlibTrailing)), "stray bytes after the zlib stream"},
        {"zlib short", map2x2(b64Layer("zlib", zlibbed(zeros(12)))),
         "zlib data decompresses to 12 bytes, expected 16 bytes"},
        {"zstd short", map2x2(b64Layer("zstd", zstded(zeros(12)))),
         "zstd data decompresses to 12 bytes, expected 16"},
        // Small inputs that would inflate to megabytes: the decoders stop at the layer's 16 bytes.
        {"zlib bomb", map2x2(b64Layer("zlib", zlibbed(zeros(8 << 20)))),
         "zlib data decompresses to more than 16 bytes"},
        {"gzip bomb", map2x2(b64Layer("gzip", zlibbed(zeros(8 << 20), true))),
         "gzip data decompresses to more than 16"},
        {"zstd bomb", map2x2(b64Layer("zstd", zstded(zeros(8 << 20)))),
         "zstd data decompresses to more than 16 bytes"},
        {"unknown encoding", map2x2(layer(R"(encoding="hex")", "00")), "layer 'L': unknown encoding 'hex'"},
        {"unknown compression", map2x2(b64Layer("lz4", gids16)), "layer 'L': unknown compression 'lz4'"},
        {"compressed csv", map2x2(layer(R"(encoding="csv" compression="zlib")", "1,2,3,4")),
         "needs base64 encoding"},
        {"no data", map2x2(R"(<layer name="L" width="2" height="2"/>)"), "layer 'L': no <data> element"},
        {"chunks",
         map2x2(layer(R"(encoding="csv")", R"(<chunk x="0" y="0" width="2" height="2">1,2,3,4</chunk>)")),
         "layer 'L': chunked data (infinite maps) is not supported"},
        {"uncovered gid", map2x2(csvLayer("1,2,3,9")),
         "layer 'L': gid 9 at column 1, row 1 belongs to no tileset"},
        {"uncovered flipped gid", map2x2(csvLayer("0,0,2147483653,0")),
         "gid 5 at column 0, row 1 belongs to no tileset"},
        {"gid without tilesets", map2x2(okLayer, R"(orientation="orthogonal")", ""),
         "gid 1 at column 0, row 0"},
        {"layer size",
         map2x2(R"(<layer name="L" width="3" height="2"><data encoding="csv">1,1,1,1,1,1</data></layer>)"),
         "layer 'L': size 3x2 differs from the map's 2x2"},
        {"layer visible", map2x2(R"(<layer name="L" width="2" height="2" visible="yes"><data/></layer>)"),
         "layer 'L': 'visible' is neither 0 nor 1: 'yes'"},
        {"layer no width", map2x2(R"(<layer name="L" height="2"><data/></layer>)"),
         "layer 'L': <layer> has no 'width' attribute"},
        {"too many layers", map2x2(repeat(okLayer, 65)), "the map has more than 64 tile layers"},
        {"deep groups", map2x2(repeat("<group>", 17) + okLayer + repeat("</group>", 17)),
         "nested deeper than 16"},
        {"very deep XML", map2x2(repeat("<group>", 100000) + repeat("</group>", 100000)),
         "nested deeper than 16"},
        {"bad layer in hidden group", map2x2(R"(<group visible="0">)" + csvLayer("1") + "</group>"),
         "layer 'L': csv data has 1 tiles"},
        {"infinite", map2x2(okLayer, R"(orientation="orthogonal" infinite="1")"),
         "infinite maps are not supported"},
        {"isometric", map2x2(okLayer, R"(orientation="isometric")"),
         "orientation 'isometric' is not supported"},
        {"no orientation", map2x2(okLayer, ""), "<map> has no 'orientation' attribute"},
        {"huge map",
         R"(<map orientation="orthogonal" width="5000" height="2" tilewidth="8" tileheight="8"/>)",
         "'width' = 5000 is outside 1..1024"},
        {"zero tile size",
         R"(<map orientation="orthogonal" width="2" height="2" tilewidth="0" tileheight="8"/>)",
         "'tilewidth' = 0 is outside 1..4096"},
        {"missing tile height", R"(<map orientation="orthogonal" width="2" height="2" tilewidth="8"/>)",
         "<map> has no 'tileheight' attribute"},
        {"text size", R"(<map orientation="orthogonal" width="2x" height="2" tilewidth="8" tileheight="8"/>)",
         "'width' is not a whole number: '2x'"},
        {"too many cells",
         R"(<map orientation="orthogonal" width="1024" height="1024" tilewidth="8" tileheight="8">)" +
             repeat(R"(<layer name="big" width="1024" height="1024"><data encoding="base64" )"
                    R"(compression="zlib">)" +
                        b64(zlibbed(zeros(4 << 20))) + "</data></layer>",
                    5) +
             "</map>",
         "layer 'big': the tile layers hold more than 4194304 cells in total"},
        {"xml syntax", "<map orientation=\"orthogonal\"", "XML error at byte"},
        {"empty file", "", "XML error at byte 0"},
        {"not a map", "<tileset/>", "the root element is not <map>"},
        {"tileset no count",
         map2x2(okLayer, R"(orientation="orthogonal")",
                R"(<tileset firstgid="1" name="t" tilewidth="8" tileheight="8" columns="2"/>)"),
         "tileset 't': <tileset> has no 'tilecount' attribute"},
        {"tileset no firstgid",
         map2x2(okLayer, R"(orientation="orthogonal")", R"(<tileset source="x.tsx"/>)"),
         "tileset: <tileset> has no 'firstgid' attribute"},
        {"tile id past count",
         map2x2(okLayer, R"(orientation="orthogonal")",
                R"(<tileset firstgid="1" name="t" tilewidth="8" tileheight="8" tilecount="4" )"
                R"(columns="2"><image source="t.png"/><tile id="7"/></tileset>)"),
         "tileset 't': 'id' = 7 is outside 0..3"},
        {"nameless property",
         map2x2(
             okLayer, R"(orientation="orthogonal")",
             R"(<tileset firstgid="1" name="t" tilewidth="8" tileheight="8" tilecount="4" )"
             R"(columns="2"><tile id="0"><properties><property value="x"/></properties></tile></tileset>)"),
         "tileset 't': tile 0: a property has no name"},
        {"overlapping tilesets",
         map2x2(okLayer, R"(orientation="orthogonal")",
                R"(<tileset firstgid="1" name="a" tilewidth="8" tileheight="8" tilecount="4" columns="2"/>)"
                R"(<tileset firstgid="3" name="b" tilewidth="8" tileheight="8" tilecount="4" columns="2"/>)"),
         "tileset 'b': first gid 3 overlaps tileset 'a'"},
        {"external missing",
         map2x2(okLayer, R"(orientation="orthogonal")", R"(<tileset firstgid="1" source="nope.tsx"/>)"),
         "tileset 'nope.tsx': cannot read the file"},
        {"external broken", map2x2(okLayer, R"(orientation="orthogonal")", tsxRef),
         "tileset 'ext.tsx': XML error at byte"},
    };
    // Stands in for reading external tilesets. "ext.tsx" yields a tag that is never closed, to
    // reach the XML error inside a tileset, and other names count as unreadable. The case without
    // a firstgid also names an unreadable file yet expects the attribute message, so the reader
    // has to report the missing attribute first.
    auto readTsx = [](const std::string& source) -> std::optional<std::string> {
        if (source == "ext.tsx") return std::string("<tileset name=\"e\"");
        return std::nullopt;
    };
    for (const Case& c : cases) {
        problems.clear();
        EXPECT_FALSE(eng::tmx::parseMap(c.xml, "bad.tmx", readTsx)) << c.what;
        // An assertion, since the next lines index the first entry. It ends the whole test, so the
        // cases after the first one with a wrong line count do not run.
        ASSERT_EQ(problems.size(), 1u) << c.what;
        // Searching backwards from position 0 can only match at the start, which makes this a
        // starts-with check.
        EXPECT_EQ(problems[0].rfind("bad.tmx: ", 0), 0u) << c.what << ": " << problems[0];
        EXPECT_NE(problems[0].find(c.message), std::string::npos) << c.what << ": " << problems[0];
    }
}

TEST_F(TileMapTest, ImageCollectionTilesetsCoverTheirListedIds) {
    // An image collection from which tiles were removed keeps its ids: tilecount 2, ids 0 and 5.
    const std::string sets =
        R"(<tileset firstgid="1" name="c" tilewidth="8" tileheight="8" tilecount="2" columns="0">)"
        R"(<tile id="0"><image source="a.png"/></tile><tile id="5"><image source="b.png"/></tile>)"
        R"(</tileset><tileset firstgid="7" name="d" tilewidth="8" tileheight="8" tilecount="1" )"
        R"(columns="1"/>)";
    // The first tileset has to reach gid 1 + 5 = 6 for its highest listed id. Going by its
    // tilecount of 2 it would end at gid 2, and the cell holding 6 would be refused as belonging
    // to no tileset. The second tileset starts at 7, right behind it, so the two must not count as
    // overlapping either.
    std::optional<Map> map =
        eng::tmx::parseMap(map2x2(csvLayer("1,6,7,0"), R"(orientation="orthogonal")", sets), "c.tmx",
                           [](const std::string&) { return std::nullopt; });
    ASSERT_TRUE(map) << problems.at(0);
    EXPECT_EQ(map->tilesetOf(6)->name, "c");
    EXPECT_EQ(map->tilesetOf(7)->name, "d");
    // The second tileset has one tile and starts at 7, so 8 is the first gid past the end.
    EXPECT_EQ(map->tilesetOf(8), nullptr);
}

}  // namespace
