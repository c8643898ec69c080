/*
 * Creates the armature component, refusing a null armature before anything is allocated.
 */
#include "engine/ui/ComArmature.h"

namespace eng {

ComArmature* ComArmature::create(Armature* armature, const std::string& name) {
    if (!armature) return nullptr;
    auto* c = new ComArmature(name, armature);
    return finishCreate(c, true);
}

}  // namespace eng
