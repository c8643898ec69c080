// A label drawn with a bitmap font in the AngelCode BMFont text format: a .fnt file that lists
// the pages (images beside it), one line per glyph and optional kerning pairs. Fonts are read once
// per path and shared. The reader is strict: a file with a missing or malformed field, a glyph that
// leaves its page, or a page image that is absent is refused with one diagnostic line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/Texture.h"
#include "engine/text/Label.h"

namespace eng {

// One parsed .fnt file with its page textures.
struct BMFont {
    struct Glyph {
        int x = 0, y = 0, width = 0, height = 0;  // pixels of the page, y down
        int xoffset = 0, yoffset = 0, xadvance = 0;
        int page = 0;
    };
    int lineHeight = 0;
    int base = 0;
    std::vector<RefPtr<Texture>> pages;
    std::unordered_map<std::uint32_t, Glyph> glyphs;
    std::unordered_map<std::uint64_t, int> kerning;  // (first << 32 | second) → amount

    int kerningOf(std::uint32_t first, std::uint32_t second) const;

    // The font of a .fnt asset path, read on first use; null (with a diagnostic) when it is bad.
    static std::shared_ptr<const BMFont> load(const std::string& fntPath);
    // Parses .fnt text; page images are looked up beside `fntPath`. Null with a diagnostic on error.
    static std::shared_ptr<const BMFont> parse(const std::string& fntPath, const std::string& text);
    // Forgets the fonts read so far (tests).
    static void clearCache();
};

class LabelBMFont : public Label {
public:
    static LabelBMFont* create(const std::string& text, const std::string& fntPath);
    bool initWithFont(const std::string& text, const std::string& fntPath);

    void setString(const std::string& text) override;
    const std::string& getString() const override { return text_; }
    const std::string& getFntFile() const { return fntPath_; }

    void draw(Renderer& renderer, const DrawState& state) override;
    const char* kind() const override { return "LabelBMFont"; }

protected:
    LabelBMFont();

private:
    struct Quad {
        int page;
        float x, y, w, h;      // node space, y up
        float u0, v0, u1, v1;  // texture coordinates
    };
    void layout();

    std::shared_ptr<const BMFont> font_;
    std::string fntPath_;
    std::string text_;
    std::vector<Quad> quads_;
};

}  // namespace eng
