// The base of the components a scene file attaches: each shows one node (an armature, a layout's
// root widget, a sprite, a label), which becomes a child of the carrying node while the component
// is attached, at (0, 0) with z-order 0.
#pragma once

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

namespace eng {

class RenderComponent : public Component {
public:
    Node* getNode() const { return node_.get(); }
    void onAdd() override;
    void onRemove() override;

protected:
    RenderComponent(std::string name, Node* node) : Component(std::move(name)), node_(node) {}

private:
    RefPtr<Node> node_;
};

}  // namespace eng
