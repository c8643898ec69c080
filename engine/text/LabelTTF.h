// A label in a system font picked by name ("Arial"), which fontconfig resolves to an installed file
// (Liberation Sans on Debian; the web build ships that file as the asset fonts/system/NAME.ttf); SDL_ttf renders the text into a texture of white glyphs that the
// node colour tints. The text is rendered again whenever it changes. Works without a renderer:
// the glyphs are rendered on the CPU.
#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/render/Texture.h"
#include "engine/text/Label.h"

typedef struct _TTF_Font TTF_Font;

namespace eng {

class LabelTTF : public Label {
public:
    // Null (with a diagnostic naming the font) when no font matches or the size is not positive.
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize);
    bool initWithFont(const std::string& text, const std::string& fontName, float fontSize);

    // The font file a name resolves to ("" when none). A name ending in .ttf/.otf that is an asset
    // path is used as it is.
    static std::string resolveFont(const std::string& fontName);

    void setString(const std::string& text) override;
    const std::string& getString() const override { return text_; }
    const std::string& getFontName() const { return fontName_; }
    const std::string& getFontFile() const { return fontFile_; }
    float getFontSize() const { return fontSize_; }
    Texture* getTexture() const { return texture_.get(); }

    void draw(Renderer& renderer, const DrawState& state) override;
    const char* kind() const override { return "LabelTTF"; }
    void describe(nlohmann::ordered_json& out) const override;  // adds "font"

protected:
    LabelTTF();

private:
    void render();

    TTF_Font* font_ = nullptr;  // shared, owned by the font cache
    RefPtr<Texture> texture_;
    std::string text_, fontName_, fontFile_;
    float fontSize_ = 0;
};

}  // namespace eng
