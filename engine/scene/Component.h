// Something a node carries besides its children: a physics body, an armature, a loaded layout.
// The node owns its components and tells them when it enters or leaves the running scene.
#pragma once

#include <string>

#include "engine/base/Ref.h"

namespace eng {

class Node;

class Component : public Ref {
public:
    const std::string& getName() const { return name_; }
    // Non-owning: the node that carries this component, or null once detached.
    Node* getOwner() const { return owner_; }

    virtual void onAdd() {}
    virtual void onRemove() {}
    virtual void onEnter() {}
    virtual void onExit() {}

protected:
    explicit Component(std::string name) : name_(std::move(name)) {}

private:
    friend class Node;
    std::string name_;
    Node* owner_ = nullptr;
};

}  // namespace eng
