// Plays nothing but keeps the state a listener would hear: which track runs, paused or not. Files
// are still decoded (on SDL's dummy driver) so that a headless run reports broken sounds exactly
// like a run with a device.
#pragma once

#include <set>

#include "engine/audio/AudioBackend.h"

namespace eng {

class NullAudioBackend : public AudioBackend {
public:
    NullAudioBackend();
    ~NullAudioBackend() override;

    bool hasDevice() const override { return false; }
    bool loadMusic(const std::string& name, const std::filesystem::path& file, std::string* error) override;
    bool loadEffect(const std::string& name, const std::filesystem::path& file, std::string* error) override;
    bool playMusic(const std::string& name, bool loop) override;
    void pauseMusic() override { paused_ = true; }
    void resumeMusic() override { paused_ = false; }
    void rewindMusic() override {}
    void stopMusic() override { playing_ = paused_ = false; }
    // A track that was started counts as playing until it is stopped: with no clock there is no end.
    bool isMusicPlaying() const override { return playing_ && !paused_; }
    int playEffect(const std::string& name) override;
    void pauseEffects() override {}
    void resumeEffects() override {}
    void stopEffects() override {}

private:
    bool load(const std::string& name, const std::filesystem::path& file, bool music, std::string* error);

    bool canDecode_ = false;
    std::set<std::string> loaded_;
    bool playing_ = false;
    bool paused_ = false;
    int nextEffect_ = 0;
};

}  // namespace eng
