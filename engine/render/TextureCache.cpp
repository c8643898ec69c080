/*
 * Loads each image path once and shares the texture through a map of references. A load that can
 * use the decoder puts its texture both in the map and in a waiting list, and adoptDecoded later
 * takes finished ones off that list; other loads are decoded before they return. A load that fails
 * stores nothing, so asking again reads the file again.
 */
#include "engine/render/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/base/Log.h"
#include "engine/files/FileSystem.h"
#include "engine/render/ImageDecoder.h"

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
    auto& decoder = ImageDecoder::get();
    if (decoder.running() && bytes->size() >= 8 && bytes->front() == 0x89) {
        // A PNG file: its header now, its pixels on a worker.
        int width = 0, height = 0;
        if (!readPngHeader(bytes->data(), bytes->size(), &width, &height, &error)) {
            log::problem(path, "cannot decode image: " + error);
            return nullptr;
        }
        // The file's bytes move into the job here, so nothing below this point in the branch may
        // read them.
        Texture* texture = Texture::createDecoding(path, width, height, decoder.submit(std::move(*bytes)));
        if (!texture) return nullptr;
        textures_[path] = texture;
        decoding_.emplace_back(texture);
        return texture;
    }
    // The stream reads straight from bytes without copying, so bytes must live until the image is
    // loaded. The 1 makes IMG_Load_RW close the stream, even on failure.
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

// CPU pixels stay, so the textures can be uploaded again when next drawn.
void TextureCache::releaseGpu() {
    for (auto& [name, texture] : textures_) texture->releaseGpu();
}

void TextureCache::clear() {
    decoding_.clear();
    textures_.clear();
}

void TextureCache::adoptDecoded() {
    if (decoding_.empty()) return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < decoding_.size(); ++i) {
        Texture* texture = decoding_[i].get();
        // An image that something else has already forced to decode is no longer decoding, and
        // leaves the list too.
        if (texture->decoding() && !texture->decodeFinished()) {
            // Waiting entries slide down over finished ones in order. With A waiting, B done and C
            // waiting, C moves to slot 1, kept ends at 2 and the resize drops the rest.
            if (kept != i) decoding_[kept] = std::move(decoding_[i]);
            ++kept;
            continue;
        }
        texture->hasPixels();  // adopts the pixels, or reports the file
    }
    decoding_.resize(kept);
}

}  // namespace eng
