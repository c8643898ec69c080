// The executable's tool modes: --preview, one asset drawn alone, for artists and reviewers;
// --check-assets, every asset the game names, checked; --dump-chunk, what the game reads from a
// course chunk. None of them is part of the native library.
#include <SDL.h>

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/files/FileSystem.h"
#include "game/course/ChunkDump.h"
#include "platform/common/Host.h"
#include "tools/assetcheck/AssetCheck.h"
#include "tools/preview/Preview.h"

namespace host {

int dumpChunk(const std::string& path) {
    return dumpChunkFile(path);
}

namespace {

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// "hero/renzhe", "hero/renzhe.ExportJson" or "renzhe": the armature is named after its export.
std::string armatureName(std::string exportPath) {
    if (endsWith(exportPath, ".ExportJson")) exportPath.resize(exportPath.size() - 11);
    auto slash = exportPath.rfind('/');
    return slash == std::string::npos ? exportPath : exportPath.substr(slash + 1);
}

// The middle frame of movement `index` of armature `name` in the game's exports.
std::optional<int> middleFrame(const std::string& name, int index, std::string& error) {
    auto movements = preview::armatureMovements(error);
    if (!movements) return std::nullopt;
    int seen = 0;
    for (const preview::MovementInfo& m : *movements) {
        if (m.armature != name) continue;
        if (seen++ == index) return m.frames / 2;
    }
    error = seen == 0 ? "no armature \"" + name + "\" in the game's exports"
                      : "armature \"" + name + "\" has " + std::to_string(seen) + " movements, no movement " +
                            std::to_string(index);
    return std::nullopt;
}

// The preview item that draws `asset`, or nullopt with `error` set.
std::optional<std::string> itemFor(const std::string& asset, std::string& error) {
    const auto hash = asset.rfind('#');
    if (hash != std::string::npos) {
        const std::string name = armatureName(asset.substr(0, hash)), movement = asset.substr(hash + 1);
        int index = -1;
        auto [end, ec] = std::from_chars(movement.data(), movement.data() + movement.size(), index);
        if (ec != std::errc() || end != movement.data() + movement.size() || index < 0) {
            error = "'" + asset + "': the movement after # is not an index";
            return std::nullopt;
        }
        auto frame = middleFrame(name, index, error);
        if (!frame) return std::nullopt;
        return "armature:" + name + "#" + movement + "@" + std::to_string(*frame);
    }
    if (endsWith(asset, ".tmx")) return "chunk:" + asset;
    if (endsWith(asset, ".png")) return "image:" + asset;
    if (endsWith(asset, ".json")) {
        // A layout says what screen it was made for; a scene file does not.
        std::string why;
        auto text = eng::FileSystem::get().readText(asset, &why);
        if (!text) {
            error = asset + ": " + why;
            return std::nullopt;
        }
        return (text->find("\"designWidth\"") != std::string::npos ? "layout:" : "scene:") + asset;
    }
    error = "'" + asset + "': not a layout, scene file, chunk, image or ARMATURE#MOVEMENT";
    return std::nullopt;
}

// SDL without a window or a sound device, for the tools that run instead of the game.
bool startHeadlessSdl() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (SDL_Init(SDL_INIT_EVENTS) == 0) return true;
    std::fprintf(stderr, "bamboo-climb: cannot start SDL: %s\n", SDL_GetError());
    return false;
}

}  // namespace

int previewAsset(const std::string& asset, const std::string& out) {
    if (!startHeadlessSdl()) return 1;
    std::string error;
    auto item = itemFor(asset, error);
    const bool ok = item && preview::renderToPng({*item}, 1, out, error);
    if (!ok) std::fprintf(stderr, "bamboo-climb: %s\n", error.c_str());
    SDL_Quit();
    return ok ? 0 : 1;
}

int checkAssets() {
    if (!startHeadlessSdl()) return 1;
    const assetcheck::Report report = assetcheck::checkAssets();
    SDL_Quit();
    for (const std::string& line : report.problems) std::printf("%s\n", line.c_str());
    if (!report.problems.empty()) return 1;
    std::printf("%d assets ok\n", report.assets);
    return 0;
}

}  // namespace host
