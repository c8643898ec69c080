#include "engine/render/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/base/Log.h"
#include "engine/files/FileSystem.h"

namespace eng {

TextureCache& TextureCache::get() {
    static TextureCache cache;
    return cache;
}

Texture* TextureCache::load(const std::string& path) {
    if (Texture* found = find(path)) return found;
    std::string error;
    auto bytes = FileSystem::get().readBytes(path, &error);
    if (!bytes) {
        log::problem(path, error);
        return nullptr;
    }
    if (bytes->empty()) {
        log::problem(path, "empty image file");
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    SDL_Surface* surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!surface) {
        log::problem(path, std::string("cannot decode image: ") + IMG_GetError());
        return nullptr;
    }
    Texture* texture = Texture::createWithSurface(surface, path);
    if (!texture) {
        log::problem(path, "cannot convert image to RGBA");
        return nullptr;
    }
    textures_[path] = texture;
    return texture;
}

void TextureCache::add(const std::string& name, Texture* texture) {
    if (texture) textures_[name] = texture;
}

Texture* TextureCache::find(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::releaseGpu() {
    for (auto& [name, texture] : textures_) texture->releaseGpu();
}

void TextureCache::clear() {
    textures_.clear();
}

}  // namespace eng
