/*
 * Writes the string to a LabelWidget directly, or else to the first ComText among the node's
 * components, leaving later ones as they are.
 */
#include "engine/ui/NodeText.h"

#include "engine/ui/ComText.h"
#include "engine/ui/LabelWidget.h"

namespace eng::ui {

bool setNodeText(Node* node, const std::string& text) {
    if (!node) return false;
    if (auto* w = dynamic_cast<LabelWidget*>(node)) {
        w->setString(text);
        return true;
    }
    for (Component* c : node->getComponents())
        if (auto* t = dynamic_cast<ComText*>(c)) {
            t->setString(text);
            return true;
        }
    return false;
}

}  // namespace eng::ui
