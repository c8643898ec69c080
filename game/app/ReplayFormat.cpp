/*
 * Turns runs into bytes and back. A file is a header and then, per run, the body's size, the body
 * and its CRC-32. encodeBody and decodeBody walk the same fields in the same order, so a change to
 * one needs the same change to the other. Decoding works from the outside in: magic, versions,
 * size, checksum, and then the range of the fields. Both ends of the hero track step the same
 * Predictor, so a frame that moves as predicted costs one byte.
 */
#include "game/app/ReplayFormat.h"

#include <cmath>
#include <cstring>

namespace replay {

namespace {

constexpr char kMagic[4] = {'B', 'C', 'R', 'P'};
// Bytes of each fixed part: the record is money 4, props 8, ranking 32 and three flag bytes, 47 in
// all; the result is 12 and an input 18. With the two counts an empty body comes to 47 + 12 + 4 +
// 4 = 67. These sizes bound the counts a file may claim, so they must follow the fields encodeBody
// writes.
constexpr std::size_t kRecordSize = 4 + 2 * 4 + 8 * 4 + 1 + 1 + 1;
constexpr std::size_t kResultSize = 4 + 4 + 4;
constexpr std::size_t kInputSize = 4 + 1 + 1 + 4 + 4 + 4;
// A float's bits and back (the web build's standard library has no std::bit_cast).
std::uint32_t bitsOf(float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}
float floatOf(std::uint32_t u) {
    float v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

// A run's body with no seed and no input (layout 1; layout 2 adds the track's count).
constexpr std::size_t kEmptyBody = kRecordSize + kResultSize + 4 + 4;

// The hero track (layout 2): per frame a byte of which parts follow (the look byte, x, y as f32),
// each part left out when it is what the previous frames predict: the same look, and x and y moved
// by the step of the frame before (on a wall x stays and y climbs by its speed, one byte a frame).
constexpr std::uint8_t kLookGiven = 1, kXGiven = 2, kYGiven = 4;
constexpr std::uint8_t kNoLook = 0xff;  // before the first frame: the first frame gives its look

// The state fills bits 0 to 2 and the flags bits 3 to 5: state 2, visible, with skill1 shown, is 2
// + 8 + 32 = 42. A state above 7 would run into the flag bits, and decodeTrack takes only 0 to 5.
std::uint8_t lookOf(const HeroFrame& f) {
    return static_cast<std::uint8_t>(f.state | (f.visible ? 8 : 0) | (f.skill0 ? 16 : 0) |
                                     (f.skill1 ? 32 : 0));
}

// What the frames so far predict of the next one; the writer and the reader keep the same one.
struct Predictor {
    // With y at 100, 104 and 108: the first frame leaves dy = 100, so 200 is predicted and 104 has
    // to be written; dy is then 4, 108 is predicted and left out.
    float x = 0, y = 0, dx = 0, dy = 0;
    std::uint8_t look = kNoLook;
    float nextX() const { return x + dx; }
    float nextY() const { return y + dy; }
    void take(float nx, float ny, std::uint8_t nlook) {
        // The steps come from the old position, so they are worked out before x and y are
        // overwritten.
        dx = nx - x;
        dy = ny - y;
        x = nx;
        y = ny;
        look = nlook;
    }
};

class Writer {
public:
    void bytes(const char* p, std::size_t n) { out.append(p, n); }
    void u8(std::uint8_t v) { out.push_back(static_cast<char>(v)); }
    void u16(std::uint16_t v) { little(v, 2); }
    void u32(std::uint32_t v) { little(v, 4); }
    void i32(std::int32_t v) { little(static_cast<std::uint32_t>(v), 4); }
    void i64(std::int64_t v) { little(static_cast<std::uint64_t>(v), 8); }
    void f32(float v) { u32(bitsOf(v)); }
    std::string out;

private:
    // Lowest byte first, whatever the machine's own order: 0x1234 in two bytes goes out as 34 12.
    void little(std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    }
};

// Reads little-endian values; a read past the end leaves `ok` false and gives 0.
class Reader {
public:
    Reader(const char* p, std::size_t n) : p_(p), n_(n) {}
    std::size_t left() const { return n_ - at_; }
    // Once false it stays false. Since a failed read gives 0, a value alone can't show the
    // failure: test this before trusting a count.
    bool ok = true;
    std::uint8_t u8() { return static_cast<std::uint8_t>(little(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(little(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(little(4)); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::int64_t i64() { return static_cast<std::int64_t>(little(8)); }
    float f32() { return floatOf(u32()); }
    const char* take(std::size_t n) {
        // Compared with what is left, not as at_ + n, which could wrap for a huge n. A failed take
        // doesn't move the position.
        if (n > left()) {
            ok = false;
            return nullptr;
        }
        const char* p = p_ + at_;
        at_ += n;
        return p;
    }

private:
    std::uint64_t little(int n) {
        const char* p = take(static_cast<std::size_t>(n));
        if (!p) return 0;
        std::uint64_t v = 0;
        // The cast to unsigned char keeps bytes from 0x80 up from being sign-extended over the
        // higher bits.
        for (int i = 0; i < n; ++i) v |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
        return v;
    }
    const char* p_;
    std::size_t n_;
    std::size_t at_ = 0;
};

std::string encodeBody(const Run& run, std::uint16_t format) {
    Writer w;
    w.out.reserve(kEmptyBody + 4 + run.seeds.size() * 8 + run.inputs.size() * kInputSize + run.track.size());
    w.i32(run.record.money);
    for (auto v : run.record.props) w.i32(v);
    for (auto v : run.record.ranking) w.i32(v);
    // One bit per teach flag, the first lowest: flags 0 and 2 set give 5.
    std::uint8_t teach = 0;
    for (std::size_t i = 0; i < run.record.teach.size(); ++i)
        if (run.record.teach[i]) teach |= std::uint8_t(1u << i);
    w.u8(teach);
    w.u8(run.record.isFirst ? 1 : 0);
    w.u8(run.enteredInFrame ? 1 : 0);
    w.i32(run.distance);
    w.i32(run.coins);
    w.u32(run.frames);
    w.u32(static_cast<std::uint32_t>(run.seeds.size()));
    for (auto s : run.seeds) w.i64(s);
    w.u32(static_cast<std::uint32_t>(run.inputs.size()));
    for (const Input& in : run.inputs) {
        w.u32(in.frame);
        w.u8(static_cast<std::uint8_t>(in.kind));
        w.u8(in.phase);
        w.i32(in.id);
        w.f32(in.x);
        w.f32(in.y);
    }
    // A layout-1 body ends with its inputs, so the course draws and the track are dropped here.
    if (format < 2) return w.out;
    // Which seeds chose a chunk: a bit each, in order, the last byte's spare bits zero.
    for (std::size_t i = 0; i < run.seeds.size(); i += 8) {
        // Ten seeds take two bytes, the ninth in bit 0 of the second. A seed with no entry in
        // courseDraws is written as 0, so the byte count depends on the seeds alone.
        std::uint8_t bits = 0;
        for (std::size_t b = 0; b < 8 && i + b < run.seeds.size(); ++b)
            if (i + b < run.courseDraws.size() && run.courseDraws[i + b]) bits |= std::uint8_t(1u << b);
        w.u8(bits);
    }
    w.u32(static_cast<std::uint32_t>(run.track.size()));
    Predictor p;
    for (const HeroFrame& f : run.track) {
        const std::uint8_t look = lookOf(f);
        const bool lookGiven = look != p.look;
        // Bits are compared, not values: 0.0 and -0.0 are equal as floats, and leaving one out for
        // the other would not give the same track back.
        const bool xGiven = bitsOf(f.x) != bitsOf(p.nextX());
        const bool yGiven = bitsOf(f.y) != bitsOf(p.nextY());
        w.u8(static_cast<std::uint8_t>((lookGiven ? kLookGiven : 0) | (xGiven ? kXGiven : 0) |
                                       (yGiven ? kYGiven : 0)));
        // The parts follow in the order look, x, y, which decodeTrack relies on.
        if (lookGiven) w.u8(look);
        if (xGiven) w.f32(f.x);
        if (yGiven) w.f32(f.y);
        p.take(f.x, f.y, look);
    }
    return w.out;
}

// The track of a layout-2 body; "" when it is sound. Each part a frame gives must differ from its
// prediction (the writer leaves out what it predicts), so a file read writes back the same bytes.
std::string decodeTrack(Reader& r, Run& run) {
    const std::uint32_t count = r.u32();
    // A frame takes at least one byte, so this bounds the resize by the bytes really there.
    if (!r.ok || count > r.left()) return "more hero frames than the run holds";
    // Widened to 64 bits so that adding 1 to the largest frame count doesn't wrap to 0. It needs
    // run.frames, which decodeBody has read by now.
    if (count > std::uint64_t{run.frames} + 1) return "more hero frames than frames";
    run.track.resize(count);
    Predictor p;
    // A read past the end inside this loop gives zeros and may go on unnoticed; decodeBody tests
    // ok after its last read and refuses the run then.
    for (HeroFrame& f : run.track) {
        const std::uint8_t given = r.u8();
        if (given & ~(kLookGiven | kXGiven | kYGiven)) return "a hero frame of no known kind";
        const std::uint8_t look = (given & kLookGiven) ? r.u8() : p.look;
        if ((given & kLookGiven) && look == p.look) return "a hero frame that repeats its prediction";
        // A first frame that gives no look still has kNoLook here and is refused. So are states 6
        // and 7 and either of the two unused top bits.
        if (look == kNoLook || (look & 7) > 5 || (look & 0xc0)) return "a hero frame of no known look";
        const float x = (given & kXGiven) ? r.f32() : p.nextX();
        const float y = (given & kYGiven) ? r.f32() : p.nextY();
        if (((given & kXGiven) && bitsOf(x) == bitsOf(p.nextX())) ||
            ((given & kYGiven) && bitsOf(y) == bitsOf(p.nextY())))
            return "a hero frame that repeats its prediction";
        // Tested for predicted positions too: two finite floats can add up to infinity.
        if (!std::isfinite(x) || !std::isfinite(y)) return "a hero frame at no position";
        f.x = x;
        f.y = y;
        f.state = look & 7;
        f.visible = (look & 8) != 0;
        f.skill0 = (look & 16) != 0;
        f.skill1 = (look & 32) != 0;
        p.take(x, y, look);
    }
    return "";
}

// The body of run `number` (from 1), checked whole; "" when it is sound.
std::string decodeBody(const char* p, std::size_t n, int number, std::uint16_t format, Run& run) {
    const std::string which = "run " + std::to_string(number) + ": ";
    Reader r(p, n);
    run.record.money = r.i32();
    for (auto& v : run.record.props) v = r.i32();
    for (auto& v : run.record.ranking) v = r.i32();
    const std::uint8_t teach = r.u8();
    const std::uint8_t first = r.u8();
    const std::uint8_t entry = r.u8();
    // Six teach flags fill 0x3f at most. A body too short for these fields has read zeros, which
    // pass here and fail on ok at the seed count below.
    if (teach > 0x3f || first > 1 || entry > 1) return which + "a flag that is neither on nor off";
    run.enteredInFrame = entry == 1;
    for (std::size_t i = 0; i < run.record.teach.size(); ++i) run.record.teach[i] = (teach >> i) & 1;
    run.record.isFirst = first == 1;
    run.distance = r.i32();
    run.coins = r.i32();
    run.frames = r.u32();
    if (run.distance < 0 || run.coins < 0) return which + "a negative result";
    const std::uint32_t seeds = r.u32();
    // Dividing what is left avoids a product that could overflow, and keeps a false count from
    // causing a huge allocation: 20 bytes left allow 2 seeds.
    if (!r.ok || seeds > r.left() / 8) return which + "more seeds than the run holds";
    run.seeds.resize(seeds);
    for (auto& s : run.seeds) s = r.i64();
    const std::uint32_t inputs = r.u32();
    if (!r.ok || inputs > r.left() / kInputSize) return which + "more inputs than the run holds";
    run.inputs.resize(inputs);
    std::uint32_t last = 0;
    for (Input& in : run.inputs) {
        in.frame = r.u32();
        const std::uint8_t kind = r.u8();
        in.phase = r.u8();
        in.id = r.i32();
        in.x = r.f32();
        in.y = r.f32();
        if (kind > 3) return which + "an input of no known kind";
        in.kind = static_cast<Input::Kind>(kind);
        // Touches have four phases, keys two, and background and foreground inputs must carry 0,
        // as Session::lifecycle leaves it.
        const bool phaseOk = in.kind == Input::Kind::Touch ? in.phase <= 3
                             : in.kind == Input::Kind::Key ? in.phase <= 1
                                                           : in.phase == 0;
        if (!phaseOk) return which + "an input of no known phase";
        if (!std::isfinite(in.x) || !std::isfinite(in.y)) return which + "a touch at no position";
        // Several inputs may share a frame, and one may fall on the failing frame itself. Playback
        // walks the list once by frame number, so an input out of order would never be reached.
        if (in.frame < last || in.frame > run.frames)
            return which + "an input out of frame order or after the run's end";
        last = in.frame;
    }
    if (format >= 2) {
        run.courseDraws.assign(run.seeds.size(), false);
        for (std::size_t i = 0; i < run.seeds.size(); i += 8) {
            const std::uint8_t bits = r.u8();
            // Bits past the last seed must be zero: with ten seeds, bits 2 to 7 of the second
            // byte. Otherwise the file would not write back as the same bytes.
            for (std::size_t b = 0; b < 8; ++b) {
                if (i + b < run.seeds.size())
                    run.courseDraws[i + b] = (bits >> b) & 1;
                else if ((bits >> b) & 1)
                    return which + "a draw's kind past its seeds";
            }
        }
        if (!r.ok) return which + "cut short";
        if (std::string why = decodeTrack(r, run); !why.empty()) return which + why;
    }
    if (!r.ok) return which + "cut short";
    // A body must be used up exactly, so a size larger than its contents is refused even when the
    // checksum fits.
    if (r.left() != 0) return which + (format >= 2 ? "bytes after its track" : "bytes after its inputs");
    return "";
}

}  // namespace

std::uint32_t crc32(const char* data, std::size_t size) {
    // Built on the first call and kept for the later ones.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            // 0 - (c & 1) is all ones when the low bit is set and zero otherwise, so the
            // polynomial is mixed in without a branch.
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = 0; i < size; ++i)
        crc = (crc >> 8) ^ table[(crc ^ static_cast<unsigned char>(data[i])) & 0xffu];
    // The final inversion undoes the starting value for empty input, whose checksum is 0.
    return ~crc;
}

// 14 bytes: magic 4, layout 2, simulation 4, run count 4.
std::string encodeHeader(std::uint32_t simulation, std::size_t runs, std::uint16_t format) {
    Writer w;
    w.bytes(kMagic, 4);
    w.u16(format);
    w.u32(simulation);
    w.u32(static_cast<std::uint32_t>(runs));
    return w.out;
}

// The size in front counts the body only, not itself or the checksum, so a run takes its body plus
// 8 bytes.
std::string encodeRun(const Run& run, std::uint16_t format) {
    const std::string body = encodeBody(run, format);
    Writer w;
    w.out.reserve(body.size() + 8);
    w.u32(static_cast<std::uint32_t>(body.size()));
    w.bytes(body.data(), body.size());
    w.u32(crc32(body.data(), body.size()));
    return w.out;
}

// The file's one layout goes to each run, since decode reads a single format for all of them.
std::string encode(const File& file) {
    std::string out = encodeHeader(file.simulation, file.runs.size(), file.format);
    for (const Run& run : file.runs) out += encodeRun(run, file.format);
    return out;
}

std::optional<File> decode(const std::string& bytes, std::string& error) {
    Reader r(bytes.data(), bytes.size());
    const char* magic = r.take(4);
    if (!magic || std::memcmp(magic, kMagic, 4) != 0) {
        error = "not a replay file";
        return std::nullopt;
    }
    File file;
    file.format = r.u16();
    const std::uint16_t format = file.format;
    file.simulation = r.u32();
    const std::uint32_t runs = r.u32();
    // Tested before the versions, so that a short header is reported as cut short and not as
    // another version's.
    if (!r.ok) {
        error = "the replay is cut short";
        return std::nullopt;
    }
    if (format < kOldestFormatVersion || format > kFormatVersion || file.simulation != kSimulationVersion) {
        error = "this replay is from another version";
        return std::nullopt;
    }
    // A run takes at least 4 + 67 + 4 = 75 bytes, so 150 bytes left allow a count of 2 at most.
    if (runs > r.left() / (4 + kEmptyBody + 4)) {
        error = "the replay is cut short";
        return std::nullopt;
    }
    // A count of zero is accepted and gives a file with no runs, so callers test for that before
    // taking the first.
    for (std::uint32_t i = 0; i < runs; ++i) {
        const std::uint32_t size = r.u32();
        const char* body = r.ok && size <= r.left() ? r.take(size) : nullptr;
        const std::uint32_t crc = body ? r.u32() : 0;
        if (!body || !r.ok) {
            error = "the replay is cut short";
            return std::nullopt;
        }
        // The checksum comes before the body is parsed, so an error from decodeBody means the
        // bytes are as they were summed but break a rule of the format.
        if (crc32(body, size) != crc) {
            error = "the replay is damaged (checksum)";
            return std::nullopt;
        }
        Run run;
        if (std::string why = decodeBody(body, size, int(i) + 1, format, run); !why.empty()) {
            error = "the replay is damaged (" + why + ")";
            return std::nullopt;
        }
        file.runs.push_back(std::move(run));
    }
    if (r.left() != 0) {
        error = "the replay has bytes after its last run";
        return std::nullopt;
    }
    return file;
}

}  // namespace replay
