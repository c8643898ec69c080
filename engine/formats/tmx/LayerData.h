// Decoding of tile-layer data as Tiled writes it: CSV text, base64, and base64 compressed with zlib,
// gzip or zstd. Every decoder is told how much output the layer can have and never produces more, so
// a small compressed "bomb" fails instead of allocating. Knows nothing of XML; TileMap.cpp walks the
// document and calls these. On failure each returns nullopt and puts a short reason in `error`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng::tmx {

enum class Compression { None, Zlib, Gzip, Zstd };

// Standard base64 alphabet with '=' padding; white space anywhere is skipped. Anything else (another
// character, a length that is not a multiple of four, padding in the middle) fails.
std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text, std::string& error);

// Decompresses `data` into exactly `expectedSize` bytes. Output beyond that is never written: the
// stream fails as soon as it would exceed the size. Compression::None only checks the size.
std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> data, Compression method,
                                                    std::size_t expectedSize, std::string& error);

// Comma-separated unsigned 32-bit numbers (white space around each allowed), exactly `expectedCount`.
std::optional<std::vector<std::uint32_t>> parseCsv(std::string_view text, std::size_t expectedCount,
                                                   std::string& error);

// Reads little-endian 32-bit words; `bytes.size()` must be a multiple of four.
std::vector<std::uint32_t> wordsFromBytes(std::span<const std::uint8_t> bytes);

}  // namespace eng::tmx
