// Images by asset path, loaded once (PNG through SDL_image) and shared.
#pragma once

#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"
#include "engine/render/Texture.h"

namespace eng {

class TextureCache {
public:
    static TextureCache& get();
    // The texture for an asset path, or null with one diagnostic line naming the file.
    Texture* load(const std::string& path);
    // Registers a texture made elsewhere under a name.
    void add(const std::string& name, Texture* texture);
    Texture* find(const std::string& name) const;
    void releaseGpu();
    void clear();

private:
    std::unordered_map<std::string, RefPtr<Texture>> textures_;
};

}  // namespace eng
