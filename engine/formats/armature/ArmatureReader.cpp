/*
 * Turns armature JSON into ArmatureData and holds the lookups made on that data afterwards.
 * Control runs from parse through readExport and readArmature down to readBone, linkBones,
 * readMovement and readKey, each level extending a location string that goes into error messages.
 * The small helpers check one value apiece and throw Bad at the first problem, so the readers need
 * no error returns; parse catches it, logs it and returns nullopt. Within an armature the bones
 * must be read before the movements, because keyframes take their defaults from the bone and
 * tracks refer to bones by index.
 */
#include "engine/formats/armature/ArmatureReader.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "engine/base/JsonText.h"
#include "engine/base/Log.h"
#include "engine/files/FileSystem.h"

namespace eng {

// ---- data lookups

const MovementBoneData* MovementData::getMovementBoneData(const std::string& bone) const {
    // Returns a pointer into tracks_, so it holds only while this MovementData lives and its track
    // list is unchanged.
    for (const auto& t : tracks_)
        if (t.name() == bone) return &t;
    return nullptr;
}

const MovementBoneData* MovementData::trackOfBone(int boneIndex) const {
    // readMovement gives the table one slot per bone, holding -1 for a bone the movement does not
    // animate. The size check also covers a MovementData whose table is still empty.
    if (boneIndex < 0 || boneIndex >= static_cast<int>(trackOfBone_.size())) return nullptr;
    int t = trackOfBone_[boneIndex];
    return t < 0 ? nullptr : &tracks_[t];
}

const MovementData* AnimationData::getMovement(int index) const {
    // This check also takes in the -1 that indexOf returns for an unknown name, so the overload by
    // name needs no test of its own.
    if (index < 0 || index >= getMovementCount()) return nullptr;
    return &movements_[index];
}

const MovementData* AnimationData::getMovement(const std::string& name) const {
    return getMovement(indexOf(name));
}

// Searches names_, which readArmature fills in step with movements_; a position found here is
// valid in both.
int AnimationData::indexOf(const std::string& name) const {
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return static_cast<int>(i);
    return -1;
}

const BoneData* ArmatureData::getBoneData(const std::string& name) const {
    int i = boneIndex(name);
    return i < 0 ? nullptr : &bones_[i];
}

// The index is the bone's place in bones_, which is file order, not its place in the parents-first
// order_.
int ArmatureData::boneIndex(const std::string& name) const {
    auto it = boneIndex_.find(name);
    return it == boneIndex_.end() ? -1 : it->second;
}

// ---- reading

using Json = nlohmann::json;

namespace {

// The first problem found; caught at the top and reported once.
struct Bad {
    std::string what;
};

// An empty `where` gives the bare message, as used for problems at the top of the file. Otherwise
// the two are joined, for example: armature "hero": no bones.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw Bad{where.empty() ? what : where + ": " + what};
}

// A key whose value is null still counts as present, so "x": null fails the type check in number()
// instead of taking the default.
const Json* member(const Json& obj, const char* key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

const Json& required(const Json& obj, const char* key, const std::string& where) {
    const Json* v = member(obj, key);
    if (!v) fail(where, std::string("missing field \"") + key + "\"");
    return *v;
}

std::string text(const Json& v, const char* key, const std::string& where) {
    if (!v.is_string()) fail(where, std::string("\"") + key + "\" must be a string");
    return v.get<std::string>();
}

// Callers pass the enclosing location here, since the item's own name is not known until this
// returns.
std::string name(const Json& obj, const std::string& where) {
    std::string n = text(required(obj, "name", where), "name", where);
    if (n.empty()) fail(where, "empty name");
    return n;
}

bool flag(const Json& v, const char* key, const std::string& where) {
    if (!v.is_boolean()) fail(where, std::string("\"") + key + "\" must be true or false");
    return v.get<bool>();
}

double number(const Json& v, const char* key, const std::string& where) {
    if (!v.is_number()) fail(where, std::string("\"") + key + "\" must be a number");
    double d = v.get<double>();
    // The limit also keeps the later narrowing to float within that type's range.
    if (!std::isfinite(d) || std::fabs(d) > 1e9) fail(where, std::string("\"") + key + "\" is out of range");
    return d;
}

// A whole number in [lo, hi] (written as 3 or 3.0).
int integer(const Json& v, const char* key, int lo, int hi, const std::string& where) {
    if (!v.is_number()) fail(where, std::string("\"") + key + "\" must be a number");
    double d = v.get<double>();
    // Infinity equals its own floor, so the floor test alone would let it through.
    if (!std::isfinite(d) || d != std::floor(d))
        fail(where, std::string("\"") + key + "\" must be a whole number");
    // Compared as doubles before the cast: a value such as 1e20 is refused here, where converting
    // it to int first would be undefined behaviour.
    if (d < lo || d > hi)
        fail(where, std::string("\"") + key + "\" is " + v.dump() + ", outside " + std::to_string(lo) + ".." +
                        std::to_string(hi));
    return static_cast<int>(d);
}

float optNumber(const Json& obj, const char* key, float fallback, const std::string& where) {
    const Json* v = member(obj, key);
    return v ? static_cast<float>(number(*v, key, where)) : fallback;
}

// Only a value that is written gets checked against lo..hi; the fallback is returned as it is, so
// callers must pass one that already fits.
int optInteger(const Json& obj, const char* key, int lo, int hi, int fallback, const std::string& where) {
    const Json* v = member(obj, key);
    return v ? integer(*v, key, lo, hi, where) : fallback;
}

// Hands back the same reference it was given, so a check can wrap a lookup in one expression. The
// result points into the parsed tree and lives as long as that does.
const Json& array(const Json& v, const char* key, const std::string& where) {
    if (!v.is_array()) fail(where, std::string("\"") + key + "\" must be an array");
    return v;
}

const Json& object(const Json& v, const std::string& what, const std::string& where) {
    if (!v.is_object()) fail(where, what + " must be an object");
    return v;
}

std::string inQuotes(const std::string& s) {
    return "\"" + s + "\"";
}

}  // namespace

// Only declared in the header, which therefore needs no JSON include. Being nested, it can use the
// kMax limits unqualified.
struct ArmatureReader::Impl {
    // Reads one bone on its own. The parent is kept by name only, because it may appear later in
    // the file; linkBones turns it into an index once all bones are known.
    static BoneData readBone(const Json& j, const std::string& where) {
        object(j, "a bone", where);
        BoneData b;
        b.name_ = name(j, where);
        const std::string at = where + " bone " + inQuotes(b.name_);
        // An empty string means the same as leaving the field out: linkBones treats the bone as a
        // root.
        if (const Json* p = member(j, "parent")) b.parent_ = text(*p, "parent", at);
        if (const Json* d = member(j, "displays")) {
            array(*d, "displays", at);
            for (const Json& frame : *d) {
                std::string f = text(frame, "displays", at);
                if (f.empty()) fail(at, "empty display name");
                b.displays_.push_back(std::move(f));
            }
        }
        const int count = static_cast<int>(b.displays_.size());
        // -1 selects no display. With three displays the range is -1..2 and the default 0; with
        // none, both range and default shrink to -1.
        b.display_ = optInteger(j, "display", -1, count - 1, count > 0 ? 0 : -1, at);
        b.z_ = optInteger(j, "z", -1000000, 1000000, 0, at);
        b.x_ = optNumber(j, "x", 0, at);
        b.y_ = optNumber(j, "y", 0, at);
        b.rotation_ = optNumber(j, "rotation", 0, at);
        b.scaleX_ = optNumber(j, "scaleX", 1, at);
        b.scaleY_ = optNumber(j, "scaleY", 1, at);
        b.opacity_ = optInteger(j, "opacity", 0, 255, 255, at);
        return b;
    }

    // Fields left out of a key take the bone's own values, not those of the key before. With bone
    // x at 10, a key with x 30 followed by a key without x goes back to 10. The bone must
    // therefore be fully read first.
    static FrameData readKey(const Json& j, const BoneData& bone, int duration, const std::string& at) {
        object(j, "a keyframe", at);
        FrameData f;
        // Both ends are allowed: a duration of 10 accepts frames 0 to 10. This is read before the
        // other fields so that their messages can name the frame.
        f.frameIndex = integer(required(j, "frame", at), "frame", 0, duration, at);
        const std::string where = at + " frame " + std::to_string(f.frameIndex);
        f.x = optNumber(j, "x", bone.x_, where);
        f.y = optNumber(j, "y", bone.y_, where);
        f.rotation = optNumber(j, "rotation", bone.rotation_, where);
        f.scaleX = optNumber(j, "scaleX", bone.scaleX_, where);
        f.scaleY = optNumber(j, "scaleY", bone.scaleY_, where);
        f.opacity = optInteger(j, "opacity", 0, 255, bone.opacity_, where);
        f.displayIndex =
            optInteger(j, "display", -1, static_cast<int>(bone.displays_.size()) - 1, bone.display_, where);
        // Without the field, the default that FrameData sets for tween stands.
        if (const Json* t = member(j, "tween")) f.tween = flag(*t, "tween", where);
        return f;
    }

    static MovementData readMovement(const Json& j, const ArmatureData& arm, const std::string& where) {
        object(j, "a movement", where);
        MovementData m;
        m.name_ = name(j, where);
        const std::string at = where + " movement " + inQuotes(m.name_);
        // The lower bound of 1 rules out movements of zero length.
        m.duration_ = integer(required(j, "duration", at), "duration", 1, kMaxFrames, at);
        m.loop_ = flag(required(j, "loop", at), "loop", at);
        m.blend_ = optInteger(j, "blend", 0, kMaxFrames, 0, at);
        // Sized from the armature's bones even when the movement has no "bones" field, so
        // trackOfBone finds -1 for each of them.
        m.trackOfBone_.assign(arm.bones_.size(), -1);
        if (const Json* bones = member(j, "bones")) {
            object(*bones, "\"bones\"", at);
            // nlohmann::json keeps object members sorted by key, so tracks_ ends up in bone-name
            // order, unlike bones_. trackOfBone_ is what ties the two together. Keys in the object
            // are unique, so a bone gets at most one track.
            for (const auto& [boneName, keys] : bones->items()) {
                const std::string bat = at + " bone " + inQuotes(boneName);
                int index = arm.boneIndex(boneName);
                if (index < 0) fail(at, "unknown bone " + inQuotes(boneName));
                array(keys, "keyframes", bat);
                MovementBoneData track;
                track.name_ = boneName;
                for (const Json& k : keys) {
                    FrameData f = readKey(k, arm.bones_[index], m.duration_, bat);
                    // Frames must strictly increase: 0, 5, 5 fails at the second 5. An empty key
                    // array passes and leaves a track with no frames, so users of a track must not
                    // assume a first key.
                    if (!track.frames_.empty() && f.frameIndex <= track.frames_.back().frameIndex)
                        fail(bat, "keyframe " + std::to_string(f.frameIndex) + " is not after frame " +
                                      std::to_string(track.frames_.back().frameIndex));
                    track.frames_.push_back(f);
                }
                // Taken before the push, when the size equals the index the new track is about to
                // get.
                m.trackOfBone_[index] = static_cast<int>(m.tracks_.size());
                m.tracks_.push_back(std::move(track));
            }
        }
        return m;
    }

    // Resolves parents and orders the bones parents first; refuses cycles.
    static void linkBones(ArmatureData& arm, const std::string& where) {
        const int n = static_cast<int>(arm.bones_.size());
        // Runs after every bone is in boneIndex_, so a child may come before its parent in the
        // file.
        for (BoneData& b : arm.bones_) {
            if (b.parent_.empty()) continue;
            b.parentIndex_ = arm.boneIndex(b.parent_);
            if (b.parentIndex_ < 0)
                fail(where, "bone " + inQuotes(b.name_) + " has unknown parent " + inQuotes(b.parent_));
        }
        std::vector<int> state(n, 0);  // 0 new, 1 on the path, 2 placed
        // Climbs from each bone towards its root, then places the path in reverse. If bone 0 has
        // parent 2, bone 2 has parent 1 and bone 1 is a root, the first climb gives the path 0, 2,
        // 1 and the order 1, 2, 0; starts 1 and 2 then find their bones placed and add nothing.
        for (int start = 0; start < n; ++start) {
            std::vector<int> path;
            int i = start;
            // Ends past a root, which needs a negative parentIndex_ there, or at a bone that is
            // already placed or on the path.
            while (i >= 0 && state[i] == 0) {
                state[i] = 1;
                path.push_back(i);
                i = arm.bones_[i].parentIndex_;
            }
            // Earlier paths are fully marked 2 by now, so a 1 can only belong to this climb, which
            // has come back to itself. A bone naming itself as parent is caught the same way.
            if (i >= 0 && state[i] == 1)
                fail(where, "bone " + inQuotes(arm.bones_[i].name_) + " is its own ancestor");
            for (auto it = path.rbegin(); it != path.rend(); ++it) {
                state[*it] = 2;
                arm.order_.push_back(*it);
            }
        }
    }

    static ArmatureData readArmature(const Json& j, float frameRate, const std::string& where) {
        object(j, "an armature", where);
        ArmatureData arm;
        // Until the name is known, messages give the armature's position in the file, as in
        // "armature 0"; after that they use the name.
        arm.name_ = name(j, where);
        arm.frameRate_ = frameRate;
        arm.animation_.name_ = arm.name_;
        const std::string at = "armature " + inQuotes(arm.name_);
        const Json& bones = array(required(j, "bones", at), "bones", at);
        if (bones.empty()) fail(at, "no bones");
        if (bones.size() > static_cast<std::size_t>(kMaxBones))
            fail(at, std::to_string(bones.size()) + " bones, more than " + std::to_string(kMaxBones));
        for (const Json& b : bones) {
            BoneData bone = readBone(b, at);
            if (arm.boneIndex_.count(bone.name_)) fail(at, "bone " + inQuotes(bone.name_) + " appears twice");
            // The index is the size before the push, which is the slot the bone takes on the next
            // line.
            arm.boneIndex_[bone.name_] = static_cast<int>(arm.bones_.size());
            arm.bones_.push_back(std::move(bone));
        }
        // Needs the complete bone list, and fails on a bad hierarchy before any movement is read.
        linkBones(arm, at);
        const Json& movements = array(required(j, "movements", at), "movements", at);
        if (movements.empty()) fail(at, "no movements");
        if (movements.size() > static_cast<std::size_t>(kMaxMovements)) fail(at, "too many movements");
        for (const Json& m : movements) {
            MovementData movement = readMovement(m, arm, at);
            if (arm.animation_.indexOf(movement.name_) >= 0)
                fail(at, "movement " + inQuotes(movement.name_) + " appears twice");
            // The name is copied before the movement is moved from, and both lists grow together,
            // as getMovement by name relies on matching positions.
            arm.animation_.names_.push_back(movement.name_);
            arm.animation_.movements_.push_back(std::move(movement));
        }
        return arm;
    }

    static ArmatureExport readExport(const Json& root) {
        object(root, "the file", "");
        ArmatureExport out;
        // Read ahead of the armatures because each one gets its own copy of the rate. If absent,
        // the default in ArmatureExport is used.
        if (const Json* rate = member(root, "frameRate")) {
            out.frameRate = static_cast<float>(number(*rate, "frameRate", ""));
            if (out.frameRate < 1 || out.frameRate > 240) fail("", "\"frameRate\" is outside 1..240");
        }
        const Json& arms = array(required(root, "armatures", ""), "armatures", "");
        if (arms.empty()) fail("", "no armatures");
        if (arms.size() > static_cast<std::size_t>(kMaxArmatures)) fail("", "too many armatures");
        std::unordered_set<std::string> names;
        for (std::size_t i = 0; i < arms.size(); ++i) {
            ArmatureData a = readArmature(arms[i], out.frameRate, "armature " + std::to_string(i));
            // Names must be unique across the file. The set takes its own copy, so moving the
            // armature afterwards does not disturb it.
            if (!names.insert(a.name()).second) fail("", "armature " + inQuotes(a.name()) + " appears twice");
            out.armatures.push_back(std::move(a));
        }
        return out;
    }
};

std::optional<ArmatureExport> ArmatureReader::parse(std::string_view text, const std::string& file) {
    std::string why;
    std::optional<Json> parsed = json::parse(text, kMaxNesting, &why);
    if (!parsed) {
        log::problem(file, why);
        return std::nullopt;
    }
    const Json& root = *parsed;
    // A throw from any depth discards the partly built export, so callers get a complete result or
    // nullopt.
    try {
        return Impl::readExport(root);
    } catch (const Bad& bad) {
        log::problem(file, bad.what);
    } catch (const Json::exception& e) {
        log::problem(file, e.what());
    }
    return std::nullopt;
}

std::optional<ArmatureExport> ArmatureReader::readFile(const std::string& relativePath) {
    std::string error;
    // A read failure is logged here and a content failure inside parse, so callers need not report
    // either again.
    auto content = FileSystem::get().readText(relativePath, &error);
    if (!content) {
        log::problem(relativePath, error);
        return std::nullopt;
    }
    return parse(*content, relativePath);
}

}  // namespace eng
