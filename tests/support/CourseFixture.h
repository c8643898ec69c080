// Chunk fixtures for the course tests: small TMX maps written as text, and a whole course of
// thirty of them in a temporary asset folder.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace coursetest {

using Props = std::map<std::string, std::string>;

struct ChunkDesign {
    int width = 3, height = 2;   // tiles
    int tileW = 54, tileH = 48;  // points
    std::vector<Props> tiles;    // tile id i has gid i + 1; empty Props: a tile without properties
    std::vector<std::vector<std::uint32_t>> layers;  // per tile layer, cells row-major from the top row
};

// The TMX text of a chunk with one embedded tileset; the layers are named "layer0", "layer1", …
std::string chunkXml(const ChunkDesign& design);

// Props of an object tile.
Props tile(const std::string& type, const std::string& cls, const std::string& img = "");

// A 27 × 24 chunk of 20-point tiles (540 × 480) whose only object layer has `cells`
// ({column, row, gid}); gid 1 is a pickup of class 5, gid 2 an obstacle of class 0.
struct Cell {
    int x, y;
    std::uint32_t gid;
};
ChunkDesign screenChunk(const std::vector<Cell>& cells);

}  // namespace coursetest
