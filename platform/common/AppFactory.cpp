#include <utility>

#include "engine/audio/AudioEngine.h"
#include "engine/director/Director.h"
#include "engine/store/KeyValueStore.h"
#include "game/app/AppDelegate.h"
#include "game/app/HostBridge.h"
#include "game/toolkit/Audio.h"
#include "platform/common/Host.h"
#include "platform/common/TestCard.h"

namespace host {

namespace {

bool g_soundStarted = false;

bool wantsDevice(const Options& options) {
#ifdef __EMSCRIPTEN__
    // The page opens its audio context muted too: it may switch the sound on later.
    (void)options;
    return true;
#else
    // --mute opens no sound device at all (the sounds are still checked on SDL's silent driver).
    return !options.headless && !options.mute;
#endif
}

}  // namespace

void startSound(const Options& options) {
    eng::AudioEngine::get().initInBackground(wantsDevice(options));
    g_soundStarted = true;
}

void startSoundLater(const Options& options) {
    eng::AudioEngine::get().initLater(wantsDevice(options));
    g_soundStarted = true;
}

void startGameServices(const Options& options) {
    const bool soundStarted = std::exchange(g_soundStarted, false);
    // What the host activity does before the game starts: the save store, the sound device (unless
    // the host started it already), and its sound switch.
    eng::KeyValueStore::get().open(options.save);
    if (!soundStarted) eng::AudioEngine::get().init(wantsDevice(options));
    if (options.mute) HostBridge::setSoundOn(false);
}

std::unique_ptr<eng::Application> createApplicationOnly(const Options& options) {
    if (options.start == "card") {
        g_soundStarted = false;
        return createTestCard();
    }
    auto first = options.start == "game" ? AppDelegate::FirstScene::Game : AppDelegate::FirstScene::Menu;
    return std::make_unique<AppDelegate>(first);
}

std::unique_ptr<eng::Application> createApplication(const Options& options) {
    if (options.start != "card") startGameServices(options);
    return createApplicationOnly(options);
}

}  // namespace host
