/*
 * Playback requests pass through one lazily created object, which checks two shared switches
 * before starting effects or leaving music running. The first getInstance() call also preloads the
 * sounds. The host functions at the end only store or read the switches, so a track already
 * playing is unaffected until pauseAll() or playBGM() runs.
 */
#include "game/toolkit/Audio.h"

#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "game/app/GameAssets.h"
#include "game/app/HostBridge.h"

namespace {

using game_assets::kButtonSound;
using game_assets::kEffects;
using game_assets::kMenuMusic;
using game_assets::kPreloadedEffects;

eng::AudioEngine& engine() {
    return eng::AudioEngine::get();
}

}  // namespace

std::atomic<bool> Audio::isNoMusic{true};
std::atomic<bool> Audio::isNoEffe{true};
Audio* Audio::m_instance = nullptr;

Audio* Audio::getInstance() {
    if (!m_instance) {
        m_instance = new Audio();
        m_instance->prepare();
    }
    return m_instance;
}

void Audio::prepare() {
    engine().preloadBackgroundMusic(kMenuMusic);
    for (const char* file : kPreloadedEffects) engine().preloadEffect(file);
}

void Audio::playBGM() {
    engine().playBackgroundMusic(kMenuMusic, true);
    // The track is started even when muted, so that a later pauseAll(true) has something to
    // resume.
    if (!isNoMusic) engine().pauseBackgroundMusic();
}

void Audio::playBtnM() {
    if (isNoEffe && !effectsHeld_) engine().playEffect(kButtonSound);
}

void Audio::playEffect(int id) {
    if (!isNoEffe || effectsHeld_ || id < 0 || id >= static_cast<int>(std::size(kEffects))) return;
    // The names as strings once, so that playing a sound allocates nothing.
    static const std::vector<std::string> names(std::begin(kEffects), std::end(kEffects));
    engine().playEffect(names[static_cast<std::size_t>(id)]);
}

void Audio::pauseAll(bool on) {
    isNoMusic = on;
    isNoEffe = on;
    if (!on) {
        engine().pauseBackgroundMusic();
        engine().pauseAllEffects();
    } else {
        engine().resumeAllEffects();
        engine().resumeBackgroundMusic();
        // Rewinding comes after resuming, so switching on starts the track at its beginning, not
        // where it was paused.
        engine().rewindBackgroundMusic();
    }
}

void setSoundOn(bool on) {
    Audio::isNoMusic = on;
    Audio::isNoEffe = on;
}

// The leading :: picks the free function; without it this member would call itself forever.
void HostBridge::setSoundOn(bool on) {
    ::setSoundOn(on);
}

bool HostBridge::isSoundOn() {
    return Audio::isNoMusic.load() || Audio::isNoEffe.load();
}
