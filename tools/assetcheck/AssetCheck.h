// The asset check behind `bamboo-climb --check-assets`: loads every asset of game/app/GameAssets.h
// through the engine's readers and the game's chunk reader, from the asset folders already set
// (eng::FileSystem::get().setRoots), and checks what the game relies on in each: armature names,
// movement counts and loop flags, keyed bones, the tags and nesting of layouts and scene files,
// fixed image sizes and digit-strip cells, fonts, every object tile of every chunk, and that each
// sound decodes.
//
// Headless: it needs no renderer, window or sound device. It resets the director and empties the
// armature, texture, sprite-frame and font caches before and after, so run it instead of the game,
// never during one. It captures the engine's diagnostics while it runs and leaves them uncaptured.
#pragma once

#include <string>
#include <vector>

namespace assetcheck {

struct Report {
    int assets = 0;                     // files checked
    std::vector<std::string> problems;  // "FILE: PROBLEM", each once, in the order found
};

Report checkAssets();

}  // namespace assetcheck
