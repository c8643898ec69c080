#include "engine/ui/LayoutReader.h"

#include <climits>

#include "engine/base/Log.h"
#include "engine/files/FileSystem.h"
#include "engine/text/LabelBMFont.h"
#include "engine/text/LabelTTF.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageSource.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/JsonCheck.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TextBMFont.h"

namespace eng::ui {
namespace {

using Json = JsonCheck::Json;
using Type = WidgetDef::Type;

constexpr double kMaxCoord = 100000;
constexpr double kMaxSize = 16384;
constexpr double kMaxScale = 1000;

const std::pair<const char*, Type> kTypes[] = {
    {"Panel", Type::Panel},           {"ImageView", Type::ImageView}, {"Button", Type::Button},
    {"TextBMFont", Type::TextBMFont}, {"TextAtlas", Type::TextAtlas}, {"Text", Type::Text},
    {"LoadingBar", Type::LoadingBar},
};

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

bool optionalNumber(JsonCheck& c, const Json& v, const std::string& path, const char* key,
                    std::optional<float>& out, double lo, double hi) {
    if (!v.contains(key)) return c.ok();
    float f = 0;
    if (!c.number(v, path, key, f, lo, hi)) return false;
    out = f;
    return true;
}

bool readCommon(JsonCheck& c, const Json& v, WidgetDef& d) {
    const std::string& p = d.path;
    c.integer(v, p, "tag", d.tag, INT_MIN, INT_MAX);
    c.string(v, p, "name", d.name);
    c.number(v, p, "x", d.position.x, -kMaxCoord, kMaxCoord);
    c.number(v, p, "y", d.position.y, -kMaxCoord, kMaxCoord);
    std::optional<float> ax, ay;
    optionalNumber(c, v, p, "anchorX", ax, -100, 100);
    optionalNumber(c, v, p, "anchorY", ay, -100, 100);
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
    if (v.contains("touchEnabled")) {
        bool t = false;
        if (c.boolean(v, p, "touchEnabled", t)) d.touchEnabled = t;
    }
    return c.ok();
}

bool readSpecific(JsonCheck& c, const Json& v, WidgetDef& d) {
    const std::string& p = d.path;
    switch (d.type) {
        case Type::Panel:
            c.string(v, p, "image", d.image);
            if (v.contains("backgroundColor")) {
                Color4B bg;
                if (c.color4(v, p, "backgroundColor", bg)) d.backgroundColor = bg;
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
            if (c.string(v, p, "startChar", start, true) && start.size() != 1)
                return c.fail(JsonCheck::join(p, "startChar"), "expected one character");
            if (!start.empty()) d.startChar = static_cast<unsigned char>(start[0]);
            c.string(v, p, "text", d.text);
            break;
        }
        case Type::Text:
            d.font = "Arial";
            c.string(v, p, "font", d.font);
            c.number(v, p, "size", d.fontSize, 1, 512);
            c.string(v, p, "text", d.text);
            break;
        case Type::LoadingBar: {
            c.string(v, p, "image", d.image, true);
            c.number(v, p, "percent", d.percent, 0, 100);
            std::string dir = "left";
            if (c.string(v, p, "direction", dir) && dir != "left" && dir != "right")
                return c.fail(JsonCheck::join(p, "direction"), "expected \"left\" or \"right\"");
            d.fromRight = dir == "right";
            break;
        }
    }
    return c.ok();
}

struct Reader {
    JsonCheck& check;
    int count = 0;

    bool read(const Json& v, const std::string& path, int depth, WidgetDef& d) {
        d.path = path;
        if (depth > kMaxWidgetDepth)
            return check.fail(path, "nested deeper than " + std::to_string(kMaxWidgetDepth));
        if (++count > kMaxWidgets)
            return check.fail(path, "more than " + std::to_string(kMaxWidgets) + " widgets");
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
        if (!checkKeys(check, v, path, d.type) || !readCommon(check, v, d) || !readSpecific(check, v, d))
            return false;
        const Json* kids = check.array(v, path, "children");
        if (!check.ok()) return false;
        if (kids) {
            d.children.resize(kids->size());
            for (std::size_t i = 0; i < kids->size(); ++i)
                if (!read((*kids)[i], JsonCheck::index(JsonCheck::join(path, "children"), i), depth + 1,
                          d.children[i]))
                    return false;
        }
        return true;
    }
};

// ---- building

struct Builder {
    const std::string& file;

    bool missing(const WidgetDef& d, const char* key, const std::string& what) const {
        log::problem(file, JsonCheck::join(d.path, key) + ": " + what);
        return false;
    }

    SpriteFrame* image(const WidgetDef& d, const char* key, const std::string& name) const {
        SpriteFrame* f = findImage(name);
        if (!f && !imageExists(name)) missing(d, key, "no atlas frame or image file \"" + name + "\"");
        // A file that exists but does not decode was reported by the texture cache.
        return f;
    }

    // Files handed to the label classes: a missing one is reported here (with the JSON path); a
    // broken one by the label itself.
    bool fileExists(const WidgetDef& d, const char* key, const std::string& path) const {
        if (FileSystem::get().exists(path)) return true;
        return missing(d, key, "no file \"" + path + "\"");
    }

    Widget* make(const WidgetDef& d, bool isRoot, const Size& design) const {
        Widget* w = nullptr;
        switch (d.type) {
            case Type::Panel: {
                Layout* l = Layout::create();
                Size size = isRoot ? design : Size();
                if (!d.image.empty()) {
                    SpriteFrame* f = image(d, "image", d.image);
                    if (!f) return nullptr;
                    if (!isRoot) size = f->originalSize().width > 0 ? f->originalSize() : f->rect().size;
                    l->setBackGroundImage(f);
                }
                if (d.backgroundColor) l->setBackGroundColor(*d.backgroundColor);
                l->setContentSize(size);
                w = l;
                break;
            }
            case Type::ImageView: {
                SpriteFrame* f = image(d, "image", d.image);
                if (!f) return nullptr;
                w = ImageView::createWithFrame(f);
                break;
            }
            case Type::Button: {
                SpriteFrame* n = image(d, "normal", d.image);
                SpriteFrame* p = n && !d.pressed.empty() ? image(d, "pressed", d.pressed) : n;
                SpriteFrame* x = n && p && !d.disabled.empty() ? image(d, "disabled", d.disabled) : n;
                if (!n || !p || !x) return nullptr;
                Button* b = Button::create(n, p, x);
                if (!b) return nullptr;
                if (d.title) {
                    const bool bitmap = d.titleFont.size() > 4 && d.titleFont.ends_with(".fnt");
                    if (bitmap && !fileExists(d, "titleFont", d.titleFont)) return nullptr;
                    Label* t =
                        bitmap ? static_cast<Label*>(LabelBMFont::create(*d.title, d.titleFont))
                               : static_cast<Label*>(LabelTTF::create(*d.title, d.titleFont, d.titleSize));
                    if (!t) return nullptr;
                    t->setColor(d.titleColor);
                    b->setTitleNode(t);
                }
                w = b;
                break;
            }
            case Type::TextBMFont:
                if (!fileExists(d, "font", d.font)) return nullptr;
                w = TextBMFont::create(d.text, d.font);
                break;
            case Type::TextAtlas:
                if (!fileExists(d, "image", d.image)) return nullptr;
                w = TextAtlas::create(d.text, d.image, d.cellWidth, d.cellHeight, d.startChar);
                break;
            case Type::Text:
                w = Text::create(d.text, d.font, d.fontSize);
                break;
            case Type::LoadingBar: {
                SpriteFrame* f = image(d, "image", d.image);
                if (!f) return nullptr;
                auto* bar = LoadingBar::create(f, d.percent);
                if (bar)
                    bar->setDirection(d.fromRight ? LoadingBar::Direction::Right
                                                  : LoadingBar::Direction::Left);
                if (bar) bar->setPercent(d.percent);
                w = bar;
                break;
            }
        }
        if (!w) return nullptr;  // the label or image class reported why

        w->setTag(d.tag);
        w->setName(d.name);
        w->setPosition(d.position);
        if (d.anchor) w->setAnchorPoint(*d.anchor);
        if (d.width || d.height) {
            const Size own = w->getContentSize();
            w->setContentSize(Size(d.width.value_or(own.width), d.height.value_or(own.height)));
        }
        w->setScale(d.scale.x, d.scale.y);
        w->setRotation(d.rotation);
        w->setVisible(d.visible);
        w->setOpacity(static_cast<std::uint8_t>(d.opacity));
        w->setColor(d.color);
        w->setLocalZOrder(d.z);
        if (d.touchEnabled) w->setTouchEnabled(*d.touchEnabled);

        RefPtr<Widget> hold(w);
        for (const WidgetDef& child : d.children) {
            Widget* c = make(child, false, design);
            if (!c) return nullptr;
            w->addChild(c, child.z);
        }
        return w;
    }
};

}  // namespace

std::optional<LayoutDef> readLayout(const std::string& path) {
    JsonCheck check(path);
    std::optional<Json> doc = check.load();
    if (!doc) return std::nullopt;
    LayoutDef out;
    out.file = path;
    int version = 0;
    if (!check.object(*doc, "", {"version", "designWidth", "designHeight", "root"})) return std::nullopt;
    if (!check.integer(*doc, "", "version", version, 1, 1, true)) return std::nullopt;
    check.number(*doc, "", "designWidth", out.design.width, 1, kMaxSize, true);
    check.number(*doc, "", "designHeight", out.design.height, 1, kMaxSize, true);
    if (!check.ok()) return std::nullopt;
    if (!doc->contains("root")) {
        check.fail("root", "missing");
        return std::nullopt;
    }
    Reader reader{check};
    if (!reader.read((*doc)["root"], "root", 1, out.root)) return std::nullopt;
    return out;
}

Widget* buildLayout(const LayoutDef& layout) {
    return Builder{layout.file}.make(layout.root, true, layout.design);
}

Widget* loadLayout(const std::string& path) {
    std::optional<LayoutDef> def = readLayout(path);
    return def ? buildLayout(*def) : nullptr;
}

}  // namespace eng::ui
