/*
 * Adds the shown node to the owner unless it has a parent, and removes it only from that owner.
 */
#include "engine/ui/RenderComponent.h"

namespace eng {

void RenderComponent::onAdd() {
    if (node_ && getOwner() && !node_->getParent()) getOwner()->addChild(node_.get(), 0);
}

void RenderComponent::onRemove() {
    if (node_ && getOwner() && node_->getParent() == getOwner()) node_->removeFromParent();
}

}  // namespace eng
