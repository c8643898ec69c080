/*
 * Renders a whole string into one texture with SDL_ttf and draws it as a single rectangle.
 * initWithFont() turns the font name into a file through resolveFont(), opens it through the
 * process-wide FontLibrary and calls render(), which replaces the texture and sets the content
 * size. The library caches both name lookups and opened fonts, so labels with the same file and
 * point size share one TTF_Font. Labels only borrow that font: it stays open until the library is
 * destroyed.
 */
#include "engine/text/LabelTTF.h"

#include <SDL.h>
#include <SDL_ttf.h>
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/files/FileSystem.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {

bool endsWith(const std::string& s, const char* suffix) {
    std::string tail(suffix);
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The font libraries, started on first use (labels may be made before any window exists) and shut
// down with the process, together with the fonts opened so far (by file and point size).
class FontLibrary {
public:
    static FontLibrary& get() {
        static FontLibrary library;
        return library;
    }
    ~FontLibrary() {
        // Fonts are closed while SDL_ttf is still running, so this must come before TTF_Quit().
        // The started flags limit the shutdown to what this object started itself.
        for (auto& [key, font] : fonts_) TTF_CloseFont(font);
        if (ttfStarted_) TTF_Quit();
#ifndef __EMSCRIPTEN__
        if (fcStarted_) FcFini();
#endif
    }

#ifdef __EMSCRIPTEN__
    // A browser has no font configuration: the web build ships the file each font name the game
    // uses resolves to on the build machine, as the asset "fonts/system/NAME.ttf".
    std::string match(const std::string& name) {
        if (auto it = resolved_.find(name); it != resolved_.end()) return it->second;
        std::optional<std::filesystem::path> asset;
        if (name.find('/') == std::string::npos)
            asset = FileSystem::get().resolve("fonts/system/" + name + ".ttf");
        return resolved_[name] = asset ? asset->string() : std::string();
    }
#else
    std::string match(const std::string& name) {
        if (auto it = resolved_.find(name); it != resolved_.end()) return it->second;
        std::string file;
        if (!fcStarted_) fcStarted_ = FcInit();
        FcPattern* pattern =
            fcStarted_ ? FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str())) : nullptr;
        if (pattern) {
            // fontconfig expects both substitutions before FcFontMatch(): they apply the
            // configured rules and fill in unset properties. The match is the closest font, so a
            // name that is not installed usually yields a substitute, not a failure.
            FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
                FcChar8* path = nullptr;
                // The path belongs to the matched pattern, so it is copied into file before that
                // pattern is destroyed.
                if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
                    file = reinterpret_cast<const char*>(path);
                FcPatternDestroy(match);
            }
            FcPatternDestroy(pattern);
        }
        // Failed lookups are remembered too, as an empty string, so an unknown name is searched
        // for once.
        resolved_[name] = file;
        return file;
    }
#endif

    TTF_Font* open(const std::string& file, int size, std::string& error) {
        if (!TTF_WasInit()) {
            if (TTF_Init() != 0) {
                error = std::string("cannot start SDL_ttf: ") + TTF_GetError();
                return nullptr;
            }
            ttfStarted_ = true;
        }
        auto key = std::make_pair(file, size);
        if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
        TTF_Font* font = TTF_OpenFont(file.c_str(), size);
        if (!font) {
            error = "cannot open font file " + file + ": " + TTF_GetError();
            return nullptr;
        }
        fonts_[key] = font;
        return font;
    }

private:
    std::unordered_map<std::string, std::string> resolved_;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    bool ttfStarted_ = false;
#ifndef __EMSCRIPTEN__
    bool fcStarted_ = false;
#endif
};

}  // namespace

std::string LabelTTF::resolveFont(const std::string& fontName) {
    // A name that ends like a font file is tried as an asset first; if that finds nothing, the
    // name goes on to match() like any other.
    if (endsWith(fontName, ".ttf") || endsWith(fontName, ".otf") || endsWith(fontName, ".ttc")) {
        if (auto asset = FileSystem::get().resolve(fontName)) return asset->string();
    }
    return fontName.empty() ? std::string() : FontLibrary::get().match(fontName);
}

LabelTTF::LabelTTF() {
    setAnchorPoint({0.5f, 0.5f});
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize) {
    auto* l = new LabelTTF();
    return finishCreate(l, l->initWithFont(text, fontName, fontSize));
}

bool LabelTTF::initWithFont(const std::string& text, const std::string& fontName, float fontSize) {
    if (!init()) return false;
    // Written as a negated comparison so that NaN, for which fontSize > 0 is false, is refused as
    // well.
    if (!(fontSize > 0) || fontSize > 1000) {
        log::problem(fontName, "font size " + std::to_string(fontSize) + " is out of range");
        return false;
    }
    std::string file = resolveFont(fontName);
    if (file.empty()) {
        log::problem(fontName, "no installed font matches this name");
        return false;
    }
    std::string error;
    // The font is opened at a whole point size: 12.5 becomes 13, and 0.3, which rounds to 0, is
    // raised to 1.
    font_ = FontLibrary::get().open(file, std::max(1, int(std::lround(fontSize))), error);
    if (!font_) {
        log::problem(fontName, error);
        return false;
    }
    fontName_ = fontName;
    fontFile_ = file;
    fontSize_ = fontSize;
    text_ = text;
    render();
    return true;
}

void LabelTTF::setString(const std::string& text) {
    // Unchanged text is rendered again if the last attempt left no texture, except for empty text,
    // which never has one.
    if (text == text_ && (texture_ || text.empty())) return;
    text_ = text;
    render();
}

void LabelTTF::render() {
    ++layouts_;
    texture_ = nullptr;
    if (!font_) return;
    if (text_.empty()) {
        // Empty text has no texture but keeps the font's height, so the label does not collapse
        // vertically.
        setContentSize(Size(0, float(TTF_FontHeight(font_))));
        return;
    }
    // The text is rendered white; the label's colour is passed only at draw time, so changing it
    // needs no new render.
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surface = text_.find('\n') == std::string::npos
                               ? TTF_RenderUTF8_Blended(font_, text_.c_str(), white)
                               : TTF_RenderUTF8_Blended_Wrapped(font_, text_.c_str(), white, 0);
    texture_ = Texture::createWithSurface(surface, "ttf:" + fontName_ + "@" + std::to_string(int(fontSize_)));
    if (texture_) {
        setContentSize(texture_->size());
    } else {
        int w = 0, h = 0;
        TTF_SizeUTF8(font_, text_.c_str(), &w, &h);
        setContentSize(Size(float(w), float(h)));
    }
}

void LabelTTF::draw(Renderer& renderer, const DrawState& state) {
    if (!texture_ || state.opacity <= 0) return;
    const Size s = getContentSize();
    const Vec2 local[4] = {{0, 0}, {s.width, 0}, {s.width, s.height}, {0, s.height}};
    const Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    Vec2 corners[4];
    for (int k = 0; k < 4; ++k) corners[k] = state.world.apply(local[k]);
    const Color4B color{state.color.r, state.color.g, state.color.b,
                        static_cast<std::uint8_t>(std::clamp(state.opacity, 0.0f, 1.0f) * 255.0f + 0.5f)};
    renderer.drawQuad(texture_.get(), corners, uv, color);
}

void LabelTTF::describe(nlohmann::ordered_json& out) const {
    // The base call comes first because ordered_json keeps insertion order, which puts the font
    // fields after the text.
    Label::describe(out);
    out["font"] = fontName_;
    out["fontSize"] = fontSize_;
}

}  // namespace eng
