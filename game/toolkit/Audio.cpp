#include "game/toolkit/Audio.h"

#include "engine/audio/AudioEngine.h"

namespace {

constexpr const char* kMusic = "music/menu.mp3";
constexpr const char* kButton = "music/button.mp3";

// Played by id.
constexpr const char* kEffects[] = {
    "music/button.mp3",   "music/die.mp3",    "music/feileisheng.mp3", "music/fire.mp3",
    "music/footstep.mp3", "music/fruit.mp3",  "music/hit_shikuai.mp3", "music/iceIn.mp3",
    "music/jump_3.mp3",   "music/jump_4.mp3", "music/jump_5.mp3",      "music/land_3.mp3",
    "music/land_4.mp3",   "music/land_5.mp3", "music/shield.mp3",      "music/xinjilu.mp3",
    "music/zongjie.mp3",  "music/cmbVC.mp3",
};

// Preloaded at start; two names differ from the played ones and are kept as they are.
constexpr const char* kPreload[] = {
    "music/button.mp3",    "music/die.mp3",    "music/feileisheng.mp3", "music/fire.mp3",
    "music/footsteps.mp3", "music/fruit.mp3",  "music/hit_shikuai.mp3", "music/iceIn.mp3",
    "music/jump_3.mp3",    "music/jump_4.mp3", "music/jump_5.mp3",      "music/land_3.mp3",
    "music/land_4.mp3",    "music/land_5.mp3", "music/shield.mp3",      "music/xingjilu.mp3",
    "music/zongjie.mp3",   "music/cmbVC.mp3",
};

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
    engine().preloadBackgroundMusic(kMusic);
    for (const char* file : kPreload) engine().preloadEffect(file);
}

void Audio::playBGM() {
    engine().playBackgroundMusic(kMusic, true);
    if (!isNoMusic) engine().pauseBackgroundMusic();
}

void Audio::playBtnM() {
    if (isNoEffe) engine().playEffect(kButton);
}

void Audio::playEffect(int id) {
    if (!isNoEffe || id < 0 || id >= static_cast<int>(std::size(kEffects))) return;
    engine().playEffect(kEffects[id]);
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
        engine().rewindBackgroundMusic();
    }
}

void setSoundOn(bool on) {
    Audio::isNoMusic = on;
    Audio::isNoEffe = on;
}
