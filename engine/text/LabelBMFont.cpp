/*
 * Reads BMFont text files into shared font data and lays out UTF-8 strings with it. BMFont::load()
 * looks in a path-keyed cache and otherwise hands the file's text to parse(), which checks it line
 * by line, then loads the page images and checks that the glyphs fit them. LabelBMFont holds the
 * resulting font by shared pointer; layout() walks the string once to build quads and the content
 * size, and draw() submits those quads with the page texture each one names. Since parse() has
 * verified page numbers and rectangles, layout() and draw() index pages without checking.
 */
#include "engine/text/LabelBMFont.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/files/FileSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

namespace eng {

namespace {

constexpr int kMaxPages = 64;

std::unordered_map<std::string, std::shared_ptr<const BMFont>>& fontCache() {
    // The cache shares ownership with the labels, so clearing it leaves a font alive for as long
    // as a label still holds it.
    static std::unordered_map<std::string, std::shared_ptr<const BMFont>> cache;
    return cache;
}

// One line of a .fnt file: a tag and its key=value fields (values may be "quoted").
struct FntLine {
    // Tag, keys and values are views into the text given to parse(), so an FntLine must not
    // outlive that string.
    std::string_view tag;
    std::vector<std::pair<std::string_view, std::string_view>> fields;
};

// Splits a line; on a malformed field returns the reason.
std::optional<std::string> splitLine(std::string_view line, FntLine& out) {
    std::size_t i = 0;
    auto skipSpace = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    };
    skipSpace();
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    out.tag = line.substr(start, i - start);
    // Each pass consumes one key=value field. Spaces around '=' are not accepted: in 'x = 5' the
    // key ends at the space, no '=' follows directly, and the line is refused.
    for (skipSpace(); i < line.size(); skipSpace()) {
        start = i;
        while (i < line.size() && line[i] != '=' && line[i] != ' ' && line[i] != '\t') ++i;
        std::string_view key = line.substr(start, i - start);
        if (i >= line.size() || line[i] != '=' || key.empty())
            return "malformed field '" + std::string(line.substr(start, i - start)) + "'";
        ++i;  // '='
        std::string_view value;
        if (i < line.size() && line[i] == '"') {
            // A quoted value runs to the next quote, so it may hold spaces, as in file="my
            // font.png"; there is no escape for a quote inside it.
            std::size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos)
                return "unterminated quoted value of '" + std::string(key) + "'";
            value = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
            value = line.substr(start, i - start);
        }
        out.fields.emplace_back(key, value);
    }
    return std::nullopt;
}

// Reads the integer fields a line must have; the first problem found becomes `error`.
class FieldReader {
public:
    FieldReader(const FntLine& line, std::string& error) : line_(line), error_(error) {}

    bool has(std::string_view key) const { return find(key) != nullptr; }
    std::string_view text(std::string_view key) {
        const std::string_view* v = find(key);
        if (!v) fail("'" + std::string(line_.tag) + "' lacks '" + std::string(key) + "'");
        return v ? *v : std::string_view();
    }
    // A missing field is an error unless a fallback is given; a field that is present must parse
    // even then. After a failure the returned number means nothing, so callers test ok() before
    // acting on the values.
    int number(std::string_view key, std::optional<int> fallback = std::nullopt) {
        const std::string_view* v = find(key);
        if (!v) {
            if (fallback) return *fallback;
            fail("'" + std::string(line_.tag) + "' lacks '" + std::string(key) + "'");
            return 0;
        }
        int n = 0;
        auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
        // from_chars stops at the first character it cannot use, so comparing end with the value's
        // end rejects '12x'. Values beyond the range of int are refused through ec.
        if (ec != std::errc() || end != v->data() + v->size() || v->empty())
            fail("'" + std::string(key) + "' is not a number: '" + std::string(*v) + "'");
        return n;
    }
    bool ok() const { return error_.empty(); }

private:
    const std::string_view* find(std::string_view key) const {
        for (const auto& [k, v] : line_.fields)
            if (k == key) return &v;
        return nullptr;
    }
    void fail(std::string what) {
        if (error_.empty()) error_ = std::move(what);
    }
    const FntLine& line_;
    std::string& error_;
};

// Next code point of UTF-8 text; a malformed byte stands for itself.
std::uint32_t nextCodePoint(const std::string& s, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    // The lead byte tells how many continuation bytes follow. ASCII has none, and a stray
    // continuation byte, being below 0xC0, is treated the same way.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // A sequence cut off by the end of the string is caught here, before byte() could read past
    // it. Advancing by one keeps the caller's loop moving.
    if (extra == 0 || i + std::size_t(extra) >= s.size()) {
        ++i;
        return c;
    }
    // Keeps the payload bits of the lead byte. For C3 A9, extra is 1 and the mask 0x1F, leaving 3;
    // the loop then forms (3 << 6) | 0x29 = 0xE9, which is é.
    std::uint32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char cc = byte(i + k);
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return c;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += std::size_t(extra) + 1;
    return cp;
}

}  // namespace

int BMFont::kerningOf(std::uint32_t first, std::uint32_t second) const {
    // The key is ordered: a pair listed as A then V does not apply to V then A. Widening to 64
    // bits before the shift keeps both ids intact.
    auto it = kerning.find((std::uint64_t(first) << 32) | second);
    return it == kerning.end() ? 0 : it->second;
}

void BMFont::clearCache() {
    fontCache().clear();
}

std::shared_ptr<const BMFont> BMFont::load(const std::string& fntPath) {
    auto& cache = fontCache();
    if (auto it = cache.find(fntPath); it != cache.end()) return it->second;
    std::string error;
    auto text = FileSystem::get().readText(fntPath, &error);
    if (!text) {
        log::problem(fntPath, error);
        return nullptr;
    }
    auto font = parse(fntPath, *text);
    // A failed parse is not stored, so a later call for the same path reads the file again.
    if (font) cache[fntPath] = font;
    return font;
}

std::shared_ptr<const BMFont> BMFont::parse(const std::string& fntPath, const std::string& text) {
    auto font = std::make_shared<BMFont>();
    std::string error;
    int lineNo = 0;
    auto fail = [&](int at, const std::string& what) {
        log::problem(fntPath, at > 0 ? "line " + std::to_string(at) + ": " + what : what);
        return nullptr;
    };

    bool haveCommon = false;
    int pageCount = 0;
    std::vector<std::string> pageFiles;
    std::optional<int> charsDeclared, kerningsDeclared;
    int charsSeen = 0, kerningsSeen = 0;
    std::vector<std::pair<int, std::uint32_t>> glyphLines;  // (line, id) in file order

    std::string_view all(text);
    while (!all.empty()) {
        ++lineNo;
        std::size_t nl = all.find('\n');
        std::string_view line = all.substr(0, nl);
        all = nl == std::string_view::npos ? std::string_view() : all.substr(nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        FntLine parsed;
        // This runs before the tag is looked at, so a malformed field refuses the file even on an
        // info line or one with an unknown tag.
        if (auto bad = splitLine(line, parsed)) return fail(lineNo, *bad);
        if (parsed.tag.empty()) continue;
        FieldReader f(parsed, error);

        if (parsed.tag == "info") {
            continue;
        } else if (parsed.tag == "common") {
            if (haveCommon) return fail(lineNo, "second 'common' line");
            font->lineHeight = f.number("lineHeight");
            font->base = f.number("base");
            pageCount = f.number("pages");
            if (!f.ok()) return fail(lineNo, error);
            if (font->lineHeight <= 0) return fail(lineNo, "lineHeight must be positive");
            if (pageCount < 1 || pageCount > kMaxPages)
                return fail(lineNo, "page count " + std::to_string(pageCount) + " is out of range");
            // Starts with one empty name per page. An entry still empty after the last line means
            // the page was not listed, which is why an empty file name is refused below.
            pageFiles.assign(std::size_t(pageCount), {});
            haveCommon = true;
        } else if (parsed.tag == "page") {
            if (!haveCommon) return fail(lineNo, "'page' before 'common'");
            int id = f.number("id");
            std::string_view file = f.text("file");
            if (!f.ok()) return fail(lineNo, error);
            if (id < 0 || id >= pageCount)
                return fail(lineNo, "page id " + std::to_string(id) + " is not below the page count " +
                                        std::to_string(pageCount));
            if (file.empty()) return fail(lineNo, "page " + std::to_string(id) + " has an empty file name");
            if (!pageFiles[std::size_t(id)].empty())
                return fail(lineNo, "page " + std::to_string(id) + " is listed twice");
            pageFiles[std::size_t(id)] = std::string(file);
        } else if (parsed.tag == "chars") {
            charsDeclared = f.number("count");
            if (!f.ok()) return fail(lineNo, error);
        } else if (parsed.tag == "char") {
            if (!haveCommon) return fail(lineNo, "'char' before 'common'");
            Glyph g;
            int id = f.number("id");
            g.x = f.number("x");
            g.y = f.number("y");
            g.width = f.number("width");
            g.height = f.number("height");
            g.xoffset = f.number("xoffset");
            g.yoffset = f.number("yoffset");
            g.xadvance = f.number("xadvance");
            g.page = f.number("page", 0);
            if (!f.ok()) return fail(lineNo, error);
            if (id < 0) return fail(lineNo, "negative char id " + std::to_string(id));
            if (g.x < 0 || g.y < 0 || g.width < 0 || g.height < 0)
                return fail(lineNo, "char " + std::to_string(id) + " has a negative position or size");
            if (g.page < 0 || g.page >= pageCount)
                return fail(lineNo, "char " + std::to_string(id) + " is on page " + std::to_string(g.page) +
                                        " of " + std::to_string(pageCount));
            // A repeated id replaces the earlier glyph but still adds to charsSeen: the declared
            // count is compared with char lines, not with distinct ids.
            font->glyphs[std::uint32_t(id)] = g;
            glyphLines.emplace_back(lineNo, std::uint32_t(id));
            ++charsSeen;
        } else if (parsed.tag == "kernings") {
            kerningsDeclared = f.number("count");
            if (!f.ok()) return fail(lineNo, error);
        } else if (parsed.tag == "kerning") {
            int first = f.number("first"), second = f.number("second"), amount = f.number("amount");
            if (!f.ok()) return fail(lineNo, error);
            if (first < 0 || second < 0) return fail(lineNo, "negative kerning char id");
            font->kerning[(std::uint64_t(first) << 32) | std::uint32_t(second)] = amount;
            ++kerningsSeen;
        }
        // Other tags are tool extensions; they carry nothing we draw.
    }

    if (!haveCommon) return fail(0, "no 'common' line (not a BMFont text file?)");
    // The counts are optional, but when given they must match exactly, so a file cut off after 90
    // of 95 chars is refused.
    if (charsDeclared && *charsDeclared != charsSeen)
        return fail(0, "declares " + std::to_string(*charsDeclared) + " chars but has " +
                           std::to_string(charsSeen) + " (truncated?)");
    if (kerningsDeclared && *kerningsDeclared != kerningsSeen)
        return fail(0, "declares " + std::to_string(*kerningsDeclared) + " kernings but has " +
                           std::to_string(kerningsSeen) + " (truncated?)");
    if (charsSeen == 0) return fail(0, "has no chars");

    const std::string dir = FileSystem::dirOf(fntPath);
    for (int id = 0; id < pageCount; ++id) {
        const std::string& file = pageFiles[std::size_t(id)];
        if (file.empty()) return fail(0, "page " + std::to_string(id) + " is not listed");
        if (!FileSystem::get().exists(dir + file))
            return fail(0, "page " + std::to_string(id) + " image '" + dir + file + "' not found");
        Texture* page = TextureCache::get().load(dir + file);
        if (!page) return nullptr;  // the cache named the broken image
        font->pages.emplace_back(page);
    }
    // Glyph bounds can only be checked now that the page sizes are known; the saved line number
    // lets the message still point at the char line.
    for (const auto& [at, id] : glyphLines) {
        const Glyph& g = font->glyphs[id];
        const Texture* page = font->pages[std::size_t(g.page)].get();
        // The sum is taken in long long because two large ints could overflow. Once it passes,
        // layout() can add the same values as ints.
        if (static_cast<long long>(g.x) + g.width > page->width() ||
            static_cast<long long>(g.y) + g.height > page->height())
            return fail(at, "char " + std::to_string(id) + " lies outside page " + std::to_string(g.page) +
                                " (" + std::to_string(page->width()) + "x" + std::to_string(page->height()) +
                                ")");
    }
    return font;
}

// ---- LabelBMFont

LabelBMFont::LabelBMFont() {
    setAnchorPoint({0.5f, 0.5f});
}

LabelBMFont* LabelBMFont::create(const std::string& text, const std::string& fntPath) {
    auto* l = new LabelBMFont();
    return finishCreate(l, l->initWithFont(text, fntPath));
}

bool LabelBMFont::initWithFont(const std::string& text, const std::string& fntPath) {
    if (!init()) return false;
    font_ = BMFont::load(fntPath);
    if (!font_) return false;
    fntPath_ = fntPath;
    setString(text);
    return true;
}

void LabelBMFont::setString(const std::string& text) {
    // The count matters for the first call: an empty string equals the initial text_, yet it must
    // be laid out once to get its one-line height.
    if (text == text_ && layouts_ > 0) return;
    text_ = text;
    layout();
}

void LabelBMFont::layout() {
    ++layouts_;
    quads_.clear();
    if (!font_) return;
    const float lineH = float(font_->lineHeight);
    float pen = 0, width = 0, top = 0;  // top: y of the current line's top, 0 for the first, going down
    int lines = 1;
    std::uint32_t prev = 0;
    for (std::size_t i = 0; i < text_.size();) {
        std::uint32_t cp = nextCodePoint(text_, i);
        if (cp == '\n') {
            // The widest line so far decides the content width, and prev is cleared below so that
            // kerning does not reach across the line break.
            width = std::max(width, pen);
            pen = 0;
            top -= lineH;
            ++lines;
            prev = 0;
            continue;
        }
        auto it = font_->glyphs.find(cp);
        // Characters without a glyph take no space, and prev is kept, so kerning applies between
        // the glyphs that end up adjacent.
        if (it == font_->glyphs.end()) continue;
        const BMFont::Glyph& g = it->second;
        if (prev) pen += float(font_->kerningOf(prev, cp));
        if (g.width > 0 && g.height > 0) {
            const Texture* page = font_->pages[std::size_t(g.page)].get();
            const float pw = float(page->width()), ph = float(page->height());
            quads_.push_back({g.page, pen + float(g.xoffset), top - float(g.yoffset) - float(g.height),
                              float(g.width), float(g.height), float(g.x) / pw, float(g.y) / ph,
                              float(g.x + g.width) / pw, float(g.y + g.height) / ph});
        }
        pen += float(g.xadvance);
        prev = cp;
    }
    width = std::max(width, pen);
    const float height = float(lines) * lineH;
    // Positions were measured from the first line's top; adding the full height moves the origin
    // to the bottom. With lineHeight 20 and two lines, a first-line glyph of yoffset 3 and height
    // 10 goes from y -13 to 27, and the same glyph on the second line from -33 to 7.
    for (Quad& q : quads_) q.y += height;
    setContentSize(Size(width, height));
}

void LabelBMFont::draw(Renderer& renderer, const DrawState& state) {
    if (!font_ || state.opacity <= 0) return;
    // Opacity is clamped so that the cast stays within a byte, and the added 0.5 rounds to
    // nearest: 0.5 becomes 128.
    const Color4B color{state.color.r, state.color.g, state.color.b,
                        static_cast<std::uint8_t>(std::clamp(state.opacity, 0.0f, 1.0f) * 255.0f + 0.5f)};
    for (const Quad& q : quads_) {
        const Vec2 local[4] = {{q.x, q.y}, {q.x + q.w, q.y}, {q.x + q.w, q.y + q.h}, {q.x, q.y + q.h}};
        const Vec2 uv[4] = {{q.u0, q.v1}, {q.u1, q.v1}, {q.u1, q.v0}, {q.u0, q.v0}};
        Vec2 corners[4];
        for (int k = 0; k < 4; ++k) corners[k] = state.world.apply(local[k]);
        renderer.drawQuad(font_->pages[std::size_t(q.page)].get(), corners, uv, color);
    }
}

}  // namespace eng
