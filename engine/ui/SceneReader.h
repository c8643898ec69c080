// Reads scene files (docs/formats/scene-file.md): a tree of plain nodes carrying components.
//
// As with layouts, readSceneFile checks the whole file into a SceneDef and buildScene makes the
// nodes (registering armature exports, loading layouts, images and fonts). Every failure is one
// diagnostic line naming the file and the JSON path (or the file of the broken asset), and null.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Node.h"

namespace eng::ui {

struct ComponentDef {
    enum class Type { Armature, Layout, Sprite, TextBMFont };
    Type type = Type::Sprite;
    std::string path;  // JSON path, for messages
    std::string name;  // getComponent name
    // Armature: the export files (all empty: already registered), the armature, a movement to play.
    std::string image, plist, exportJson;
    std::string armature;
    std::optional<int> movement;
    // Layout: the layout file. Sprite: image. TextBMFont: font and text.
    std::string file;
    std::string font, text;
};

struct SceneNodeDef {
    std::string path;
    int tag = Node::kInvalidTag;
    std::string name;
    Vec2 position;
    Vec2 scale{1, 1};
    float rotation = 0;
    int z = 0;
    bool visible = true;
    std::vector<ComponentDef> components;
    std::vector<SceneNodeDef> children;
};

struct SceneDef {
    std::string file;
    SceneNodeDef root;
};

constexpr int kMaxSceneDepth = 32;
constexpr int kMaxSceneNodes = 4096;

std::optional<SceneDef> readSceneFile(const std::string& path);
// The same from text said to come from `path` (messages name it).
std::optional<SceneDef> parseSceneFile(std::string_view text, const std::string& path);
Node* buildScene(const SceneDef& scene);
// The root node of the scene file at `path` (autoreleased), or null with one diagnostic line.
Node* loadSceneFile(const std::string& path);

}  // namespace eng::ui
