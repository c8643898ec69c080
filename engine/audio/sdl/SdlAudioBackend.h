// Plays through SDL_mixer on the sound device SDL opens. Music streams from its file; effects are
// decoded whole into memory when loaded.
#pragma once

#include <SDL_mixer.h>

#include <map>
#include <memory>

#include "engine/audio/AudioBackend.h"

namespace eng {

class SdlAudioBackend : public AudioBackend {
public:
    // Null with the reason in `error` when no device can be opened.
    static std::unique_ptr<SdlAudioBackend> open(std::string* error);
    ~SdlAudioBackend() override;

    bool hasDevice() const override { return true; }
    bool loadMusic(const std::string& name, const std::filesystem::path& file, std::string* error) override;
    bool loadEffect(const std::string& name, const std::filesystem::path& file, std::string* error) override;
    bool playMusic(const std::string& name, bool loop) override;
    void pauseMusic() override { Mix_PauseMusic(); }
    void resumeMusic() override { Mix_ResumeMusic(); }
    void rewindMusic() override { Mix_RewindMusic(); }
    void stopMusic() override { Mix_HaltMusic(); }
    bool isMusicPlaying() const override { return Mix_PlayingMusic() && !Mix_PausedMusic(); }
    int playEffect(const std::string& name) override;
    void pauseEffects() override { Mix_Pause(-1); }
    void resumeEffects() override { Mix_Resume(-1); }
    void stopEffects() override { Mix_HaltChannel(-1); }

private:
    SdlAudioBackend() = default;

    std::map<std::string, Mix_Music*> music_;
    std::map<std::string, Mix_Chunk*> effects_;
};

}  // namespace eng
