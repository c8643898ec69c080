/*
 * Turns a TMX chunk map into placement records in two stages. loadShared reads the file, parses it
 * unless a kept copy still matches, and has readContents walk the cells into plain ChunkContents,
 * which are kept and shared read-only. initMap then builds a layer's own ObjType records and size
 * from those contents. Tiles that cannot place an object do not stop the reading: they are
 * collected beside the records, and problemLine sums them up for the log.
 */
#include "game/course/LayerMap.h"

#include <limits>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/files/FileSystem.h"
#include "engine/formats/tmx/TileMap.h"
#include "game/app/GameAssets.h"

namespace {

const std::string& propertyText(const eng::tmx::Properties& props, const char* name) {
    // Static, because the function returns a reference: a missing property must still give the
    // caller a string that outlives the call.
    static const std::string empty;
    auto it = props.find(name);
    return it == props.end() ? empty : it->second;
}

// The kind whose name equals `text`; 0 when none does.
int kindOf(const std::string& text) {
    for (int k = 0; k < kObjTypeCount; ++k)
        if (text == OBJ_TYPE_NAMES[k]) return k;
    // A misspelt or missing kind therefore ends up as a pickup instead of being skipped, and its
    // "class" must still be a number.
    return OBJ_FRUIT;
}

// A decimal integer from the start of `text`, as "%d" reads one: leading white space and a sign
// allowed, anything after the digits ignored. Nullopt when there is no number or it does not fit.
std::optional<int> leadingInt(const std::string& text) {
    std::size_t i = 0;
    auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    while (i < text.size() && space(text[i])) ++i;
    bool negative = false;
    // At most one sign is taken, so "-" alone or "+-3" fails the digit test that follows.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Tested after each digit, so value stays near the int range and the long long cannot
        // overflow however many digits follow. The + 1 lets 2147483648 through, because
        // "-2147483648" is a valid int.
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    // The same 2147483648 without a minus sign is turned away here.
    if (value > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace

std::string LayerMap::fileName(int kind, int index) {
    const int k = kind == 0 ? 0 : kind == 1 ? 1 : 2;
    if (index < 0 || index >= game_assets::kChunksPerKind) return {};
    return game_assets::kChunkFiles[k][index];
}

ChunkContents LayerMap::readContents(const eng::tmx::Map& map) {
    ChunkContents out;
    out.width = static_cast<float>(map.width) * static_cast<float>(map.tileWidth);
    out.height = static_cast<float>(map.height) * static_cast<float>(map.tileHeight);
    out.tileLayers = static_cast<int>(map.layers.size());
    // With two layers or fewer the loop body does not run: size and layer count are filled in,
    // records and skipped stay empty.
    for (std::size_t l = kFirstObjectLayer; l < map.layers.size(); ++l) {
        const eng::tmx::Layer& layer = map.layers[l];
        if (layer.width != map.width || layer.height != map.height) continue;  // the reader ensures it
        for (int x = 0; x < map.width; ++x) {
            for (int y = 0; y < map.height; ++y) {
                // TMX keeps a cell's flip flags in the high bits of its number. Without the mask a
                // flipped tile would not find its properties; with it, a flipped tile gives the
                // same record as an unflipped one.
                const std::uint32_t gid = layer.gidAt(x, y) & eng::tmx::kGidMask;
                if (gid == 0) continue;
                auto skip = [&](std::string reason) {
                    out.skipped.push_back({layer.name, x, y, std::move(reason)});
                };
                const eng::tmx::Properties* props = map.propertiesOf(gid);
                if (!props || props->empty()) {
                    skip("tile " + std::to_string(gid) + " has no properties");
                    continue;
                }
                const int kind = kindOf(propertyText(*props, "type"));
                if (kind != OBJ_FRUIT && kind != OBJ_BARRIER) {
                    skip(std::string("kind ") + OBJ_TYPE_NAMES[kind] + " places nothing");
                    continue;
                }
                const std::string& classText = propertyText(*props, "class");
                std::optional<int> typeClass = leadingInt(classText);
                if (!typeClass) {
                    skip("\"class\" \"" + classText + "\" is not a number");
                    continue;
                }
                ChunkRecord r;
                r.PX = static_cast<float>(x) * static_cast<float>(map.tileWidth);
                // TMX rows count down from the top while the course's y goes up. With 10 rows of
                // 96 points (height 960), row 0 gives PY 960 and row 9 gives PY 96.
                r.PY = out.height - static_cast<float>(y) * static_cast<float>(map.tileHeight);
                r.type = kind;
                r.typeClass = *typeClass;
                r.imgName = propertyText(*props, "imgname");
                out.records.push_back(std::move(r));
            }
        }
    }
    return out;
}

std::string LayerMap::problemLine(const ChunkContents& contents) {
    // Tested first because such a map has no skipped tiles to report: without this line it would
    // pass as having no problem.
    if (contents.tileLayers <= kFirstObjectLayer)
        return "has " + std::to_string(contents.tileLayers) +
               " visible tile layers; objects are read from the third on, so it places nothing";
    if (contents.skipped.empty()) return {};
    const ChunkSkip& first = contents.skipped.front();
    std::string line = contents.skipped.size() == 1 ? "skipped 1 object tile: "
                                                    : "skipped " + std::to_string(contents.skipped.size()) +
                                                          " object tiles, the first: ";
    return line + first.describe();
}

std::string ChunkSkip::describe() const {
    return "layer \"" + layer + "\", cell (" + std::to_string(x) + ", " + std::to_string(y) + "): " + reason;
}

namespace {
// Chunks already read, by asset path: every game scene reads all thirty. A chunk is parsed again
// only when its file, or a tileset file it names, no longer reads the same.
struct ReadChunk {
    std::string text;
    // A failed read is kept as nullopt, so a tileset that was missing at the parse and can be read
    // later also counts as a change.
    std::vector<std::pair<std::string, std::optional<std::string>>> tilesets;  // source, what it read
    // Shared and const: a caller still holding these contents keeps them intact when a later parse
    // replaces the entry.
    std::shared_ptr<const ChunkContents> contents;
};
std::map<std::string, ReadChunk>& readChunks() {
    // Allocated once and never deleted, so the map stays usable until the process ends.
    static auto* chunks = new std::map<std::string, ReadChunk>();
    return *chunks;
}
}  // namespace

std::shared_ptr<const ChunkContents> LayerMap::loadShared(const std::string& assetPath) {
    std::string error;
    // The text is read on each call, even for a kept chunk, since comparing it is how a changed
    // file is noticed. What a match saves is the parse.
    std::optional<std::string> text = eng::FileSystem::get().readText(assetPath, &error);
    if (!text) {
        eng::log::problem(assetPath, error);
        return nullptr;
    }
    const std::string folder = eng::FileSystem::dirOf(assetPath);
    auto readTileset = [&folder](const std::string& source) -> std::optional<std::string> {
        // Only relative sources: an absolute one would otherwise be joined into something odd.
        if (source.empty() || source.front() == '/') return std::nullopt;
        return eng::FileSystem::get().readText(folder + source);
    };
    auto& chunks = readChunks();
    if (auto it = chunks.find(assetPath); it != chunks.end() && it->second.text == *text) {
        bool same = true;
        // Once one tileset differs, the && stops the remaining ones from being read.
        for (const auto& [source, read] : it->second.tilesets) same = same && readTileset(source) == read;
        if (same) return it->second.contents;
    }
    // Built apart from the kept entry and stored at the end, so a failed parse leaves the earlier
    // entry as it was.
    ReadChunk chunk;
    std::optional<eng::tmx::Map> map = eng::tmx::parseMap(*text, assetPath, [&](const std::string& source) {
        // Records each source together with the very text handed to the parser. Reading the file a
        // second time for the record could store something the parse did not see.
        chunk.tilesets.emplace_back(source, readTileset(source));
        return chunk.tilesets.back().second;
    });
    if (!map) return nullptr;
    chunk.contents = std::make_shared<const ChunkContents>(readContents(*map));
    chunk.text = std::move(*text);
    const std::string problem = problemLine(*chunk.contents);
    if (!problem.empty()) eng::log::problem(assetPath, problem);
    // Copied before the move below, which empties chunk.contents.
    auto contents = chunk.contents;
    chunks[assetPath] = std::move(chunk);
    return contents;
}

std::optional<ChunkContents> LayerMap::loadContents(const std::string& assetPath) {
    std::shared_ptr<const ChunkContents> contents = loadShared(assetPath);
    if (!contents) return std::nullopt;
    // A full copy, so what the caller does to it does not reach the shared contents.
    return *contents;
}

LayerMap* LayerMap::create(int kind, int index) {
    return eng::createWith<LayerMap>(kind, index);
}

bool LayerMap::init(int kind, int index) {
    if (!eng::Layer::init()) return false;
    return initMap(kind, index);
}

bool LayerMap::initMap(int kind, int index) {
    std::shared_ptr<const ChunkContents> contents = loadShared(fileName(kind, index));
    // Leaves before pixelSize and records are touched, so a failed read does not change what the
    // layer held.
    if (!contents) return false;
    pixelSize = eng::Size(contents->width, contents->height);
    // Makes a repeated call replace the records instead of adding to them.
    records.clear();
    for (const ChunkRecord& r : contents->records) {
        ObjType* record = ObjType::create();
        record->setPX(r.PX);
        record->setPY(r.PY);
        record->setType(static_cast<OBJ_TYPE>(r.type));
        record->setTypeClass(r.typeClass);
        record->setImgName(r.imgName);
        records.pushBack(record);
    }
    return true;
}
