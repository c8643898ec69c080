// Tile maps in the TMX format of the Tiled editor, read into plain data (no nodes, no textures).
//
// Orthogonal, finite maps only. Tile layers are yielded in file order (layers inside group layers
// included, in document order); hidden layers, and layers inside hidden groups, are checked but left
// out. Layer data may use any encoding Tiled writes: XML <tile> elements, CSV, base64 plain or
// compressed with zlib, gzip or zstd. Tilesets may be embedded or external (.tsx). Anything the reader
// cannot vouch for fails the whole map with one diagnostic line naming the file and, where there is
// one, the layer or tileset. Depends on pugixml, zlib, zstd and the engine's FileSystem and log.
#pragma once

#include <cassert>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng::tmx {

// Tiled keeps horizontal, vertical and diagonal flips (and hexagonal 120° turns) in the top bits.
constexpr std::uint32_t kFlipFlags = 0xF0000000u;
constexpr std::uint32_t kGidMask = ~kFlipFlags;

// Sanity caps: anything above them is refused as broken or hostile.
constexpr int kMaxMapSide = 1024;          // tiles across or down
constexpr int kMaxTileLayers = 64;         // tile layers, hidden ones included
constexpr long kMaxTotalCells = 1l << 22;  // cells over all tile layers together
constexpr int kMaxTileSize = 4096;         // pixels, for map and tileset tiles
constexpr int kMaxTilesetTiles = 1 << 20;  // tiles in one tileset
constexpr int kMaxGroupDepth = 16;         // group layers inside group layers

using Properties = std::map<std::string, std::string>;

struct Tileset {
    int firstGid = 0;
    int tileCount = 0;
    int columns = 0;
    int tileWidth = 0, tileHeight = 0;
    std::string name;
    std::string image;  // as written in the tileset, relative to the file that holds the tileset
    // Local ids below this belong to the set: the tile count, or more for an image collection whose
    // ids have gaps.
    int idLimit = 0;
    std::unordered_map<int /*local id*/, Properties> properties;
};

struct Layer {
    std::string name;
    int width = 0, height = 0;
    bool visible = true;
    std::vector<std::uint32_t> gids;  // row-major from the top row, flip flags masked off; 0 = empty

    std::uint32_t gidAt(int x, int y) const {
        assert(x >= 0 && x < width && y >= 0 && y < height);
        return gids[static_cast<std::size_t>(y * width + x)];
    }
};

struct Map {
    int width = 0, height = 0;  // in tiles
    int tileWidth = 0, tileHeight = 0;
    std::vector<Tileset> tilesets;  // ascending first gid
    std::vector<Layer> layers;      // visible tile layers only, in file order

    // The tileset that covers `gid` (flip flags ignored), or null for 0 and uncovered gids.
    const Tileset* tilesetOf(std::uint32_t gid) const;
    // The properties of the tile `gid` (flip flags ignored), or null when the tile has none.
    const Properties* propertiesOf(std::uint32_t gid) const;
};

// Reads an asset through FileSystem; external tilesets are looked up relative to the map's folder.
std::optional<Map> loadMap(const std::string& assetPath);

// Parses map text. `readTsx` gets an external tileset's source attribute as written and returns the
// file's text, or nullopt if it cannot be read. Diagnostics name `nameForMessages`.
std::optional<Map> parseMap(std::string_view xml, const std::string& nameForMessages,
                            const std::function<std::optional<std::string>(const std::string&)>& readTsx);

}  // namespace eng::tmx
