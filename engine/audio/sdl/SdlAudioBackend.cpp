#include "engine/audio/sdl/SdlAudioBackend.h"

#include "engine/audio/Mixer.h"

namespace eng {

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open(std::string* error) {
    if (!mixer::openForPlayback(error)) return nullptr;
    return std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend());
}

SdlAudioBackend::~SdlAudioBackend() {
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    for (auto& [name, music] : music_) Mix_FreeMusic(music);
    for (auto& [name, chunk] : effects_) Mix_FreeChunk(chunk);
    mixer::close();
}

bool SdlAudioBackend::loadMusic(const std::string& name, const std::filesystem::path& file,
                                std::string* error) {
    if (music_.count(name)) return true;
    // The streaming decoder accepts some broken files and prints its own notes about them only as it
    // reaches the damage, so the file is checked first (frame by frame, not decoded whole).
    if (!mixer::checkMusic(file, error)) return false;
    Mix_Music* music = mixer::loadMusic(file, error);
    if (!music) return false;
    music_[name] = music;
    return true;
}

bool SdlAudioBackend::loadEffect(const std::string& name, const std::filesystem::path& file,
                                 std::string* error) {
    if (effects_.count(name)) return true;
    Mix_Chunk* chunk = mixer::loadChunk(file, error);
    if (!chunk) return false;
    effects_[name] = chunk;
    return true;
}

bool SdlAudioBackend::playMusic(const std::string& name, bool loop) {
    auto it = music_.find(name);
    return it != music_.end() && Mix_PlayMusic(it->second, loop ? -1 : 1) == 0;
}

int SdlAudioBackend::playEffect(const std::string& name) {
    auto it = effects_.find(name);
    if (it == effects_.end()) return -1;
    return Mix_PlayChannel(-1, it->second, 0);
}

}  // namespace eng
