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
    eng::AudioEngine::get().init(!options.headless);
    if (options.mute) HostBridge::setSoundOn(false);
    auto first = options.start == "game" ? AppDelegate::FirstScene::Game : AppDelegate::FirstScene::Menu;
    return std::make_unique<AppDelegate>(first);
}

}  // namespace host
