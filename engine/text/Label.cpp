/*
 * Adds the label's current string to the description the node writes.
 */
#include "engine/text/Label.h"

namespace eng {

void Label::describe(nlohmann::ordered_json& out) const {
    Node::describe(out);
    out["text"] = getString();
}

}  // namespace eng
