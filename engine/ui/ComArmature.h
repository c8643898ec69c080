// A component that shows a skeletal animation (an Armature node).
#pragma once

#include "engine/armature/Armature.h"
#include "engine/ui/RenderComponent.h"

namespace eng {

class ComArmature : public RenderComponent {
public:
    static constexpr const char* kDefaultName = "Armature";
    // Null when `armature` is null.
    static ComArmature* create(Armature* armature, const std::string& name = kDefaultName);
    Armature* getArmature() const { return static_cast<Armature*>(getNode()); }

private:
    ComArmature(const std::string& name, Armature* a) : RenderComponent(name, a) {}
};

}  // namespace eng
