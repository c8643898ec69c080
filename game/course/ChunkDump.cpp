/*
 * Turns one map into the chunk reader's records and prints them as a line of JSON. The path is
 * tried on disk first and then in the asset folders, each with its own loader. From there both go
 * through LayerMap::readContents, the conversion the game itself uses, so the dump shows the
 * records a run would get. A map that can't be loaded ends the call before anything is printed.
 */
#include "game/course/ChunkDump.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/files/FileSystem.h"
#include "engine/formats/tmx/TileMap.h"
#include "game/course/LayerMap.h"

namespace {

// A whole regular file, within the asset reader's size limit; nullopt (with `error` set) otherwise.
std::optional<std::string> readLocalFile(const std::filesystem::path& path, std::string& error) {
    // The error_code overloads keep a bad path from throwing; a folder ends as "not found" just
    // like a missing file.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "not found";
        return std::nullopt;
    }
    const auto size = std::filesystem::file_size(path, ec);
    // On failure file_size returns the largest possible value, so ec has to choose the message, or
    // an unreadable file would be called too large.
    if (ec || size > eng::FileSystem::kMaxFileSize) {
        error = ec ? "cannot read" : "file too large";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Reads a map from disk; external tilesets are looked up next to it, as Tiled does.
std::optional<eng::tmx::Map> loadLocalMap(const std::filesystem::path& path) {
    std::string error;
    std::optional<std::string> text = readLocalFile(path, error);
    if (!text) {
        eng::log::problem(path.string(), error);
        return std::nullopt;
    }
    const std::filesystem::path folder = path.parent_path();
    return eng::tmx::parseMap(*text, path.string(),
                              [&folder](const std::string& source) -> std::optional<std::string> {
                                  if (source.empty() || std::filesystem::path(source).is_absolute())
                                      return std::nullopt;
                                  // Why a tileset can't be read is dropped here; the parser only
                                  // learns that there is no text.
                                  std::string ignored;
                                  return readLocalFile(folder / source, ignored);
                              });
}

}  // namespace

int dumpChunkFile(const std::string& assetOrFilePath) {
    if (assetOrFilePath.empty()) {
        eng::log::problem("--dump-chunk needs the path of a chunk file");
        return 1;
    }
    std::error_code ec;
    const bool onDisk = std::filesystem::is_regular_file(assetOrFilePath, ec);
    std::optional<eng::tmx::Map> map;
    if (onDisk) {
        map = loadLocalMap(assetOrFilePath);
    } else if (eng::FileSystem::isSafeRelative(assetOrFilePath) &&
               eng::FileSystem::get().exists(assetOrFilePath)) {
        map = eng::tmx::loadMap(assetOrFilePath);
    } else {
        eng::log::problem(assetOrFilePath, "not found, neither as a file nor in the asset folders");
        return 1;
    }
    if (!map) return 1;  // the map reader has said why

    const ChunkContents contents = LayerMap::readContents(*map);
    const std::string problem = LayerMap::problemLine(contents);
    if (!problem.empty()) eng::log::problem(assetOrFilePath, problem);

    // ordered_json prints keys in the order they are added, where the plain json type would sort
    // them.
    nlohmann::ordered_json out;
    out["width"] = contents.width;
    out["height"] = contents.height;
    out["records"] = nlohmann::ordered_json::array();
    for (const ChunkRecord& r : contents.records)
        out["records"].push_back({{"PX", r.PX},
                                  {"PY", r.PY},
                                  {"type", r.type},
                                  {"typeClass", r.typeClass},
                                  {"imgName", r.imgName}});
    // An indent of -1 keeps the output on one line. The replace handler swaps invalid UTF-8, which
    // a name from a map may hold, for U+FFFD; the default handler would throw.
    const std::string text =
        out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return 0;
}
