#include "engine/ui/SceneReader.h"

#include <climits>

#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "engine/files/FileSystem.h"
#include "engine/ui/ComArmature.h"
#include "engine/ui/ComLayout.h"
#include "engine/ui/ComSprite.h"
#include "engine/ui/ComText.h"
#include "engine/ui/ImageSource.h"
#include "engine/ui/JsonCheck.h"
#include "engine/ui/LayoutReader.h"

namespace eng::ui {
namespace {

using Json = JsonCheck::Json;
using CType = ComponentDef::Type;

constexpr double kMaxCoord = 100000;
constexpr double kMaxScale = 1000;

bool readComponent(JsonCheck& c, const Json& v, const std::string& path, ComponentDef& d) {
    d.path = path;
    if (!v.is_object()) return c.fail(path, "expected object");
    std::string type;
    if (!c.string(v, path, "type", type, true)) return false;
    if (type == "Armature") {
        d.type = CType::Armature;
        d.name = ComArmature::kDefaultName;
        if (!c.object(v, path,
                      {"type", "name", "armature", "export", "image", "plist", "exportJson", "movement"}))
            return false;
        c.string(v, path, "armature", d.armature, true);
        const bool hasBase = v.contains("export");
        const int files = int(v.contains("image")) + int(v.contains("plist")) + int(v.contains("exportJson"));
        if (hasBase && files > 0) return c.fail(path, "has both export and image/plist/exportJson");
        if (files != 0 && files != 3) return c.fail(path, "needs all three of image, plist and exportJson");
        if (hasBase) {
            std::string base;
            if (!c.string(v, path, "export", base, true)) return false;
            d.image = base + ".png";
            d.plist = base + ".plist";
            d.exportJson = base + ".ExportJson";
        } else {
            c.string(v, path, "image", d.image, files == 3);
            c.string(v, path, "plist", d.plist, files == 3);
            c.string(v, path, "exportJson", d.exportJson, files == 3);
        }
        if (v.contains("movement")) {
            int m = 0;
            if (c.integer(v, path, "movement", m, 0, 10000)) d.movement = m;
        }
    } else if (type == "Layout") {
        d.type = CType::Layout;
        d.name = ComLayout::kDefaultName;
        if (!c.object(v, path, {"type", "name", "file"})) return false;
        c.string(v, path, "file", d.file, true);
    } else if (type == "Sprite") {
        d.type = CType::Sprite;
        d.name = ComSprite::kDefaultName;
        if (!c.object(v, path, {"type", "name", "image"})) return false;
        c.string(v, path, "image", d.file, true);
    } else if (type == "TextBMFont") {
        d.type = CType::TextBMFont;
        d.name = ComText::kDefaultName;
        if (!c.object(v, path, {"type", "name", "font", "text"})) return false;
        c.string(v, path, "font", d.font, true);
        c.string(v, path, "text", d.text);
    } else {
        return c.fail(JsonCheck::join(path, "type"), "unknown component type \"" + type + "\"");
    }
    c.string(v, path, "name", d.name, v.contains("name"), 256);
    return c.ok();
}

struct Reader {
    JsonCheck& check;
    int count = 0;

    bool read(const Json& v, const std::string& path, int depth, SceneNodeDef& d) {
        d.path = path;
        if (depth > kMaxSceneDepth)
            return check.fail(path, "nested deeper than " + std::to_string(kMaxSceneDepth));
        if (++count > kMaxSceneNodes)
            return check.fail(path, "more than " + std::to_string(kMaxSceneNodes) + " nodes");
        if (!check.object(v, path,
                          {"tag", "name", "x", "y", "scaleX", "scaleY", "rotation", "z", "visible",
                           "children", "components"}))
            return false;
        check.integer(v, path, "tag", d.tag, INT_MIN, INT_MAX);
        check.string(v, path, "name", d.name);
        check.number(v, path, "x", d.position.x, -kMaxCoord, kMaxCoord);
        check.number(v, path, "y", d.position.y, -kMaxCoord, kMaxCoord);
        check.number(v, path, "scaleX", d.scale.x, -kMaxScale, kMaxScale);
        check.number(v, path, "scaleY", d.scale.y, -kMaxScale, kMaxScale);
        check.number(v, path, "rotation", d.rotation, -36000, 36000);
        check.integer(v, path, "z", d.z, -100000, 100000);
        check.boolean(v, path, "visible", d.visible);
        const Json* comps = check.array(v, path, "components");
        if (!check.ok()) return false;
        if (comps) {
            if (comps->size() > 16)
                return check.fail(JsonCheck::join(path, "components"), "more than 16 components");
            d.components.resize(comps->size());
            for (std::size_t i = 0; i < comps->size(); ++i) {
                const std::string cp = JsonCheck::index(JsonCheck::join(path, "components"), i);
                if (!readComponent(check, (*comps)[i], cp, d.components[i])) return false;
                for (std::size_t j = 0; j < i; ++j)
                    if (d.components[j].name == d.components[i].name)
                        return check.fail(cp, "second component named \"" + d.components[i].name + "\"");
            }
        }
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

struct Builder {
    const std::string& file;

    bool problem(const ComponentDef& d, const char* key, const std::string& what) const {
        log::problem(file, JsonCheck::join(d.path, key) + ": " + what);
        return false;
    }

    Component* make(const ComponentDef& d) const {
        switch (d.type) {
            case CType::Armature: {
                auto& manager = ArmatureDataManager::get();
                if (!d.exportJson.empty()) {
                    for (const auto* f : {&d.image, &d.plist, &d.exportJson})
                        if (!FileSystem::get().exists(*f)) {
                            problem(d,
                                    f == &d.image   ? "image"
                                    : f == &d.plist ? "plist"
                                                    : "exportJson",
                                    "no file \"" + *f + "\"");
                            return nullptr;
                        }
                    // A broken export is reported by the manager.
                    if (!manager.addArmatureFileInfo(d.image, d.plist, d.exportJson)) return nullptr;
                }
                if (!manager.getArmatureData(d.armature)) {
                    problem(d, "armature", "no registered export holds armature \"" + d.armature + "\"");
                    return nullptr;
                }
                Armature* a = Armature::create(d.armature);
                if (!a) return nullptr;
                if (d.movement) {
                    if (*d.movement >= a->getAnimation()->getMovementCount()) {
                        problem(
                            d, "movement",
                            "armature \"" + d.armature + "\" has no movement " + std::to_string(*d.movement));
                        return nullptr;
                    }
                    a->getAnimation()->playWithIndex(*d.movement);
                }
                return ComArmature::create(a, d.name);
            }
            case CType::Layout: {
                if (!FileSystem::get().exists(d.file)) {
                    problem(d, "file", "no file \"" + d.file + "\"");
                    return nullptr;
                }
                // A broken layout is reported with its own file name.
                return ComLayout::create(loadLayout(d.file), d.name);
            }
            case CType::Sprite: {
                SpriteFrame* f = findImage(d.file);
                if (!f) {
                    if (!imageExists(d.file))
                        problem(d, "image", "no atlas frame or image file \"" + d.file + "\"");
                    return nullptr;
                }
                return ComSprite::create(Sprite::createWithSpriteFrame(f), d.name);
            }
            case CType::TextBMFont:
                if (!FileSystem::get().exists(d.font)) {
                    problem(d, "font", "no file \"" + d.font + "\"");
                    return nullptr;
                }
                return ComText::create(TextBMFont::create(d.text, d.font), d.name);
        }
        return nullptr;
    }

    Node* make(const SceneNodeDef& d) const {
        Node* n = Node::create();
        n->setTag(d.tag);
        n->setName(d.name);
        n->setPosition(d.position);
        n->setScale(d.scale.x, d.scale.y);
        n->setRotation(d.rotation);
        n->setVisible(d.visible);
        n->setLocalZOrder(d.z);
        for (const ComponentDef& c : d.components) {
            Component* com = make(c);
            if (!com) return nullptr;
            n->addComponent(com);
        }
        for (const SceneNodeDef& child : d.children) {
            Node* c = make(child);
            if (!c) return nullptr;
            n->addChild(c, child.z);
        }
        return n;
    }
};

}  // namespace

std::optional<SceneDef> readSceneFile(const std::string& path) {
    JsonCheck check(path);
    std::optional<Json> doc = check.load();
    if (!doc) return std::nullopt;
    int version = 0;
    if (!check.object(*doc, "", {"version", "root"}) ||
        !check.integer(*doc, "", "version", version, 1, 1, true))
        return std::nullopt;
    if (!doc->contains("root")) {
        check.fail("root", "missing");
        return std::nullopt;
    }
    SceneDef out;
    out.file = path;
    Reader reader{check};
    if (!reader.read((*doc)["root"], "root", 1, out.root)) return std::nullopt;
    return out;
}

Node* buildScene(const SceneDef& scene) {
    return Builder{scene.file}.make(scene.root);
}

Node* loadSceneFile(const std::string& path) {
    std::optional<SceneDef> def = readSceneFile(path);
    return def ? buildScene(*def) : nullptr;
}

}  // namespace eng::ui
