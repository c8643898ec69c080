/*
 * Turns the text or bytes of one tile layer into tile numbers, with each result held to the size
 * the caller expects. For base64 layers the steps chain: decodeBase64 gives bytes, decompress
 * expands or merely measures them, and wordsFromBytes joins them into 32-bit words. CSV text goes
 * through parseCsv alone. The functions share no state beyond a constant lookup table, and the
 * output of one step has to be checked for nullopt before it feeds the next.
 */
#include "engine/formats/tmx/LayerData.h"

#include <zlib.h>
#include <zstd.h>
#include <zstd_errors.h>

#include <array>
#include <charconv>
#include <limits>
#include <memory>

namespace eng::tmx {

namespace {

// A fixed set of four characters, so the answer does not depend on the locale and a negative char
// is harmless.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

constexpr std::array<std::int8_t, 256> makeBase64Table() {
    std::array<std::int8_t, 256> t{};
    // -1 marks bytes outside the alphabet. Zero could not serve, since it is the value of 'A'.
    for (auto& v : t) v = -1;
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return t;
}
constexpr auto kBase64 = makeBase64Table();

std::string sizeText(std::size_t n) {
    return std::to_string(n) + " bytes";
}

// Decompresses the whole input with a single inflate call into a buffer one byte larger than the
// layer, then works out from the return code and the byte count which of several failures took
// place.
std::optional<std::vector<std::uint8_t>> inflateBounded(std::span<const std::uint8_t> data, bool gzip,
                                                        std::size_t expectedSize, std::string& error) {
    const char* kind = gzip ? "gzip" : "zlib";
    z_stream s{};
    // Adding 16 to the window bits makes zlib accept only a gzip wrapper. Without it only a zlib
    // header passes, so data labelled with the wrong method fails.
    if (inflateInit2(&s, gzip ? 16 + MAX_WBITS : MAX_WBITS) != Z_OK) {
        error = "cannot start the zlib decoder";
        return std::nullopt;
    }
    // One byte of headroom tells "exactly the layer" from "more than the layer".
    std::vector<std::uint8_t> out(expectedSize + 1);
    // The cast only satisfies zlib's non-const field; inflate reads the input and does not write
    // to it.
    s.next_in = const_cast<Bytef*>(data.data());
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    // Z_FINISH fits because all input and all output space are present at once, so no loop is
    // needed. Anything but Z_STREAM_END means the stream did not complete.
    int rc = inflate(&s, Z_FINISH);
    std::size_t produced = s.total_out;
    bool trailing = s.avail_in != 0;
    inflateEnd(&s);

    if (rc == Z_STREAM_END) {
        // The stream can end exactly in the spare byte: with 400 expected, 401 produced still
        // gives Z_STREAM_END, so the size needs its own test here.
        if (produced > expectedSize) {
            error = std::string(kind) + " data decompresses to more than " + sizeText(expectedSize);
        } else if (trailing) {
            // Input left over after the end marker is refused, which also rules out a second gzip
            // member appended to the first.
            error = std::string("stray bytes after the ") + kind + " stream";
        } else if (produced != expectedSize) {
            error = std::string(kind) + " data decompresses to " + sizeText(produced) + ", expected " +
                    sizeText(expectedSize);
        } else {
            out.resize(expectedSize);
            return out;
        }
        return std::nullopt;
    }
    // Both codes mean that inflate stopped early, and the count tells why. If the spare byte was
    // used, the output ran out of room; otherwise the input ended first. A stream that lost only
    // its closing checksum has produced all its bytes and still counts as truncated.
    if ((rc == Z_BUF_ERROR || rc == Z_OK) && produced > expectedSize)
        error = std::string(kind) + " data decompresses to more than " + sizeText(expectedSize);
    else if (rc == Z_BUF_ERROR || rc == Z_OK)
        error = std::string(kind) + " data is truncated";
    else
        error = std::string("not valid ") + kind + " data";
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> unzstdBounded(std::span<const std::uint8_t> data,
                                                       std::size_t expectedSize, std::string& error) {
    std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> ctx(ZSTD_createDCtx(), &ZSTD_freeDCtx);
    if (!ctx) {
        error = "cannot start the zstd decoder";
        return std::nullopt;
    }
    // Single-pass decoding into a fixed buffer: the output is its own window, so the frame header
    // cannot make the decoder allocate, and a larger output stops with "destination too small".
    std::vector<std::uint8_t> out(expectedSize + 1);
    // The return value is either the byte count or an error code, so it must pass ZSTD_isError
    // before it is compared with a size.
    std::size_t rc = ZSTD_decompressDCtx(ctx.get(), out.data(), out.size(), data.data(), data.size());
    if (ZSTD_isError(rc)) {
        if (ZSTD_getErrorCode(rc) == ZSTD_error_dstSize_tooSmall)
            error = "zstd data decompresses to more than " + sizeText(expectedSize);
        else
            error = std::string("not valid zstd data (") + ZSTD_getErrorName(rc) + ")";
        return std::nullopt;
    }
    // An output of just one byte too many fits the buffer and raises no zstd error, so "more than"
    // has to be reported here as well.
    if (rc != expectedSize) {
        error = rc > expectedSize
                    ? "zstd data decompresses to more than " + sizeText(expectedSize)
                    : "zstd data decompresses to " + sizeText(rc) + ", expected " + sizeText(expectedSize);
        return std::nullopt;
    }
    out.resize(expectedSize);
    return out;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text, std::string& error) {
    std::vector<std::uint8_t> out;
    // An upper bound for valid text: four symbols give three bytes, and white space or padding
    // only lowers the count.
    out.reserve(text.size() / 4 * 3);
    std::uint32_t quad = 0;
    int filled = 0;   // symbols in the current group of four
    int padding = 0;  // '=' seen so far
    for (char c : text) {
        if (isSpace(c)) continue;
        if (c == '=') {
            // Padding needs two or three symbols before it in the group, and may only fill the
            // group up to four. "TQ==" passes, while "T=" and "TWE==" fail here.
            if (filled < 2 || ++padding + filled > 4) {
                error = "bad base64 padding";
                return std::nullopt;
            }
            continue;
        }
        int v = kBase64[static_cast<unsigned char>(c)];
        if (v < 0) {
            error = "bad base64 character";
            return std::nullopt;
        }
        if (padding > 0) {
            error = "base64 data goes on after its padding";
            return std::nullopt;
        }
        // Each symbol adds six bits at the low end, so four make 24 bits, or three bytes. "TWFu"
        // has the values 19, 22, 5 and 46, which give 0x4D616E and the bytes 4D 61 6E.
        quad = (quad << 6) | static_cast<std::uint32_t>(v);
        if (++filled == 4) {
            out.push_back(static_cast<std::uint8_t>(quad >> 16));
            out.push_back(static_cast<std::uint8_t>(quad >> 8));
            out.push_back(static_cast<std::uint8_t>(quad));
            quad = 0;
            filled = 0;
        }
    }
    if (filled == 0 && padding == 0) return out;
    // Catches a group cut short, such as "TWF" or "TQ=". Past this point filled can only be 2 or
    // 3, since padding is refused after fewer than two symbols.
    if (filled + padding != 4) {
        error = "base64 data length is not a multiple of four";
        return std::nullopt;
    }
    // Two symbols hold 12 bits, of which the top 8 are the byte: "TQ==" gives 1232, and 1232 >> 4
    // is 77. Three hold 18 bits, so two bytes are taken and the last 2 bits dropped.
    if (filled == 2) {
        out.push_back(static_cast<std::uint8_t>(quad >> 4));
    } else {  // filled == 3
        out.push_back(static_cast<std::uint8_t>(quad >> 10));
        out.push_back(static_cast<std::uint8_t>(quad >> 2));
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> data, Compression method,
                                                    std::size_t expectedSize, std::string& error) {
    // zlib counts its input in a uInt, and a larger size would be cut down by the cast in
    // inflateBounded.
    if (data.size() > std::numeric_limits<uInt>::max()) {
        error = "compressed data is too large";
        return std::nullopt;
    }
    switch (method) {
        case Compression::Zlib:
            return inflateBounded(data, false, expectedSize, error);
        case Compression::Gzip:
            return inflateBounded(data, true, expectedSize, error);
        case Compression::Zstd:
            return unzstdBounded(data, expectedSize, error);
        case Compression::None:
            break;
    }
    if (data.size() != expectedSize) {
        error = "data has " + sizeText(data.size()) + ", expected " + sizeText(expectedSize);
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

// Walks the text from comma to comma and stops at the first bad field. An expectedCount of zero
// cannot succeed, because empty text is an error too.
std::optional<std::vector<std::uint32_t>> parseCsv(std::string_view text, std::size_t expectedCount,
                                                   std::string& error) {
    std::vector<std::uint32_t> out;
    out.reserve(expectedCount);
    std::size_t pos = 0;
    while (true) {
        std::size_t comma = text.find(',', pos);
        std::string_view field = text.substr(pos, comma == std::string_view::npos ? text.npos : comma - pos);
        while (!field.empty() && isSpace(field.front())) field.remove_prefix(1);
        while (!field.empty() && isSpace(field.back())) field.remove_suffix(1);
        // A trailing comma ends up here as well: "1,2," leaves an empty last field and reports it
        // after 2 tiles.
        if (field.empty()) {
            error = out.empty() && comma == std::string_view::npos
                        ? "csv data is empty"
                        : "empty csv field after " + std::to_string(out.size()) + " tiles";
            return std::nullopt;
        }
        std::uint32_t value = 0;
        auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
        // The whole field must be consumed, so "12x" fails. A minus sign or a number above 32 bits
        // fails through ec.
        if (ec != std::errc() || end != field.data() + field.size()) {
            error = "csv field '" + std::string(field.substr(0, 16)) + "' is not a tile id";
            return std::nullopt;
        }
        // Tested before the push, so surplus fields cannot grow the vector past the space
        // reserved.
        if (out.size() == expectedCount) {
            error = "csv data has more than " + std::to_string(expectedCount) + " tiles";
            return std::nullopt;
        }
        out.push_back(value);
        if (comma == std::string_view::npos) break;
        pos = comma + 1;
    }
    if (out.size() != expectedCount) {
        error = "csv data has " + std::to_string(out.size()) + " tiles, expected " +
                std::to_string(expectedCount);
        return std::nullopt;
    }
    return out;
}

std::vector<std::uint32_t> wordsFromBytes(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint32_t> words(bytes.size() / 4);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::uint8_t* b = bytes.data() + i * 4;
        // Built byte by byte, so neither the host's byte order nor the alignment of the data
        // matters: 05 00 00 80 becomes 0x80000005.
        words[i] = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                   std::uint32_t(b[3]) << 24;
    }
    return words;
}

}  // namespace eng::tmx
