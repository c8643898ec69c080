// What a sound backend does: decode files and play them. The AudioEngine in front of it finds the
// files, reports bad ones and writes the trace; a backend only sees files that exist on disk.
#pragma once

#include <filesystem>
#include <string>

namespace eng {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual bool hasDevice() const = 0;

    // Decodes `file` and keeps it under `name` (the asset path). Loading a name again is free.
    // False with a short reason in `error` when the file does not decode.
    virtual bool loadMusic(const std::string& name, const std::filesystem::path& file,
                           std::string* error) = 0;
    virtual bool loadEffect(const std::string& name, const std::filesystem::path& file,
                            std::string* error) = 0;

    // `name` was loaded. False when the track could not start.
    virtual bool playMusic(const std::string& name, bool loop) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void rewindMusic() = 0;
    virtual void stopMusic() = 0;
    // Started, not paused, not finished.
    virtual bool isMusicPlaying() const = 0;

    // `name` was loaded. An id for the sound that started, or -1 when none could start.
    virtual int playEffect(const std::string& name) = 0;
    virtual void pauseEffects() = 0;
    virtual void resumeEffects() = 0;
    virtual void stopEffects() = 0;
};

}  // namespace eng
