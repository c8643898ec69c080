// Feeds arbitrary bytes to the BMFont reader as "fonts/fuzz.fnt". A 64 x 64 page image sits beside
// it as fonts/page.png, so inputs that get past the text checks reach the page and glyph checks.
// A refusal is exactly one diagnostic line, an accepted font none.
#include <SDL.h>
#include <SDL_image.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/base/Log.h"
#include "engine/files/FileSystem.h"
#include "engine/text/LabelBMFont.h"

namespace {

namespace fs = std::filesystem;

fs::path root;

void makeAssetRoot() {
    root = fs::temp_directory_path() / ("bc-fuzz-bmfont-" + std::to_string(getpid()));
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(root, ec);
    });
    fs::create_directories(root / "fonts");
    SDL_Surface* page = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    if (!page || IMG_SavePNG(page, (root / "fonts" / "page.png").c_str()) != 0) std::abort();
    SDL_FreeSurface(page);
    eng::FileSystem::get().setRoots({root});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool ready = (makeAssetRoot(), true);
    (void)ready;
    static std::vector<std::string> lines;  // keeps stderr quiet
    eng::log::setCapture(&lines);
    lines.clear();
    std::string text(reinterpret_cast<const char*>(data), size);
    auto font = eng::BMFont::parse("fonts/fuzz.fnt", text);
    if (lines.size() != (font ? 0u : 1u)) __builtin_trap();
    if (font)
        for (const auto& [id, g] : font->glyphs)
            if (g.page < 0 || static_cast<std::size_t>(g.page) >= font->pages.size()) __builtin_trap();
    return 0;
}
