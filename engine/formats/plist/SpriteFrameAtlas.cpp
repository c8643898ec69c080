/*
 * Loads a frame list and its image and registers the frames under their names and aliases. The
 * steps depend on one another: the parsed list may name the image, the loaded texture gives the
 * bounds for checking, and registration starts only once all frames have passed.
 */
#include "engine/formats/plist/SpriteFrameAtlas.h"

#include <optional>

#include "engine/base/Log.h"
#include "engine/files/FileSystem.h"
#include "engine/formats/plist/FrameList.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"

namespace eng {

namespace {

std::string quote(std::string_view s) {
    return "'" + std::string(s) + "'";
}

}  // namespace

bool loadSpriteFrames(const std::string& plistPath, const std::string& imagePath) {
    std::string error;
    std::optional<std::string> text = FileSystem::get().readText(plistPath, &error);
    if (!text) {
        log::problem(plistPath, error);
        return false;
    }
    std::optional<FrameList> list = parseFrameList(*text, error);
    if (!list) {
        log::problem(plistPath, error);
        return false;
    }
    std::string image = imagePath;
    // A path given by the caller wins over the metadata.
    if (image.empty()) {
        if (list->textureFile.empty()) {
            log::problem(plistPath, "no image given and no metadata 'textureFileName'");
            return false;
        }
        // Joined with no separator in between, so this counts on dirOf keeping the trailing one.
        image = FileSystem::dirOf(plistPath) + list->textureFile;
    }
    Texture* texture = TextureCache::get().load(image);
    if (!texture) return false;  // TextureCache said why

    // Check every frame against the image before registering any.
    for (const FrameDef& def : list->frames) {
        // The list gives the size before the turn, so a rotated frame of 30 by 10 covers 10 across
        // and 30 down in the image.
        float w = def.rotated ? def.rect.size.height : def.rect.size.width;
        float h = def.rotated ? def.rect.size.width : def.rect.size.height;
        // Touching the edge is allowed: x 90 plus width 10 fits an image 100 wide.
        if (def.rect.origin.x + w > float(texture->width()) ||
            def.rect.origin.y + h > float(texture->height())) {
            log::problem(plistPath, "frame " + quote(def.name) + ": " + quote(def.rectText) +
                                        (def.rotated ? " (rotated)" : "") + " lies outside the " +
                                        std::to_string(texture->width()) + "x" +
                                        std::to_string(texture->height()) + " image " + quote(image));
            return false;
        }
    }
    for (const FrameDef& def : list->frames) {
        // SpriteFrame wants the cell as it lies in the image: a rotated cell is turned, so its
        // width and height trade places.
        Rect cell = def.rect;
        if (def.rotated) cell.size = Size(def.rect.size.height, def.rect.size.width);
        SpriteFrame* frame = SpriteFrame::create(texture, cell, def.rotated, def.offset, def.original);
        SpriteFrameCache::get().add(def.name, frame);
        // Aliases share the one SpriteFrame object rather than getting copies.
        for (const std::string& alias : def.aliases) SpriteFrameCache::get().add(alias, frame);
    }
    return true;
}

}  // namespace eng
