/*
 * Walks an MP3 file held in memory from header to header, using each frame's computed length to
 * find the next. checkFrames first moves pos past a leading ID3v2 tag and end back over trailing
 * tags, then requires frames to fill the range between them exactly. readHeader supplies the
 * lengths, and xingFrames reads the encoder's own frame count from the first frame. An unreadable
 * first header gives Unknown, while one later on gives Damaged.
 */
#include "engine/audio/Mp3Frames.h"

#include <cstring>

namespace eng::mp3 {

namespace {

// Bit rates in kbit/s by [table][index]: MPEG-1 layers I, II, III; MPEG-2/2.5 layer I; layers II, III.
constexpr int kBitRates[5][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, -1},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, -1},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, -1},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, -1},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, -1},
};
// Sample rates by [version][index], version 0 = MPEG-2.5, 2 = MPEG-2, 3 = MPEG-1.
constexpr int kSampleRates[4][3] = {
    {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};

struct Frame {
    // Whole frame in bytes, its 4 header bytes included; stays 0 for a free-format frame, whose
    // header does not tell its size.
    std::size_t length = 0;
    int version = 0, layer = 0;  // layer 1..3
    bool mono = false, crc = false;
    bool freeFormat = false;
};

// A frame header at p (4 bytes available), or false.
bool readHeader(const std::uint8_t* p, Frame* f) {
    // A header starts with 11 set bits: all of the first byte and the top three of the second.
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
    const int version = (p[1] >> 3) & 3, layerBits = (p[1] >> 1) & 3;
    const int rateIndex = p[2] >> 4, sampleIndex = (p[2] >> 2) & 3, padding = (p[2] >> 1) & 1;
    // These values are reserved or invalid, and refusing them also keeps the table lookups below
    // in range.
    if (version == 1 || layerBits == 0 || sampleIndex == 3 || rateIndex == 15) return false;
    f->version = version;
    // The field counts backwards: 3 is layer I, 2 is layer II and 1 is layer III.
    f->layer = 4 - layerBits;
    f->crc = (p[1] & 1) == 0;
    f->mono = (p[3] >> 6) == 3;
    f->freeFormat = rateIndex == 0;
    if (f->freeFormat) return true;
    const int table = version == 3 ? f->layer - 1 : (f->layer == 1 ? 3 : 4);
    const long bitRate = kBitRates[table][rateIndex] * 1000L;
    const long sampleRate = kSampleRates[version][sampleIndex];
    if (f->layer == 1)
        f->length = std::size_t((12 * bitRate / sampleRate + padding) * 4);
    else if (f->layer == 3 && version != 3)
        f->length = std::size_t(72 * bitRate / sampleRate + padding);
    else
        f->length = std::size_t(144 * bitRate / sampleRate + padding);
    // A length above zero is what keeps the loop in checkFrames moving forward.
    return f->length > 4;
}

std::uint32_t bigEndian(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

// The frame count of a Xing / Info frame (layer III), or -1.
long xingFrames(const std::uint8_t* frame, const Frame& f) {
    if (f.layer != 3) return -1;
    // The tag follows the header, the optional 2-byte CRC and the side information, whose size
    // depends on version and channels. In an MPEG-1 stereo frame without CRC it starts at byte 4 +
    // 32 = 36.
    const std::size_t side = f.version == 3 ? (f.mono ? 17 : 32) : (f.mono ? 9 : 17);
    const std::size_t at = 4 + (f.crc ? 2 : 0) + side;
    // Twelve bytes are read from here: the tag name, the flags and the frame count, 4 each.
    if (at + 12 > f.length) return -1;
    const std::uint8_t* tag = frame + at;
    if (std::memcmp(tag, "Xing", 4) != 0 && std::memcmp(tag, "Info", 4) != 0) return -1;
    // Bit 0 of the flags says that a frame count is present.
    if ((bigEndian(tag + 4) & 1) == 0) return -1;
    return long(bigEndian(tag + 8));
}

std::string at(std::size_t offset) {
    return " at byte " + std::to_string(offset);
}

}  // namespace

Verdict checkFrames(const std::uint8_t* data, std::size_t size, std::string* error) {
    auto damaged = [&](const std::string& why) {
        if (error) *error = "damaged: " + why;
        return Verdict::Damaged;
    };
    std::size_t pos = 0;
    // ID3v2 tag: "ID3", version, flags, a 28-bit size, and a footer when flagged.
    if (size >= 10 && std::memcmp(data, "ID3", 3) == 0) {
        // Each size byte carries 7 bits, so a set top bit cannot belong to a size. Bytes 0, 0, 2,
        // 1 mean 2 * 128 + 1 = 257.
        if ((data[6] | data[7] | data[8] | data[9]) & 0x80)
            return damaged("the ID3 tag's size is not a tag size");
        const std::size_t tag = (std::size_t(data[6]) << 21) | (std::size_t(data[7]) << 14) |
                                (std::size_t(data[8]) << 7) | data[9];
        pos = 10 + tag + ((data[5] & 0x10) ? 10 : 0);
        if (pos >= size) return damaged("the file ends inside its ID3 tag");
    }
    // Tags after the sound: ID3v1 (the last 128 bytes) and APEv2 (its footer closes the file).
    std::size_t end = size;
    // ID3v1 is taken off first because an APE footer, when both are there, sits just before it.
    if (end - pos >= 128 && std::memcmp(data + end - 128, "TAG", 3) == 0) end -= 128;
    if (end - pos >= 32 && std::memcmp(data + end - 32, "APETAGEX", 8) == 0) {
        // The size is little-endian at bytes 12 to 15 of the 32-byte footer. It counts the footer
        // but not the optional header, which adds another 32.
        const std::uint32_t apeSize = std::uint32_t(data[end - 20]) | (std::uint32_t(data[end - 19]) << 8) |
                                      (std::uint32_t(data[end - 18]) << 16) |
                                      (std::uint32_t(data[end - 17]) << 24);
        const std::size_t whole = apeSize + ((data[end - 9] & 0x80) ? 32 : 0);  // header present
        if (whole > end - pos) return damaged("the APE tag is larger than the file");
        end -= whole;
    }

    Frame first;
    // Without a readable first frame this may be another format altogether, so the verdict is left
    // to a real decoder.
    if (end - pos < 4 || !readHeader(data + pos, &first)) return Verdict::Unknown;
    if (first.freeFormat) return Verdict::Unknown;
    long expected = -1;
    long frames = 0;
    bool firstFrame = true;
    while (pos < end) {
        if (end - pos < 4) return damaged("the file ends inside a frame header" + at(pos));
        Frame f;
        if (!readHeader(data + pos, &f)) return damaged("no MPEG audio frame" + at(pos));
        if (f.freeFormat) return Verdict::Unknown;
        // Only version and layer must stay the same; bit rate, sample rate and channel mode may
        // differ from frame to frame.
        if (f.version != first.version || f.layer != first.layer)
            return damaged("a frame of another MPEG version or layer" + at(pos));
        // Must come before xingFrames, which trusts f.length as the number of bytes it may read.
        if (f.length > end - pos)
            return damaged("the file ends inside frame " + std::to_string(frames + 1) + at(pos));
        if (firstFrame) {
            expected = xingFrames(data + pos, f);
            firstFrame = false;
            if (expected >= 0) {
                pos += f.length;  // the Info frame carries no sound and is not counted
                continue;
            }
        }
        ++frames;
        pos += f.length;
    }
    // Reached when an Info frame is all the file holds.
    if (frames == 0) return damaged("no sound frames");
    if (expected >= 0 && frames != expected)
        return damaged("the file holds " + std::to_string(frames) + " frames, its header says " +
                       std::to_string(expected));
    return Verdict::Sound;
}

}  // namespace eng::mp3
