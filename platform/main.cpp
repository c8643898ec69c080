// bamboo-climb: the desktop game (default) and the headless host (--headless). See docs/hosts.md.
#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/base/AppName.h"
#include "engine/store/KeyValueStore.h"
#include "game/app/HostBridge.h"
#include "platform/common/Host.h"
#include "platform/desktop/DesktopBackend.h"
#include "platform/desktop/DesktopSettings.h"

int main(int argc, char** argv) {
    eng::setAppName(host::kAppName);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = host::parseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "bamboo-climb: %s (see --help)\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(host::usage(), stdout);
        return 0;
    }
    if (!host::setAssetRoots(*options, argv[0])) return 1;
    if (!options->dumpChunk.empty()) return host::dumpChunk(options->dumpChunk);
    if (!options->preview.empty()) return host::previewAsset(options->preview, options->previewOut);
    if (options->checkAssets) return host::checkAssets();
    if (options->exportRank) return host::exportReplay(*options);

    if (options->headless) return host::runHeadless(*options);

    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "bamboo-climb: cannot start SDL: %s\n", SDL_GetError());
        return 1;
    }
    // The window's place and the sound switch, beside the save (the engine test card keeps none).
    const bool remembers = options->start != "card";
    const std::string settingsPath =
        remembers ? host::desktopSettingsPath(options->save.empty() ? eng::KeyValueStore::defaultPath()
                                                                    : options->save)
                  : "";
    std::string problem;
    host::DesktopSettings settings = host::readDesktopSettings(settingsPath, &problem);
    if (!problem.empty()) std::fprintf(stderr, "%s\n", problem.c_str());
    // As the phone's host says it at start; --mute wins for this start and is not remembered.
    if (settings.soundOn && !options->mute) HostBridge::setSoundOn(*settings.soundOn);

    int code = 1;
    // The sound device is searched for while the window and its renderer are made. It holds stderr
    // back meanwhile, so a failure is said once the search is over.
    std::string windowError;
    if (auto backend =
            host::openDesktopWindow([&] { host::startSound(*options); }, settings.window, &windowError)) {
        code = host::runHost(*options, *backend);
        settings.window = backend->place();
        if (!options->mute) settings.soundOn = HostBridge::isSoundOn();
        problem.clear();
        if (remembers && !host::writeDesktopSettings(settingsPath, settings, &problem))
            std::fprintf(stderr, "%s\n", problem.c_str());
    }
    eng::AudioEngine::get().shutdown();  // a search still running when the window failed
    if (!windowError.empty()) std::fprintf(stderr, "%s\n", windowError.c_str());
    SDL_Quit();
    return code;
}
