/*
 * Parses scene JSON into a SceneDef without loading any asset. readSceneFile gets the text and
 * parseSceneFile checks the version and the root; Reader::read then fills one node, passes its
 * components to readComponent and recurses into its children. One JsonCheck carries the failure
 * state throughout, so single field reads drop their result and a later ok() stops the parse.
 */
#include "engine/ui/SceneReader.h"

#include <climits>

#include "engine/ui/JsonCheck.h"

namespace eng::ui {
namespace {

using Json = JsonCheck::Json;
using CType = ComponentDef::Type;

// The same values as in LayoutReader.cpp, but separate constants: a change there does not carry
// over.
constexpr double kMaxCoord = 100000;
constexpr double kMaxScale = 1000;

// Each branch sets the type and a default name, then checks the keys that type allows, then reads
// them. The name is read last, for all types, so that a given one replaces the default.
bool readComponent(JsonCheck& c, const Json& v, const std::string& path, ComponentDef& d) {
    d.path = path;
    if (!v.is_object()) return c.fail(path, "expected object");
    std::string type;
    if (!c.string(v, path, "type", type, true)) return false;
    if (type == "Armature") {
        d.type = CType::Armature;
        d.name = "Armature";
        if (!c.object(v, path,
                      {"type", "name", "armature", "export", "image", "plist", "exportJson", "movement"}))
            return false;
        c.string(v, path, "armature", d.armature, true);
        const bool hasBase = v.contains("export");
        const int files = int(v.contains("image")) + int(v.contains("plist")) + int(v.contains("exportJson"));
        // The files are given as one base name, as all three keys, or not at all, which means the
        // armature is registered already. "image" and "plist" alone make files 2 and are refused.
        if (hasBase && files > 0) return c.fail(path, "has both export and image/plist/exportJson");
        if (files != 0 && files != 3) return c.fail(path, "needs all three of image, plist and exportJson");
        if (hasBase) {
            std::string base;
            if (!c.string(v, path, "export", base, true)) return false;
            // "export": "hero" gives hero.png, hero.plist and hero.ExportJson; the capitals matter
            // on case-sensitive file systems.
            d.image = base + ".png";
            d.plist = base + ".plist";
            d.exportJson = base + ".ExportJson";
        } else {
            // `files` can only be 0 or 3 here, so the three keys are all required or all absent.
            c.string(v, path, "image", d.image, files == 3);
            c.string(v, path, "plist", d.plist, files == 3);
            c.string(v, path, "exportJson", d.exportJson, files == 3);
        }
        if (v.contains("movement")) {
            int m = 0;
            // Stays empty without the key, and then no movement is played. Whether the armature
            // has this index is checked when building.
            if (c.integer(v, path, "movement", m, 0, 10000)) d.movement = m;
        }
    } else if (type == "Layout") {
        d.type = CType::Layout;
        d.name = "Layout";
        if (!c.object(v, path, {"type", "name", "file"})) return false;
        c.string(v, path, "file", d.file, true);
    } else if (type == "Sprite") {
        d.type = CType::Sprite;
        d.name = "Sprite";
        if (!c.object(v, path, {"type", "name", "image"})) return false;
        // The key is "image" but the value goes into `file`, which the Layout branch also uses;
        // the type tells the builder how to read it.
        c.string(v, path, "image", d.file, true);
    } else if (type == "TextBMFont") {
        d.type = CType::TextBMFont;
        d.name = "TextBMFont";
        if (!c.object(v, path, {"type", "name", "font", "text"})) return false;
        c.string(v, path, "font", d.font, true);
        c.string(v, path, "text", d.text);
    } else {
        return c.fail(JsonCheck::join(path, "type"), "unknown component type \"" + type + "\"");
    }
    c.string(v, path, "name", d.name, v.contains("name"), 256);
    return c.ok();
}

// `count` covers the whole scene, so use one Reader per parse.
struct Reader {
    JsonCheck& check;
    int count = 0;

    bool read(const Json& v, const std::string& path, int depth, SceneNodeDef& d) {
        d.path = path;
        // The root has depth 1: level 32 passes, level 33 fails.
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
        // A null `comps` can mean an absent key or a failed read; ok() tells them apart, and only
        // the absent key goes on.
        if (!check.ok()) return false;
        if (comps) {
            // Also keeps the pairwise name check below small: 16 components need at most 120
            // comparisons.
            if (comps->size() > 16)
                return check.fail(JsonCheck::join(path, "components"), "more than 16 components");
            d.components.resize(comps->size());
            for (std::size_t i = 0; i < comps->size(); ++i) {
                const std::string cp = JsonCheck::index(JsonCheck::join(path, "components"), i);
                if (!readComponent(check, (*comps)[i], cp, d.components[i])) return false;
                // Names must be unique within a node, and default names count: two Sprite
                // components without a "name" are both called "Sprite" and clash.
                for (std::size_t j = 0; j < i; ++j)
                    if (d.components[j].name == d.components[i].name)
                        return check.fail(cp, "second component named \"" + d.components[i].name + "\"");
            }
        }
        return check.children(v, path, d.children, [&](const Json& child, const std::string& at, auto& def) {
            return read(child, at, depth + 1, def);
        });
    }
};

}  // namespace

std::optional<SceneDef> readSceneFile(const std::string& path) {
    std::optional<std::string> text = JsonCheck(path).readText();
    if (!text) return std::nullopt;
    return parseSceneFile(*text, path);
}

std::optional<SceneDef> parseSceneFile(std::string_view text, const std::string& path) {
    JsonCheck check(path);
    std::optional<Json> doc = check.parse(text);
    if (!doc) return std::nullopt;
    int version = 0;
    // Both bounds are 1, so any version other than 1 is refused before the tree is read.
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

}  // namespace eng::ui
