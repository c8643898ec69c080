// One course chunk: the objects a hand-made TMX map places, read once into an ordered list of
// records, and the chunk's size in points. The map itself is dropped after reading; the chunk is
// never added to the scene graph.
//
// What is read: every non-empty cell of the third and later visible tile layers, layer by layer,
// each layer column by column from the left, each column from the top row down. A cell's tile gives
// the kind ("type", matched against OBJ_TYPE_NAMES, anything else is kind 0), the class ("class",
// a decimal number as "%d" reads it) and the image note ("imgname"). Tiles that cannot place an
// object are skipped and reported in one line per file: a tile without properties, a "class" that
// is not a number, and the kinds that create nothing (OBJ_ENEMY, OBJ_PROP, OBJ_OTHER).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/RefVector.h"
#include "engine/scene/Scene.h"
#include "game/course/ObjType.h"

namespace eng::tmx {
struct Map;
}

// A chunk's contents as plain data, for the reader, the dump tool and the asset check.
struct ChunkRecord {
    float PX = 0, PY = 0;
    int type = 0;
    int typeClass = 0;
    std::string imgName;
};

// An object tile that was left out, with where it sits (x column, y row from the top).
struct ChunkSkip {
    std::string layer;
    int x = 0, y = 0;
    std::string reason;

    // `layer "NAME", cell (X, Y): REASON`
    std::string describe() const;
};

struct ChunkContents {
    float width = 0, height = 0;  // points
    int tileLayers = 0;           // visible tile layers; objects come from the third on
    std::vector<ChunkRecord> records;
    std::vector<ChunkSkip> skipped;
};

class LayerMap : public eng::Layer {
public:
    static constexpr int kFirstObjectLayer = 2;

    // Kind 0 reads chunk a<index + 1>, kind 1 b…, any other kind c… (game_assets::kChunkFiles).
    // Null when the file is missing or broken (the map reader has reported it).
    static LayerMap* create(int kind, int index);
    // The chunk's file; empty for an index outside 0..9.
    static std::string fileName(int kind, int index);

    // Reads the records of a loaded map; reports nothing.
    static ChunkContents readContents(const eng::tmx::Map& map);
    // Loads a chunk file through the asset folders and reads it, reporting problemLine if any.
    // Nullopt when the file is missing or broken (reported by the map reader).
    static std::optional<ChunkContents> loadContents(const std::string& assetPath);
    // The same, shared: a chunk whose file and tilesets read as when it was last parsed is not
    // parsed again (its problem line was reported then). Null when missing or broken (reported
    // each time).
    static std::shared_ptr<const ChunkContents> loadShared(const std::string& assetPath);
    // The one line that sums up what is wrong with a chunk (too few tile layers, or its skipped
    // tiles: how many, and where the first is and why), or empty when nothing is.
    static std::string problemLine(const ChunkContents& contents);

    bool init(int kind, int index);
    bool initMap(int kind, int index);

    const eng::RefVector<ObjType>& getRecords() const { return records; }
    // Width × height in points; the height is how far the chunk extends the course.
    const eng::Size& getPixelSize() const { return pixelSize; }

    LayerMap() = default;

private:
    using eng::Layer::init;

    eng::RefVector<ObjType> records;
    eng::Size pixelSize;
};
