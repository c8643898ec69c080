/*
 * Keeps armature data in two maps filled together: armature name to shared data, and export path
 * to atlas name. Registration checks the whole export against the names already taken and the
 * sprite-frame cache, and stores its armatures once those checks have passed. Lookups by name hand
 * out the shared data, or null for an unknown name.
 */
#include "engine/armature/ArmatureDataManager.h"

#include "engine/base/Log.h"
#include "engine/formats/armature/ArmatureReader.h"
#include "engine/formats/plist/SpriteFrameAtlas.h"
#include "engine/render/SpriteFrame.h"

namespace eng {

ArmatureDataManager& ArmatureDataManager::get() {
    static ArmatureDataManager instance;
    return instance;
}

bool ArmatureDataManager::addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                                              const std::string& exportJsonPath) {
    if (isRegistered(exportJsonPath)) return true;
    // Frames go in first, since addArmatureExport looks each display up in the sprite-frame cache.
    if (!loadSpriteFrames(plistPath, imagePath)) return false;  // the atlas reader has said why
    return addArmatureExport(exportJsonPath, plistPath);
}

bool ArmatureDataManager::addArmatureExport(const std::string& exportJsonPath, const std::string& atlasName) {
    if (isRegistered(exportJsonPath)) return true;
    auto exported = ArmatureReader::readFile(exportJsonPath);
    if (!exported) return false;

    const SpriteFrameCache& frames = SpriteFrameCache::get();
    // A separate pass before storing, so a bad third armature does not leave the first two
    // registered.
    for (const ArmatureData& arm : exported->armatures) {
        auto taken = armatures_.find(arm.name());
        if (taken != armatures_.end()) {
            log::problem(exportJsonPath, "armature \"" + arm.name() + "\" is already registered by " +
                                             taken->second.exportPath);
            return false;
        }
        for (const BoneData& bone : arm.bones())
            for (const std::string& frame : bone.displays())
                if (!frames.contains(frame)) {
                    log::problem(exportJsonPath, "armature \"" + arm.name() + "\" bone \"" + bone.name() +
                                                     "\": display \"" + frame + "\" is not in " + atlasName);
                    return false;
                }
    }
    for (ArmatureData& arm : exported->armatures) {
        // Copied first, because the next line moves arm away and still needs the name as its key.
        std::string name = arm.name();
        armatures_[name] = Entry{std::make_shared<const ArmatureData>(std::move(arm)), exportJsonPath};
    }
    exports_[exportJsonPath] = atlasName;
    return true;
}

std::shared_ptr<const ArmatureData> ArmatureDataManager::findArmatureData(const std::string& name) const {
    auto it = armatures_.find(name);
    return it == armatures_.end() ? nullptr : it->second.data;
}

const ArmatureData* ArmatureDataManager::getArmatureData(const std::string& name) const {
    // The temporary shared pointer ends here, so the raw pointer is good only while the map or
    // another holder keeps the data; clear() may end it.
    return findArmatureData(name).get();
}

void ArmatureDataManager::clear() {
    armatures_.clear();
    exports_.clear();
}

}  // namespace eng
