#include "engine/audio/AudioEngine.h"
#include "engine/director/Director.h"
#include "engine/store/KeyValueStore.h"
#include "game/app/AppDelegate.h"
#include "game/app/HostBridge.h"
#include "game/toolkit/Audio.h"
#include "platform/common/Host.h"
#include "platform/common/TestCard.h"

namespace host {

std::unique_ptr<eng::Application> createApplication(const Options& options) {
    if (options.start == "card") return createTestCard();
    // What the host activity does before the game starts: the save store, the sound device, and
    // its sound switch.
    eng::KeyValueStore::get().open(options.save);
#ifdef __EMSCRIPTEN__
    // The page opens its audio context muted too: it may switch the sound on later.
    const bool device = true;
#else
    // --mute opens no sound device at all (the sounds are still checked on SDL's silent driver).
    const bool device = !options.headless && !options.mute;
#endif
    eng::AudioEngine::get().init(device);
    if (options.mute) HostBridge::setSoundOn(false);
    auto first = options.start == "game" ? AppDelegate::FirstScene::Game : AppDelegate::FirstScene::Menu;
    return std::make_unique<AppDelegate>(first);
}

}  // namespace host
