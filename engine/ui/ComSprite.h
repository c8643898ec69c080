// A component that shows one sprite.
#pragma once

#include "engine/scene/Sprite.h"
#include "engine/ui/RenderComponent.h"

namespace eng {

class ComSprite : public RenderComponent {
public:
    static constexpr const char* kDefaultName = "Sprite";
    // Null when `sprite` is null.
    static ComSprite* create(Sprite* sprite, const std::string& name = kDefaultName);
    Sprite* getSprite() const { return static_cast<Sprite*>(getNode()); }

private:
    ComSprite(const std::string& name, Sprite* s) : RenderComponent(name, s) {}
};

}  // namespace eng
