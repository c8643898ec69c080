/*
 * Turns a parsed layout definition into a tree of widgets. loadLayout reads the definition,
 * buildLayout starts the builder at the root, and make() creates one widget, applies the common
 * properties and calls itself for the children. Problems are logged with the layout file and JSON
 * path, or by the class that failed to load its resource. A null from a child travels up through
 * its parents, so the caller gets the whole tree or null.
 */
#include "engine/ui/LayoutReader.h"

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

using Type = WidgetDef::Type;

struct Builder {
    // A reference, so the LayoutDef has to outlive the builder; buildLayout uses the builder only
    // within one expression.
    const std::string& file;

    // The false result is there for fileExists, which returns it directly; image() ignores it and
    // returns its null frame.
    bool missing(const WidgetDef& d, const char* key, const std::string& what) const {
        log::problem(file, JsonCheck::join(d.path, key) + ": " + what);
        return false;
    }

    SpriteFrame* image(const WidgetDef& d, const char* key, const std::string& name) const {
        SpriteFrame* f = findImage(name);
        // Reports only when there is neither a frame nor a file, so a file that fails to decode
        // does not get a second message.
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

    // Creates the widget for d and, recursively, its children. design matters only to a root
    // panel, and is passed down unchanged.
    Widget* make(const WidgetDef& d, bool isRoot, const Size& design) const {
        Widget* w = nullptr;
        switch (d.type) {
            case Type::Panel: {
                Layout* l = Layout::create();
                // The root panel takes the design size even when it has an image. Another panel
                // takes its image's size, or starts at zero size without one, until width or
                // height below changes it.
                Size size = isRoot ? design : Size();
                if (!d.image.empty()) {
                    SpriteFrame* f = image(d, "image", d.image);
                    if (!f) return nullptr;
                    // Prefers the frame's original size and falls back to its rectangle when the
                    // original width is not positive.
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
                // Each lookup runs only if the one before it succeeded, so one missing image gives
                // one report. With normal missing, p and x become null too; with only pressed
                // missing, p is null and disabled is not looked up. An empty name reuses the
                // normal frame.
                SpriteFrame* p = n && !d.pressed.empty() ? image(d, "pressed", d.pressed) : n;
                SpriteFrame* x = n && p && !d.disabled.empty() ? image(d, "disabled", d.disabled) : n;
                if (!n || !p || !x) return nullptr;
                Button* b = Button::create(n, p, x);
                if (!b) return nullptr;
                if (d.title) {
                    // The length test demands a name before the extension: "a.fnt" is a bitmap
                    // font, but ".fnt" alone goes to LabelTTF. A system font name is not checked
                    // as a file, because LabelTTF resolves it and reports a failure itself.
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
        // Comes after the type-specific setup, so an explicit size replaces the natural one. A
        // missing dimension keeps its own value: a widget of 80x30 with only width 120 becomes
        // 120x30.
        if (d.width || d.height) {
            const Size own = w->getContentSize();
            w->setContentSize(Size(d.width.value_or(own.width), d.height.value_or(own.height)));
        }
        w->setScale(d.scale.x, d.scale.y);
        w->setRotation(d.rotation);
        w->setVisible(d.visible);
        // The cast does not clamp, so d.opacity must already lie in 0..255.
        w->setOpacity(static_cast<std::uint8_t>(d.opacity));
        w->setColor(d.color);
        w->setLocalZOrder(d.z);
        // Applied only when the layout gives a value, so a type's default stays otherwise; a
        // Button, for one, has already enabled touches in its init.
        if (d.touchEnabled) w->setTouchEnabled(*d.touchEnabled);

        // Keeps a reference to w while its children are built, and drops it on either return.
        RefPtr<Widget> hold(w);
        for (const WidgetDef& child : d.children) {
            // Passing false keeps a nested panel from taking the design size.
            Widget* c = make(child, false, design);
            if (!c) return nullptr;
            w->addChild(c, child.z);
        }
        return w;
    }
};

}  // namespace

Widget* buildLayout(const LayoutDef& layout) {
    return Builder{layout.file}.make(layout.root, true, layout.design);
}

// Null means that either the definition could not be read or a widget in it could not be built.
Widget* loadLayout(const std::string& path) {
    std::optional<LayoutDef> def = readLayout(path);
    return def ? buildLayout(*def) : nullptr;
}

}  // namespace eng::ui
