/*
 * Reads a TMX map from XML into a Map, or fails as a whole with one logged message. loadMap
 * fetches the text and hands parseMap a callback for external tilesets; parseMap runs one Reader
 * over the document. The Reader takes the map's attributes first, then the tilesets, then the
 * layers, because each layer cell is checked against the tilesets already stored. Every failing
 * step leaves its reason in the Reader, prefixed with the tileset or layer being read. The lookups
 * by gid rely on the ascending tileset order enforced during reading.
 */
#include "engine/formats/tmx/TileMap.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <pugixml.hpp>

#include "engine/base/Log.h"
#include "engine/files/FileSystem.h"
#include "engine/formats/tmx/LayerData.h"

namespace eng::tmx {

namespace {

// Cuts long values to 40 bytes plus dots, so that a huge attribute cannot swamp the log line.
std::string quote(std::string_view s) {
    constexpr std::size_t kMax = 40;
    std::string out = "'";
    out += s.size() > kMax ? std::string(s.substr(0, kMax)) + "..." : std::string(s);
    out += "'";
    return out;
}

// The whole text must be a decimal number: "12px", "+5" and " 5" fail. On failure `out` may still
// have changed ("12px" leaves 12), so callers must test the result first.
bool parseInt(std::string_view text, long& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// pugixml copies the buffer, so `text` need not outlive `doc`. The encoding is fixed to UTF-8
// rather than guessed from the first bytes.
bool loadXml(pugi::xml_document& doc, std::string_view text, std::string& error) {
    pugi::xml_parse_result r =
        doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (r) return true;
    error = std::string("XML error at byte ") + std::to_string(r.offset) + ": " + r.description();
    return false;
}

// One map being read. Each step returns false after putting the reason in `error_`.
class Reader {
public:
    Reader(const std::function<std::optional<std::string>(const std::string&)>& readTsx)
        : readTsx_(readTsx) {}

    bool read(std::string_view xml, Map& map);
    const std::string& error() const { return error_; }

private:
    // Returns false so that callers can write `return fail(...)`. Taking the text by value lets
    // readTileset pass error_ itself and get it back with the context in front.
    bool fail(std::string what) {
        error_ = context_ + std::move(what);
        return false;
    }
    bool intAttr(pugi::xml_node node, const char* name, long lo, long hi, int& out);
    bool readTileset(pugi::xml_node ref, Map& map);
    bool readTilesetBody(pugi::xml_node node, Tileset& set);
    bool readLayers(pugi::xml_node parent, bool visible, int depth, Map& map);
    bool readLayer(pugi::xml_node node, bool visible, Map& map);
    bool readData(pugi::xml_node data, std::size_t cells, std::vector<std::uint32_t>& gids);

    // A reference, so the function handed to the constructor must outlive the Reader; in parseMap
    // it does.
    const std::function<std::optional<std::string>(const std::string&)>& readTsx_;
    std::string context_;  // "layer 'x': " while inside a layer, and so on
    std::string error_;
    // Counted apart from map.layers, which leaves out hidden layers that still count towards the
    // limit.
    int tileLayers_ = 0;
    long totalCells_ = 0;
};

// Reads a required attribute. `out` is written only on success, and lo..hi must lie within int for
// the final cast to keep the value.
bool Reader::intAttr(pugi::xml_node node, const char* name, long lo, long hi, int& out) {
    pugi::xml_attribute a = node.attribute(name);
    if (!a) return fail(std::string("<") + node.name() + "> has no '" + name + "' attribute");
    long v = 0;
    if (!parseInt(a.value(), v))
        return fail(std::string("'") + name + "' is not a whole number: " + quote(a.value()));
    if (v < lo || v > hi)
        return fail(std::string("'") + name + "' = " + std::to_string(v) + " is outside " +
                    std::to_string(lo) + ".." + std::to_string(hi));
    out = static_cast<int>(v);
    return true;
}

// Fills `map` as it goes, so after a false return it is half-filled and must be thrown away, as
// parseMap does.
bool Reader::read(std::string_view xml, Map& map) {
    pugi::xml_document doc;
    if (!loadXml(doc, xml, error_)) return false;
    pugi::xml_node root = doc.document_element();
    if (std::strcmp(root.name(), "map") != 0) return fail("the root element is not <map>");

    pugi::xml_attribute orientation = root.attribute("orientation");
    if (!orientation) return fail("<map> has no 'orientation' attribute");
    if (std::strcmp(orientation.value(), "orthogonal") != 0)
        return fail("orientation " + quote(orientation.value()) + " is not supported (orthogonal only)");
    pugi::xml_attribute infinite = root.attribute("infinite");
    // A missing attribute means a finite map; any value other than "0" is refused.
    if (infinite && std::strcmp(infinite.value(), "0") != 0) return fail("infinite maps are not supported");
    if (!intAttr(root, "width", 1, kMaxMapSide, map.width) ||
        !intAttr(root, "height", 1, kMaxMapSide, map.height) ||
        !intAttr(root, "tilewidth", 1, kMaxTileSize, map.tileWidth) ||
        !intAttr(root, "tileheight", 1, kMaxTileSize, map.tileHeight))
        return false;

    // All tilesets are read before any layer, wherever they stand in the file, because readLayer
    // looks up every non-empty gid among them.
    for (pugi::xml_node ts : root.children("tileset"))
        if (!readTileset(ts, map)) return false;
    return readLayers(root, true, 0, map);
}

// The first gid comes from the map's own element, as it belongs to this map. Everything else comes
// from `body`, which is that same element or the root of an external file.
bool Reader::readTileset(pugi::xml_node ref, Map& map) {
    Tileset set;
    context_ = "tileset: ";
    // Starts at 1 because gid 0 stands for an empty cell.
    if (!intAttr(ref, "firstgid", 1, kGidMask, set.firstGid)) return false;

    // Declared outside the branch below because `body` is only a handle into this document and is
    // still used after the branch ends.
    pugi::xml_document external;
    pugi::xml_node body = ref;
    if (pugi::xml_attribute source = ref.attribute("source")) {
        context_ = "tileset " + quote(source.value()) + ": ";
        std::optional<std::string> text = readTsx_(source.value());
        if (!text) return fail("cannot read the file (missing, or outside the asset folder)");
        if (!loadXml(external, *text, error_)) return fail(error_);
        body = external.document_element();
        if (std::strcmp(body.name(), "tileset") != 0) return fail("the root element is not <tileset>");
    } else {
        context_ = "tileset " + quote(ref.attribute("name").value()) + ": ";
    }
    if (!readTilesetBody(body, set)) return false;

    if (!map.tilesets.empty()) {
        const Tileset& prev = map.tilesets.back();
        // A set at gid 1 with an idLimit of 100 covers 1 to 100, so the next may start at 101.
        // Comparing with the previous set is enough, since that one passed the same test. This
        // also keeps the list ascending for the binary search in tilesetOf.
        if (set.firstGid < long(prev.firstGid) + prev.idLimit)
            return fail("first gid " + std::to_string(set.firstGid) + " overlaps tileset " +
                        quote(prev.name));
    }
    // The last gid must stay below the flip bits, or masking a cell would turn it into another
    // tile's gid.
    if (long(set.firstGid) + set.idLimit - 1 > long(kGidMask))
        return fail("its gids run past the largest gid");
    map.tilesets.push_back(std::move(set));
    context_.clear();
    return true;
}

bool Reader::readTilesetBody(pugi::xml_node node, Tileset& set) {
    set.name = node.attribute("name").value();
    if (!intAttr(node, "tilewidth", 1, kMaxTileSize, set.tileWidth) ||
        !intAttr(node, "tileheight", 1, kMaxTileSize, set.tileHeight) ||
        !intAttr(node, "tilecount", 0, kMaxTilesetTiles, set.tileCount) ||
        !intAttr(node, "columns", 0, kMaxTilesetTiles, set.columns))
        return false;
    pugi::xml_node image = node.child("image");
    if (image) {
        set.image = image.attribute("source").value();
        if (set.image.empty()) return fail("<image> has no 'source' attribute");
    }
    // A tileset cut from one image has exactly tilecount tiles; an image collection may have gaps.
    const long idHigh = image ? set.tileCount - 1 : kMaxTilesetTiles - 1;
    // Starts at the tile count and grows with the ids found: a collection of 3 tiles with ids 0, 1
    // and 7 ends at 8. Gids 3 to 6 of that set then count as covered too.
    set.idLimit = set.tileCount;
    for (pugi::xml_node tile : node.children("tile")) {
        int id = 0;
        if (!intAttr(tile, "id", 0, idHigh, id)) return false;
        set.idLimit = std::max(set.idLimit, id + 1);
        pugi::xml_node props = tile.child("properties");
        // Comes after the idLimit update, because a tile without properties still takes up its id.
        if (!props) continue;
        // Creates the entry even when <properties> is empty, so propertiesOf then returns an empty
        // map and not null. A second <tile> with the same id adds to the same entry.
        Properties& out = set.properties[id];
        for (pugi::xml_node p : props.children("property")) {
            pugi::xml_attribute name = p.attribute("name");
            if (!name || !*name.value())
                return fail("tile " + std::to_string(id) + ": a property has no name");
            // Multi-line text is written as the element's content instead of a value attribute.
            pugi::xml_attribute value = p.attribute("value");
            // An attribute that is present but empty still counts as the value. If a name is
            // repeated, the last one wins.
            out[name.value()] = value ? value.value() : p.text().get();
        }
    }
    return true;
}

// Walks the children in document order and calls itself for groups, passing visibility down so
// that a hidden group hides everything inside it. Elements other than layers and groups are
// skipped.
bool Reader::readLayers(pugi::xml_node parent, bool visible, int depth, Map& map) {
    for (pugi::xml_node child : parent.children()) {
        // A missing attribute reads as an empty string, which is not "0", so it counts as visible.
        bool shown = visible && std::strcmp(child.attribute("visible").value(), "0") != 0;
        if (std::strcmp(child.name(), "layer") == 0) {
            if (!readLayer(child, shown, map)) return false;
        } else if (std::strcmp(child.name(), "group") == 0) {
            // Bounds the recursion: the map's children are read at depth 0, so 16 nested groups
            // pass and a 17th is refused.
            if (depth + 1 > kMaxGroupDepth)
                return fail("group layers are nested deeper than " + std::to_string(kMaxGroupDepth));
            if (!readLayers(child, shown, depth + 1, map)) return false;
        }
    }
    return true;
}

// Hidden layers go through the same checks as visible ones and are dropped only at the end, so a
// fault in one still fails the map.
bool Reader::readLayer(pugi::xml_node node, bool visible, Map& map) {
    Layer layer;
    layer.name = node.attribute("name").value();
    context_ = "layer " + quote(layer.name) + ": ";
    if (++tileLayers_ > kMaxTileLayers)
        return fail("the map has more than " + std::to_string(kMaxTileLayers) + " tile layers");
    if (!intAttr(node, "width", 1, kMaxMapSide, layer.width) ||
        !intAttr(node, "height", 1, kMaxMapSide, layer.height))
        return false;
    if (layer.width != map.width || layer.height != map.height)
        return fail("size " + std::to_string(layer.width) + "x" + std::to_string(layer.height) +
                    " differs from the map's " + std::to_string(map.width) + "x" +
                    std::to_string(map.height));
    if (pugi::xml_attribute v = node.attribute("visible");
        v && std::strcmp(v.value(), "0") != 0 && std::strcmp(v.value(), "1") != 0)
        return fail("'visible' is neither 0 nor 1: " + quote(v.value()));
    const std::size_t cells = std::size_t(layer.width) * std::size_t(layer.height);
    totalCells_ += long(cells);
    // Checked before readData, so an oversized map fails before memory is set aside for this
    // layer. Four layers of 1024x1024 make 4194304 cells, which is exactly the limit and passes.
    if (totalCells_ > kMaxTotalCells)
        return fail("the tile layers hold more than " + std::to_string(kMaxTotalCells) + " cells in total");

    pugi::xml_node data = node.child("data");
    if (!data) return fail("no <data> element");
    if (!readData(data, cells, layer.gids)) return false;

    // readData succeeds only with exactly `cells` entries, so the index stays in range. Masking
    // comes before the lookup: 0x80000005 is stored as 5.
    for (std::size_t i = 0; i < cells; ++i) {
        std::uint32_t gid = layer.gids[i] & kGidMask;
        layer.gids[i] = gid;
        // The message turns the index back into a position: in a layer 10 wide, index 23 is column
        // 3, row 2.
        if (gid != 0 && !map.tilesetOf(gid))
            return fail("gid " + std::to_string(gid) + " at column " +
                        std::to_string(i % std::size_t(layer.width)) + ", row " +
                        std::to_string(i / std::size_t(layer.width)) + " belongs to no tileset");
    }
    context_.clear();
    layer.visible = visible;
    if (visible) map.layers.push_back(std::move(layer));
    return true;
}

// On success `gids` holds exactly `cells` values with their flip bits still set; readLayer masks
// them.
bool Reader::readData(pugi::xml_node data, std::size_t cells, std::vector<std::uint32_t>& gids) {
    if (data.child("chunk")) return fail("chunked data (infinite maps) is not supported");
    std::string_view encoding = data.attribute("encoding").value();
    // An empty compression attribute means none, as with no attribute.
    std::string_view compression = data.attribute("compression").value();
    const bool compressed = !compression.empty();
    std::string why;

    if (compressed && encoding != "base64")
        return fail("compression " + quote(compression) + " needs base64 encoding");

    // Tests for the attribute itself, not its text: without one the cells are <tile> elements,
    // while encoding="" falls through to the unknown encoding error.
    if (!data.attribute("encoding")) {
        gids.reserve(cells);
        for (pugi::xml_node tile : data.children("tile")) {
            if (gids.size() == cells) return fail("more than " + std::to_string(cells) + " <tile> elements");
            long gid = 0;
            pugi::xml_attribute a = tile.attribute("gid");
            // A <tile> without a gid is an empty cell and stays 0. The range reaches the full 32
            // bits because flip bits may be set.
            if (a && (!parseInt(a.value(), gid) || gid < 0 || gid > long(UINT32_MAX)))
                return fail("<tile> gid " + quote(a.value()) + " is not a tile id");
            gids.push_back(static_cast<std::uint32_t>(gid));
        }
        if (gids.size() != cells)
            return fail(std::to_string(gids.size()) + " <tile> elements, expected " + std::to_string(cells));
        return true;
    }
    if (encoding == "csv") {
        auto parsed = parseCsv(data.text().get(), cells, why);
        if (!parsed) return fail(why);
        gids = std::move(*parsed);
        return true;
    }
    if (encoding != "base64") return fail("unknown encoding " + quote(encoding));

    Compression method = Compression::None;
    if (compression == "zlib")
        method = Compression::Zlib;
    else if (compression == "gzip")
        method = Compression::Gzip;
    else if (compression == "zstd")
        method = Compression::Zstd;
    else if (compressed)
        return fail("unknown compression " + quote(compression));

    auto bytes = decodeBase64(data.text().get(), why);
    if (!bytes) return fail(why);
    // Four bytes per cell: a 100x50 layer must come to exactly 20000 bytes. This also gives
    // wordsFromBytes the multiple of four it needs.
    auto raw = decompress(*bytes, method, cells * 4, why);
    if (!raw) return fail(why);
    gids = wordsFromBytes(*raw);
    return true;
}

}  // namespace

// Finds the last tileset that starts at or before the gid, then checks that the gid lies inside
// it. With sets at 1 (idLimit 100) and 101 (idLimit 50), gid 120 gives the second, and 151 gives
// null because 151 - 101 is not below 50. The pointer refers into `tilesets`, so changing that
// vector can invalidate it.
const Tileset* Map::tilesetOf(std::uint32_t gid) const {
    gid &= kGidMask;
    if (gid == 0) return nullptr;
    auto after =
        std::upper_bound(tilesets.begin(), tilesets.end(), gid,
                         [](std::uint32_t g, const Tileset& t) { return g < std::uint32_t(t.firstGid); });
    if (after == tilesets.begin()) return nullptr;
    const Tileset& set = *std::prev(after);
    // The subtraction cannot wrap, because the search ensures that firstGid is not above gid.
    return gid - std::uint32_t(set.firstGid) < std::uint32_t(set.idLimit) ? &set : nullptr;
}

const Properties* Map::propertiesOf(std::uint32_t gid) const {
    const Tileset* set = tilesetOf(gid);
    if (!set) return nullptr;
    // Properties are keyed by local id: gid 120 in a set that starts at 101 is looked up as 19.
    auto it = set->properties.find(int((gid & kGidMask) - std::uint32_t(set->firstGid)));
    return it == set->properties.end() ? nullptr : &it->second;
}

std::optional<Map> parseMap(std::string_view xml, const std::string& nameForMessages,
                            const std::function<std::optional<std::string>(const std::string&)>& readTsx) {
    Map map;
    Reader reader(readTsx);
    if (reader.read(xml, map)) return map;
    log::problem(nameForMessages, reader.error());
    return std::nullopt;
}

std::optional<Map> loadMap(const std::string& assetPath) {
    std::string error;
    std::optional<std::string> text = FileSystem::get().readText(assetPath, &error);
    if (!text) {
        log::problem(assetPath, error);
        return std::nullopt;
    }
    const std::string folder = FileSystem::dirOf(assetPath);
    // Capturing `folder` by reference works because parseMap calls the function only while it runs
    // and does not keep it.
    return parseMap(*text, assetPath, [&folder](const std::string& source) -> std::optional<std::string> {
        // Only relative sources: an absolute one would otherwise be joined into something odd.
        if (source.empty() || source.front() == '/') return std::nullopt;
        return FileSystem::get().readText(folder + source);
    });
}

}  // namespace eng::tmx
