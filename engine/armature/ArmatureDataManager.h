// The cache of skeletal-animation exports: each is registered with its atlas image and frame
// list, and its armatures are then found by name (Armature::create uses it).
//
// Registering reads the atlas into the sprite-frame cache and the export with ArmatureReader, and
// checks that every display frame the export names is in the atlas. Registering an export a
// second time does nothing. Armature data stays alive while an armature node uses it, even
// across clear().
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/formats/armature/ArmatureData.h"

namespace eng {

class ArmatureDataManager {
public:
    static ArmatureDataManager& get();

    // False (with one diagnostic line) when the atlas or the export cannot be used, or an
    // armature name is already taken by another export; nothing is registered then.
    bool addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                             const std::string& exportJsonPath);

    // Registers an export whose atlas frames are already in the sprite-frame cache (the second half
    // of addArmatureFileInfo; scene files use it for exports they name directly).
    bool addArmatureExport(const std::string& exportJsonPath, const std::string& atlasName = "the atlas");

    const ArmatureData* getArmatureData(const std::string& name) const;
    std::shared_ptr<const ArmatureData> findArmatureData(const std::string& name) const;
    bool isRegistered(const std::string& exportJsonPath) const { return exports_.count(exportJsonPath) > 0; }
    // Forgets every export (tests; the sprite frames stay in their cache).
    void clear();

private:
    ArmatureDataManager() = default;

    struct Entry {
        std::shared_ptr<const ArmatureData> data;
        std::string exportPath;
    };
    std::unordered_map<std::string, Entry> armatures_;      // by armature name
    std::unordered_map<std::string, std::string> exports_;  // export path -> atlas
};

}  // namespace eng
