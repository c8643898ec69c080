/*
 * Turns layout JSON into a tree of WidgetDef values without loading images or fonts. readLayout
 * gets the text and passes it to parseLayout, which checks the top-level fields and starts a
 * Reader at "root". For each widget the Reader finds the type, then runs checkKeys, readCommon and
 * readTypeFields, then recurses into the children. One JsonCheck serves the whole parse and keeps
 * the failure state, so many reads drop their own result and a later ok() settles them. A def
 * comes back only if everything passed.
 */
#include "engine/ui/LayoutReader.h"

#include <climits>

#include "engine/ui/JsonCheck.h"

namespace eng::ui {
namespace {

using Json = JsonCheck::Json;
using Type = WidgetDef::Type;

// Positions may run from -kMaxCoord to kMaxCoord; widget sizes start at 0, the design size at 1.
constexpr double kMaxCoord = 100000;
constexpr double kMaxSize = 16384;
constexpr double kMaxScale = 1000;

// Maps the "type" string to the enum. A new type needs an entry here and a case in both checkKeys
// and readTypeFields; without the former, checkKeys falls through to false and the widget is
// rejected.
const std::pair<const char*, Type> kTypes[] = {
    {"Panel", Type::Panel},           {"ImageView", Type::ImageView}, {"Button", Type::Button},
    {"TextBMFont", Type::TextBMFont}, {"TextAtlas", Type::TextAtlas}, {"Text", Type::Text},
    {"LoadingBar", Type::LoadingBar},
};

// A macro, so that the shared keys can be spliced into each braced list below. A key added to
// readCommon belongs here as well.
#define BC_COMMON_KEYS                                                                            \
    "type", "tag", "name", "x", "y", "anchorX", "anchorY", "width", "height", "scaleX", "scaleY", \
        "rotation", "visible", "opacity", "color", "z", "touchEnabled", "children"

bool checkKeys(JsonCheck& c, const Json& v, const std::string& path, Type type) {
    switch (type) {
        case Type::Panel:
            return c.object(v, path, {BC_COMMON_KEYS, "image", "backgroundColor"});
        case Type::ImageView:
            return c.object(v, path, {BC_COMMON_KEYS, "image"});
        case Type::Button:
            return c.object(v, path,
                            {BC_COMMON_KEYS, "normal", "pressed", "disabled", "title", "titleFont",
                             "titleSize", "titleColor"});
        case Type::TextBMFont:
            return c.object(v, path, {BC_COMMON_KEYS, "font", "text"});
        case Type::TextAtlas:
            return c.object(v, path,
                            {BC_COMMON_KEYS, "image", "cellWidth", "cellHeight", "startChar", "text"});
        case Type::Text:
            return c.object(v, path, {BC_COMMON_KEYS, "font", "size", "text"});
        case Type::LoadingBar:
            return c.object(v, path, {BC_COMMON_KEYS, "image", "percent", "direction"});
    }
    return false;
}

#undef BC_COMMON_KEYS

// Leaves `out` empty when the key is absent, so that "not given" stays distinct from a given 0.
// The result is then the checker's overall state, so an earlier failure still shows.
bool optionalNumber(JsonCheck& c, const Json& v, const std::string& path, const char* key,
                    std::optional<float>& out, double lo, double hi) {
    if (!v.contains(key)) return c.ok();
    float f = 0;
    if (!c.number(v, path, key, f, lo, hi)) return false;
    out = f;
    return true;
}

// Needs d.path and d.type set beforehand: the path goes into messages, the type picks the anchor
// fallback.
bool readCommon(JsonCheck& c, const Json& v, WidgetDef& d) {
    const std::string& p = d.path;
    c.integer(v, p, "tag", d.tag, INT_MIN, INT_MAX);
    c.string(v, p, "name", d.name);
    c.number(v, p, "x", d.position.x, -kMaxCoord, kMaxCoord);
    c.number(v, p, "y", d.position.y, -kMaxCoord, kMaxCoord);
    std::optional<float> ax, ay;
    optionalNumber(c, v, p, "anchorX", ax, -100, 100);
    optionalNumber(c, v, p, "anchorY", ay, -100, 100);
    // One axis may be given alone; the other takes the fallback. A Button with only "anchorX": 1
    // gets (1, 0.5), a Panel (1, 0). With neither key the anchor stays empty and the type's
    // default applies.
    if (ax || ay) {
        const float fallback = d.type == Type::Panel ? 0.0f : 0.5f;
        d.anchor = Vec2(ax.value_or(fallback), ay.value_or(fallback));
    }
    optionalNumber(c, v, p, "width", d.width, 0, kMaxSize);
    optionalNumber(c, v, p, "height", d.height, 0, kMaxSize);
    c.number(v, p, "scaleX", d.scale.x, -kMaxScale, kMaxScale);
    c.number(v, p, "scaleY", d.scale.y, -kMaxScale, kMaxScale);
    c.number(v, p, "rotation", d.rotation, -36000, 36000);
    c.boolean(v, p, "visible", d.visible);
    c.integer(v, p, "opacity", d.opacity, 0, 255);
    c.color3(v, p, "color", d.color);
    c.integer(v, p, "z", d.z, -100000, 100000);
    // Read through a local because the field is optional: an explicit false must differ from an
    // absent key, which means the type's default.
    if (v.contains("touchEnabled")) {
        bool t = false;
        if (c.boolean(v, p, "touchEnabled", t)) d.touchEnabled = t;
    }
    return c.ok();
}

bool readTypeFields(JsonCheck& c, const Json& v, WidgetDef& d) {
    const std::string& p = d.path;
    switch (d.type) {
        case Type::Panel:
            c.string(v, p, "image", d.image);
            if (v.contains("backgroundColor")) {
                Color4B bg;
                if (c.color4(v, p, "backgroundColor", bg)) d.backgroundColor = bg;
                // Tests for the key, not the value, so even an empty "image" conflicts with a
                // colour.
                if (v.contains("image")) return c.fail(p, "has both image and backgroundColor");
            }
            break;
        case Type::ImageView:
            c.string(v, p, "image", d.image, true);
            break;
        case Type::Button:
            c.string(v, p, "normal", d.image, true);
            c.string(v, p, "pressed", d.pressed);
            c.string(v, p, "disabled", d.disabled);
            if (v.contains("title")) {
                std::string t;
                if (c.string(v, p, "title", t)) d.title = t;
            }
            c.string(v, p, "titleFont", d.titleFont);
            c.number(v, p, "titleSize", d.titleSize, 1, 512);
            c.color3(v, p, "titleColor", d.titleColor);
            break;
        case Type::TextBMFont:
            c.string(v, p, "font", d.font, true);
            c.string(v, p, "text", d.text);
            break;
        case Type::TextAtlas: {
            c.string(v, p, "image", d.image, true);
            c.integer(v, p, "cellWidth", d.cellWidth, 1, 4096, true);
            c.integer(v, p, "cellHeight", d.cellHeight, 1, 4096, true);
            std::string start;
            // size() counts bytes, so a character outside ASCII, which takes several bytes in
            // UTF-8, is refused. "0" gives startChar 48.
            if (c.string(v, p, "startChar", start, true) && start.size() != 1)
                return c.fail(JsonCheck::join(p, "startChar"), "expected one character");
            if (!start.empty()) d.startChar = static_cast<unsigned char>(start[0]);
            c.string(v, p, "text", d.text);
            break;
        }
        case Type::Text:
            // The field is shared with TextBMFont and starts empty, so the system font default is
            // set here, before a "font" key can replace it.
            d.font = "Arial";
            c.string(v, p, "font", d.font);
            c.number(v, p, "size", d.fontSize, 1, 512);
            c.string(v, p, "text", d.text);
            break;
        case Type::LoadingBar: {
            c.string(v, p, "image", d.image, true);
            c.number(v, p, "percent", d.percent, 0, 100);
            std::string dir = "left";
            // The match is exact: "Left" is refused, and an absent key keeps "left".
            if (c.string(v, p, "direction", dir) && dir != "left" && dir != "right")
                return c.fail(JsonCheck::join(p, "direction"), "expected \"left\" or \"right\"");
            d.fromRight = dir == "right";
            break;
        }
    }
    return c.ok();
}

// Walks the tree depth first. `count` runs over the whole layout, not per branch, so one Reader
// must serve one parse.
struct Reader {
    JsonCheck& check;
    int count = 0;

    bool read(const Json& v, const std::string& path, int depth, WidgetDef& d) {
        d.path = path;
        // The root has depth 1, so level 32 passes and level 33 fails. Testing before descending
        // bounds the recursion.
        if (depth > kMaxWidgetDepth)
            return check.fail(path, "nested deeper than " + std::to_string(kMaxWidgetDepth));
        if (++count > kMaxWidgets)
            return check.fail(path, "more than " + std::to_string(kMaxWidgets) + " widgets");
        // Checked by hand because checkKeys, which does the full object check, cannot run until
        // the type is known.
        if (!v.is_object()) return check.fail(path, "expected object");
        std::string type;
        if (!check.string(v, path, "type", type, true)) return false;
        bool known = false;
        for (const auto& [name, t] : kTypes)
            if (type == name) {
                d.type = t;
                known = true;
            }
        if (!known) return check.fail(JsonCheck::join(path, "type"), "unknown widget type \"" + type + "\"");
        // The chain stops at the first stage that fails. readCommon and readTypeFields rely on the
        // type stored above.
        if (!checkKeys(check, v, path, d.type) || !readCommon(check, v, d) || !readTypeFields(check, v, d))
            return false;
        return check.children(v, path, d.children, [&](const Json& child, const std::string& at, auto& def) {
            return read(child, at, depth + 1, def);
        });
    }
};

}  // namespace

std::optional<LayoutDef> readLayout(const std::string& path) {
    std::optional<std::string> text = JsonCheck(path).readText();
    if (!text) return std::nullopt;
    return parseLayout(*text, path);
}

std::optional<LayoutDef> parseLayout(std::string_view text, const std::string& path) {
    JsonCheck check(path);
    std::optional<Json> doc = check.parse(text);
    if (!doc) return std::nullopt;
    LayoutDef out;
    out.file = path;
    int version = 0;
    if (!check.object(*doc, "", {"version", "designWidth", "designHeight", "root"})) return std::nullopt;
    // Lower and upper bound are both 1, so version 1 alone is accepted, and a file of another
    // version stops here before its other fields are read.
    if (!check.integer(*doc, "", "version", version, 1, 1, true)) return std::nullopt;
    check.number(*doc, "", "designWidth", out.design.width, 1, kMaxSize, true);
    check.number(*doc, "", "designHeight", out.design.height, 1, kMaxSize, true);
    if (!check.ok()) return std::nullopt;
    // Tested before indexing, so that an absent root is reported as missing and not as a value of
    // the wrong kind.
    if (!doc->contains("root")) {
        check.fail("root", "missing");
        return std::nullopt;
    }
    Reader reader{check};
    if (!reader.read((*doc)["root"], "root", 1, out.root)) return std::nullopt;
    return out;
}

}  // namespace eng::ui
