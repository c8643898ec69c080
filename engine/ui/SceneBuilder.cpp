/*
 * Makes live nodes from a checked SceneDef. loadSceneFile reads the def and buildScene hands its
 * root to a Builder, whose two make overloads work together: the one for nodes recurses through
 * the tree, the one for components loads what each component shows. The first component that
 * cannot be made ends the whole build, its null passing up through every level, so a partial scene
 * is never returned.
 */
#include "engine/ui/SceneReader.h"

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

using CType = ComponentDef::Type;

// Keeps only a reference to the file name, so it must not outlive the SceneDef.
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
                // Without file names the armature has to be registered already, and only the
                // lookup below applies.
                if (!d.exportJson.empty()) {
                    // Pointers to the def's own fields, so that comparing addresses tells which
                    // key to name in the message.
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
                // Needed even after a successful load, since an export can be sound and still not
                // hold this armature.
                if (!manager.getArmatureData(d.armature)) {
                    problem(d, "armature", "no registered export holds armature \"" + d.armature + "\"");
                    return nullptr;
                }
                Armature* a = Armature::create(d.armature);
                if (!a) return nullptr;
                if (d.movement) {
                    // The reader could only check a fixed range; the real count is known here.
                    // With 3 movements, 0 to 2 pass and 3 is reported.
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
                    // Only an image that does not exist is reported here; one that exists but gave
                    // no frame gets no "not found" message.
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

    // Node::create hands out autoreleased nodes, so the early returns below can drop a half-built
    // node without deleting it.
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
            // Components go on before the children, so the nodes they show join this node ahead of
            // the children from the file.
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

Node* buildScene(const SceneDef& scene) {
    return Builder{scene.file}.make(scene.root);
}

Node* loadSceneFile(const std::string& path) {
    std::optional<SceneDef> def = readSceneFile(path);
    return def ? buildScene(*def) : nullptr;
}

}  // namespace eng::ui
