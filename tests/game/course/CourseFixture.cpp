/*
 * Builds chunk descriptions and turns them into TMX text in memory. tile() makes the properties of
 * one object tile, screenChunk() makes a ready chunk from a few filled cells, and chunkXml()
 * writes a spec out as a map with one embedded tileset and CSV layers. It only formats: no file is
 * written and the spec is not checked for consistency.
 */
#include "tests/game/course/CourseFixture.h"

#include <sstream>

namespace coursetest {

std::string chunkXml(const ChunkSpec& spec) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<map version=\"1.8\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"" << spec.width
        << "\" height=\"" << spec.height << "\" tilewidth=\"" << spec.tileW << "\" tileheight=\""
        << spec.tileH << "\" infinite=\"0\">\n";
    // A spec with no tiles still declares one, so the tile count and image width do not drop to 0.
    const std::size_t count = spec.tiles.empty() ? 1 : spec.tiles.size();
    out << " <tileset firstgid=\"1\" name=\"objects\" tilewidth=\"" << spec.tileW << "\" tileheight=\""
        << spec.tileH << "\" tilecount=\"" << count << "\" columns=\"" << count << "\">\n"
        << "  <image source=\"objects.png\" width=\"" << spec.tileW * static_cast<int>(count)
        << "\" height=\"" << spec.tileH << "\"/>\n";
    for (std::size_t i = 0; i < spec.tiles.size(); ++i) {
        // A tile without properties gets no element but keeps its id, so later tiles keep their
        // numbers: entry i is cell number i + 1.
        if (spec.tiles[i].empty()) continue;
        out << "  <tile id=\"" << i << "\">\n   <properties>\n";
        for (const auto& [name, value] : spec.tiles[i])
            out << "    <property name=\"" << name << "\" value=\"" << value << "\"/>\n";
        out << "   </properties>\n  </tile>\n";
    }
    out << " </tileset>\n";
    for (std::size_t l = 0; l < spec.layers.size(); ++l) {
        out << " <layer id=\"" << l + 1 << "\" name=\"layer" << l << "\" width=\"" << spec.width
            << "\" height=\"" << spec.height << "\">\n  <data encoding=\"csv\">\n";
        const auto& cells = spec.layers[l];
        for (std::size_t i = 0; i < cells.size(); ++i) out << cells[i] << (i + 1 < cells.size() ? "," : "\n");
        out << "</data>\n </layer>\n";
    }
    out << "</map>\n";
    return out.str();
}

Props tile(const std::string& type, const std::string& cls, const std::string& img) {
    return {{"type", type}, {"class", cls}, {"imgname", img}};
}

ChunkSpec screenChunk(const std::vector<Cell>& cells) {
    ChunkSpec spec;
    spec.width = 27;
    spec.height = 24;
    spec.tileW = spec.tileH = 20;
    spec.tiles = {tile("0", "5", "fruit"), tile("1", "0", "rock")};
    const std::vector<std::uint32_t> empty(27 * 24, 0);
    spec.layers = {empty, empty, empty};
    // Cells are stored row by row: column 10 of row 23 is 23 * 27 + 10 = 631. A cell given twice
    // keeps the last number.
    for (const Cell& c : cells) spec.layers[2][static_cast<std::size_t>(c.y * 27 + c.x)] = c.gid;
    return spec;
}

}  // namespace coursetest
