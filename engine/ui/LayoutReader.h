// Reads UI layout files (docs/formats/ui-layout.md) into widget trees.
//
// Reading and building are apart: readLayout checks the whole file into a LayoutDef (no images are
// touched), buildLayout makes the widgets from it (loading images and fonts). loadLayout does both.
// Every failure is one diagnostic line naming the file and the JSON path, and a null/empty result.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

struct WidgetDef {
    enum class Type { Panel, ImageView, Button, TextBMFont, TextAtlas, Text, LoadingBar };

    Type type = Type::Panel;
    std::string path;  // JSON path, for messages ("root.children[2]")

    int tag = Node::kInvalidTag;
    std::string name;
    Vec2 position;
    std::optional<Vec2> anchor;          // default: by type
    std::optional<float> width, height;  // default: by type
    Vec2 scale{1, 1};
    float rotation = 0;
    bool visible = true;
    int opacity = 255;
    Color3B color;
    int z = 0;
    std::optional<bool> touchEnabled;  // default: buttons only

    // Panel: image or colour. ImageView, LoadingBar, TextAtlas: image. Button: image = normal.
    std::string image;
    std::optional<Color4B> backgroundColor;
    std::string pressed, disabled;
    std::optional<std::string> title;
    std::string titleFont = "Arial";
    float titleSize = 24;
    Color3B titleColor;
    // Labels.
    std::string font;  // TextBMFont: .fnt path; Text: system font name
    std::string text;
    float fontSize = 24;
    int cellWidth = 0, cellHeight = 0;
    int startChar = '0';
    // LoadingBar.
    float percent = 100;
    bool fromRight = false;

    std::vector<WidgetDef> children;
};

struct LayoutDef {
    std::string file;
    Size design;
    WidgetDef root;
};

constexpr int kMaxWidgetDepth = 32;
constexpr int kMaxWidgets = 4096;

std::optional<LayoutDef> readLayout(const std::string& path);
// The same from text said to come from `path` (messages name it).
std::optional<LayoutDef> parseLayout(std::string_view text, const std::string& path);
// Null (reported) when an image or font cannot be loaded.
Widget* buildLayout(const LayoutDef& layout);
// The root widget of the layout file at `path` (autoreleased), or null with one diagnostic line.
Widget* loadLayout(const std::string& path);

}  // namespace eng::ui
