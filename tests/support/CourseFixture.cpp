/*
 * Turns a ChunkDesign into the text of a TMX map, so that course tests can describe a chunk in
 * code instead of keeping a map file. tile() makes the property set of one tile, screenChunk()
 * places cells in a ready-made design, and chunkXml() writes the design out as a tileset followed
 * by its CSV layers.
 */
#include "tests/support/CourseFixture.h"

#include <sstream>

namespace coursetest {

std::string chunkXml(const ChunkDesign& design) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<map version=\"1.8\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\""
        << design.width << "\" height=\"" << design.height << "\" tilewidth=\"" << design.tileW
        << "\" tileheight=\"" << design.tileH << "\" infinite=\"0\">\n";
    // TMX text with no tiles still declares one, so tilecount, columns and the image width never
    // become zero.
    const std::size_t count = design.tiles.empty() ? 1 : design.tiles.size();
    out << " <tileset firstgid=\"1\" name=\"objects\" tilewidth=\"" << design.tileW << "\" tileheight=\""
        << design.tileH << "\" tilecount=\"" << count << "\" columns=\"" << count << "\">\n"
        << "  <image source=\"objects.png\" width=\"" << design.tileW * static_cast<int>(count)
        << "\" height=\"" << design.tileH << "\"/>\n";
    for (std::size_t i = 0; i < design.tiles.size(); ++i) {
        // Only the entry is left out: ids follow the index, so the tile at index 2 keeps id 2 and
        // gid 3 even when the ones before it have no properties.
        if (design.tiles[i].empty()) continue;
        out << "  <tile id=\"" << i << "\">\n   <properties>\n";
        for (const auto& [name, value] : design.tiles[i])
            out << "    <property name=\"" << name << "\" value=\"" << value << "\"/>\n";
        out << "   </properties>\n  </tile>\n";
    }
    out << " </tileset>\n";
    for (std::size_t l = 0; l < design.layers.size(); ++l) {
        out << " <layer id=\"" << l + 1 << "\" name=\"layer" << l << "\" width=\"" << design.width
            << "\" height=\"" << design.height << "\">\n  <data encoding=\"csv\">\n";
        const auto& cells = design.layers[l];
        for (std::size_t i = 0; i < cells.size(); ++i) out << cells[i] << (i + 1 < cells.size() ? "," : "\n");
        out << "</data>\n </layer>\n";
    }
    out << "</map>\n";
    return out.str();
}

Props tile(const std::string& type, const std::string& cls, const std::string& img) {
    return {{"type", type}, {"class", cls}, {"imgname", img}};
}

ChunkDesign screenChunk(const std::vector<Cell>& cells) {
    ChunkDesign design;
    design.width = 27;
    design.height = 24;
    design.tileW = design.tileH = 20;
    design.tiles = {tile("0", "5", "fruit"), tile("1", "0", "rock")};
    const std::vector<std::uint32_t> empty(27 * 24, 0);
    // Layers 0 and 1 stay blank; the cells go into the third layer.
    design.layers = {empty, empty, empty};
    // Row-major index: column 3, row 2 lands at 2 * 27 + 3 = 57. Columns must be 0..26 and rows
    // 0..23, and a later cell at the same place replaces the earlier one.
    for (const Cell& c : cells) design.layers[2][static_cast<std::size_t>(c.y * 27 + c.x)] = c.gid;
    return design;
}

}  // namespace coursetest
