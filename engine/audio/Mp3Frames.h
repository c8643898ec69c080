// Checks an MP3 file's structure without decoding its sound: the tags at either end, then one MPEG
// audio frame header after the other from the first byte of sound to the last, each frame whole,
// and the frame count against the one the encoder wrote into its first frame (Xing / Info), when it
// did. A file cut short, padded, or with foreign bytes between its frames is refused with the byte
// where it goes wrong. The music track is checked this way at start-up instead of being decoded
// whole (the streaming decoder then decodes its first frames); the asset check still decodes it all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace eng::mp3 {

enum class Verdict {
    Sound,    // every frame in place
    Damaged,  // `error` says where and how
    Unknown,  // not an MP3 file this check reads (another format, free-format bit rate): decode it
};

Verdict checkFrames(const std::uint8_t* data, std::size_t size, std::string* error);

}  // namespace eng::mp3
