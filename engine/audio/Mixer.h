// The one SDL_mixer device of the process, shared by the sound backend and by decoding checks.
//
// SDL_mixer decodes only while a device is open, so a check with no device opens one on SDL's
// "dummy" driver, which plays into nothing. Playback reopens it on the real driver.
#pragma once

#include <SDL_mixer.h>

#include <filesystem>
#include <string>

namespace eng::mixer {

// Opens the device for playback on SDL's chosen driver (closing a decoding-only device first).
bool openForPlayback(std::string* error);
// Makes sure some device is open so that files can be decoded.
bool openForDecoding(std::string* error);
void close();
// The SDL audio driver in use, or "" when closed.
std::string driverName();

// Decodes the whole file as a sound. Null with a reason when it does not decode, or when the
// decoder complained about damaged data on the way. The caller frees
// the chunk with Mix_FreeChunk.
Mix_Chunk* loadChunk(const std::filesystem::path& file, std::string* error);
// Opens a track for streaming; null with a reason when it does not decode. Free with Mix_FreeMusic.
Mix_Music* loadMusic(const std::filesystem::path& file, std::string* error);
// Decodes the whole file and throws the result away: true when it decodes.
bool probe(const std::filesystem::path& file, std::string* error);
// Checks a music track without decoding all of it: an MP3 file frame by frame (Mp3Frames), then
// its first frames through the streaming decoder; any other file is decoded whole (probe).
bool checkMusic(const std::filesystem::path& file, std::string* error);

}  // namespace eng::mixer
