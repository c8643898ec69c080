// Writing text into whatever shows it: a text widget of a layout, or the TextBMFont component of a
// scene-file node. Lets the game write its numbers the same way into layouts and scene files.
#pragma once

#include <string>

#include "engine/scene/Node.h"

namespace eng::ui {

// Sets the text of `node` when it is a TextBMFont, TextAtlas or Text widget, or carries a
// TextBMFont component (ComText); returns false (and changes nothing) otherwise or when null.
bool setNodeText(Node* node, const std::string& text);

}  // namespace eng::ui
