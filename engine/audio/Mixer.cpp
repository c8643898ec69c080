/*
 * Owns the process's single SDL_mixer device and the file checks that decode through it. The
 * variable g_use records whether the device is closed, open on the dummy driver or open on the
 * driver SDL picks, and the open and close functions move between these states. The loaders catch
 * stderr around the decoder call, so a printed note turns an apparent success into a refusal. One
 * of the open functions has to succeed before files are loaded.
 */
#include "engine/audio/Mixer.h"

#include <SDL.h>

#include <fstream>
#include <vector>

#include "engine/audio/Mp3Frames.h"
#include "engine/base/CaughtStderr.h"
#include "engine/files/FileSystem.h"

namespace eng::mixer {

namespace {

enum class Use { Closed, Decoding, Playback };
Use g_use = Use::Closed;

bool open(const char* forcedDriver, std::string* error) {
    // The sound libraries SDL tries in turn print their own errors (ALSA's "ALSA lib ..." lines) on
    // a machine without a sound device; the caller says what matters in one line.
    CaughtStderr chatter;
    // Override priority is needed to beat an SDL_AUDIODRIVER environment variable, which wins over
    // a hint of normal priority.
    if (forcedDriver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, forcedDriver, SDL_HINT_OVERRIDE);
    int rc = SDL_InitSubSystem(SDL_INIT_AUDIO);
    // The driver is picked during the init call, so the hint can go at once. Left in place, it
    // would also force a later openForPlayback onto the dummy driver.
    if (forcedDriver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (rc != 0) {
        *error = SDL_GetError();
        if (error->empty()) *error = CaughtStderr::firstLine(chatter.finish());
        return false;
    }
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        *error = Mix_GetError();
        if (error->empty()) *error = CaughtStderr::firstLine(chatter.finish());
        // Undone here because g_use is still Closed, so close() would return without doing it.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(16);
    return true;
}

}  // namespace

bool openForPlayback(std::string* error) {
    if (g_use == Use::Playback) return true;
    // SDL picks its driver when the subsystem starts, so a dummy device must go down first. If the
    // open below then fails, decoding is gone too and g_use stays Closed.
    close();
    if (!open(nullptr, error)) return false;
    g_use = Use::Playback;
    return true;
}

bool openForDecoding(std::string* error) {
    // A playback device decodes as well, so either open state will do.
    if (g_use != Use::Closed) return true;
    if (!open("dummy", error)) return false;
    g_use = Use::Decoding;
    return true;
}

void close() {
    if (g_use == Use::Closed) return;
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_use = Use::Closed;
}

std::string driverName() {
    const char* name = g_use == Use::Closed ? nullptr : SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

namespace {

template <class T, class Load, class Free>
T* loadQuietly(const std::filesystem::path& file, std::string* error, Load load, Free free) {
    // The MP3 decoder prints notes about damaged frames on stderr: the first becomes the reason the
    // file is refused, so stderr keeps one line per problem.
    CaughtStderr notes;
    T* result = load(file.c_str());
    std::string note = CaughtStderr::firstLine(notes.finish());
    if (!result) {
        *error = Mix_GetError();
        if (error->empty()) *error = note;
    } else if (!note.empty()) {
        // The caller gets null and could not free the object, so it is released here.
        free(result);
        result = nullptr;
        *error = "damaged: " + note;
    }
    return result;
}

}  // namespace

Mix_Chunk* loadChunk(const std::filesystem::path& file, std::string* error) {
    // The lambda serves SDL_mixer versions where Mix_LoadWAV is a macro, which cannot be passed as
    // a function.
    return loadQuietly<Mix_Chunk>(
        file, error, [](const char* f) { return Mix_LoadWAV(f); }, Mix_FreeChunk);
}

Mix_Music* loadMusic(const std::filesystem::path& file, std::string* error) {
    return loadQuietly<Mix_Music>(file, error, Mix_LoadMUS, Mix_FreeMusic);
}

bool probe(const std::filesystem::path& file, std::string* error) {
    Mix_Chunk* chunk = loadChunk(file, error);
    if (!chunk) return false;
    Mix_FreeChunk(chunk);
    return true;
}

bool checkMusic(const std::filesystem::path& file, std::string* error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        *error = "cannot read";
        return false;
    }
    // Tested before the buffer is allocated, since the whole file is read into memory.
    if (size > FileSystem::kMaxFileSize) {
        *error = "file is too large";
        return false;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::ifstream in(file, std::ios::binary);
    if (!in ||
        (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))) {
        *error = "cannot read";
        return false;
    }
    switch (mp3::checkFrames(bytes.data(), bytes.size(), error)) {
        case mp3::Verdict::Damaged:
            return false;
        // An empty file also ends up here: the read is skipped and checkFrames finds no header to
        // judge.
        case mp3::Verdict::Unknown:
            return probe(file, error);
        case mp3::Verdict::Sound:
            break;
    }
    // The frames are in place; the decoder must take the first of them.
    Mix_Music* music = loadMusic(file, error);
    if (!music) return false;
    Mix_FreeMusic(music);
    return true;
}

}  // namespace eng::mixer
