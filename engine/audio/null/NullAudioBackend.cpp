/*
 * Stands in for a sound device by tracking accepted names and the play and pause state in plain
 * members. The constructor opens the shared mixer for decoding and the destructor closes it. Both
 * kinds of file go through load(), and playing succeeds only for names it has stored.
 */
#include "engine/audio/null/NullAudioBackend.h"

#include "engine/audio/Mixer.h"
#include "engine/base/Log.h"

namespace eng {

NullAudioBackend::NullAudioBackend() {
    std::string error;
    // If this fails, load() accepts new names without opening their files.
    canDecode_ = mixer::openForDecoding(&error);
    if (!canDecode_)
        log::problem("audio: sound files cannot be decoded here (" + error + "); they are not checked");
}

NullAudioBackend::~NullAudioBackend() {
    mixer::close();
}

bool NullAudioBackend::load(const std::string& name, const std::filesystem::path& file, bool music,
                            std::string* error) {
    // A known name succeeds at once, and its file is not checked again.
    if (loaded_.count(name)) return true;
    // As the sound backend checks them: the track frame by frame, effects decoded whole.
    if (canDecode_ && !(music ? mixer::checkMusic(file, error) : mixer::probe(file, error))) return false;
    loaded_.insert(name);
    return true;
}

bool NullAudioBackend::loadMusic(const std::string& name, const std::filesystem::path& file,
                                 std::string* error) {
    return load(name, file, true, error);
}

bool NullAudioBackend::loadEffect(const std::string& name, const std::filesystem::path& file,
                                  std::string* error) {
    return load(name, file, false, error);
}

bool NullAudioBackend::playMusic(const std::string& name, bool /*loop*/) {
    if (!loaded_.count(name)) return false;
    playing_ = true;
    paused_ = false;
    return true;
}

int NullAudioBackend::playEffect(const std::string& name) {
    // Ids count up from 0, which leaves -1 free to report an unknown name.
    return loaded_.count(name) ? nextEffect_++ : -1;
}

}  // namespace eng
