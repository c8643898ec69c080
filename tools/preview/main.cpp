// bamboo-preview: renders UI layouts, scene files, armature movements, course chunks and images
// to a 540 × 960 PNG with the game's engine (see Preview.h and docs/assets.md).
#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/files/FileSystem.h"
#include "tools/preview/Preview.h"

// Turns the command line into either an armature listing on stdout or a PNG, and the outcome into
// the exit code: 0 for success or help, 1 for any failure, with the reason on stderr.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto request = preview::parseArgs(args, error);
    if (!request) {
        std::fprintf(stderr, "bamboo-preview: %s\n%s", error.c_str(), preview::usage());
        return 1;
    }
    if (request->help) {
        std::fputs(preview::usage(), stdout);
        return 0;
    }
    // Must come before the listing or drawing below, since render() looks assets up through the
    // roots already set.
    eng::FileSystem::get().setRoots(preview::assetRoots(request->assets, argv[0]));
    // SDL reads driver hints when a subsystem starts, so both are set before SDL_Init; the dummy
    // drivers need no display or sound device.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "bamboo-preview: cannot start SDL: %s\n", SDL_GetError());
        return 1;
    }
    int code = 0;
    // A listing request takes precedence: items given with it are not drawn.
    if (request->listArmatures) {
        auto lines = preview::listArmatureMovements(error);
        if (lines) {
            for (const auto& line : *lines) std::printf("%s\n", line.c_str());
        } else {
            code = 1;
        }
    } else if (!preview::renderToPng(request->items, request->frames, request->out, error)) {
        code = 1;
    }
    if (code != 0) std::fprintf(stderr, "bamboo-preview: %s\n", error.c_str());
    SDL_Quit();
    return code;
}
