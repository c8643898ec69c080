// Images by asset path, loaded once and shared. While the ImageDecoder runs, a PNG file is read
// and its header checked at once, and decoded on a worker thread (a damaged file is then reported
// when its decode fails, see adoptDecoded); otherwise, and for every other kind of image
// (SDL_image), the file is decoded as it is loaded.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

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
    // Takes in the images the workers have finished decoding, reporting those that did not decode
    // (one line each, naming the file). Waits for nothing; the director calls it every frame.
    void adoptDecoded();

private:
    std::unordered_map<std::string, RefPtr<Texture>> textures_;
    std::vector<RefPtr<Texture>> decoding_;  // loaded while the decoder ran, not adopted yet
};

}  // namespace eng
