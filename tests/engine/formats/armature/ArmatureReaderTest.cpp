/*
 * Feeds JSON exports to the armature reader and checks both the data it builds and the way it
 * refuses bad input. validExport() supplies one good document; the success tests read it back
 * through name and index lookups, and the failure table damages a fresh copy in one place per
 * case. The fixture collects log lines in problems while a test runs. A good export must leave
 * that list empty where it is checked, and a refused one must add exactly one line that names the
 * file and the fault.
 */
#include "engine/formats/armature/ArmatureReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "engine/base/Log.h"

namespace {

using Json = nlohmann::json;
using eng::ArmatureReader;

// A small valid export: a parent and a child bone, an overlay bone with no display shown, two
// movements.
Json validExport() {
    // The child "head" is listed before its parent "body" on purpose, so the parent has to be
    // found by name after the list is read and the bone order cannot just copy the file. The last
    // body key gives its frame as 40.0, a whole number written as a float, which is accepted.
    return Json::parse(R"({
      "frameRate": 30,
      "armatures": [{
        "name": "hero",
        "bones": [
          {"name": "head", "parent": "body", "displays": ["hero/head.png"], "z": 2, "y": 30},
          {"name": "body", "displays": ["hero/body.png", "hero/body2.png"], "x": 5, "scaleX": 2},
          {"name": "Layer5", "displays": ["hero/fire.png"], "display": -1, "z": 5, "opacity": 128}
        ],
        "movements": [
          {"name": "stand", "duration": 40, "loop": true, "blend": 6, "bones": {
            "body": [{"frame": 0}, {"frame": 20, "y": 4, "display": 1, "tween": false}, {"frame": 40.0}],
            "Layer5": [{"frame": 0, "display": 0}]
          }},
          {"name": "jump", "duration": 30, "loop": false}
        ]
      }]
    })");
}

class ArmatureReaderTest : public ::testing::Test {
protected:
    // The log keeps a pointer to this fixture's vector, so TearDown has to take it back before the
    // vector is destroyed.
    void SetUp() override { eng::log::setCapture(&problems); }
    void TearDown() override { eng::log::setCapture(nullptr); }
    std::vector<std::string> problems;
};

TEST_F(ArmatureReaderTest, ReadsBonesMovementsAndFillsKeysFromTheSetupPose) {
    auto ex = ArmatureReader::parse(validExport().dump(), "hero.ExportJson");
    // The first log line is shown as the reason on failure; the empty check avoids indexing a list
    // with nothing in it.
    ASSERT_TRUE(ex) << (problems.empty() ? "" : problems[0]);
    EXPECT_TRUE(problems.empty());
    ASSERT_EQ(ex->armatures.size(), 1u);
    const eng::ArmatureData& a = ex->armatures[0];
    EXPECT_EQ(a.name(), "hero");
    EXPECT_EQ(a.frameRate(), 30);

    ASSERT_EQ(a.bones().size(), 3u);
    const eng::BoneData* head = a.getBoneData("head");
    ASSERT_NE(head, nullptr);
    // "head" sits at index 0 and its parent at index 1, so the stored index points forward in the
    // list.
    EXPECT_EQ(head->parentIndex(), a.boneIndex("body"));
    EXPECT_EQ(head->z(), 2);
    EXPECT_EQ(head->display(), 0);
    // -1 is a legal display index and means that the bone shows nothing in its setup pose.
    EXPECT_EQ(a.getBoneData("Layer5")->display(), -1);
    EXPECT_EQ(a.getBoneData("Layer5")->opacity(), 128);
    EXPECT_EQ(a.getBoneData("body")->scaleX(), 2);
    EXPECT_EQ(a.getBoneData("missing"), nullptr);
    // Parents come before their children in the bone order.
    EXPECT_EQ(a.boneOrder(), (std::vector<int>{1, 0, 2}));

    const eng::AnimationData& anim = a.animation();
    EXPECT_EQ(anim.movementNames(), (std::vector<std::string>{"stand", "jump"}));
    const eng::MovementData* stand = anim.getMovement(0);
    ASSERT_NE(stand, nullptr);
    // Looking up by index and by name must yield the same object, not an equal copy.
    EXPECT_EQ(stand, anim.getMovement("stand"));
    EXPECT_EQ(stand->duration(), 40);
    EXPECT_TRUE(stand->loop());
    EXPECT_EQ(stand->blend(), 6);
    EXPECT_FALSE(anim.getMovement(1)->loop());
    // "jump" leaves blend out, which reads as 0, whereas duration and loop may not be left out.
    EXPECT_EQ(anim.getMovement(1)->blend(), 0);
    // Two movements exist, so index 2 is one past the end and gives null.
    EXPECT_EQ(anim.getMovement(2), nullptr);
    // "stand" has no keys for "head", so both lookups answer null and callers have to check before
    // using a track.
    EXPECT_EQ(stand->getMovementBoneData("head"), nullptr);
    EXPECT_EQ(stand->trackOfBone(a.boneIndex("head")), nullptr);

    const eng::MovementBoneData* body = stand->getMovementBoneData("body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body, stand->trackOfBone(a.boneIndex("body")));
    ASSERT_EQ(body->frames().size(), 3u);
    // This key gives nothing but its frame number, so the remaining values show where the defaults
    // come from.
    const eng::FrameData& k0 = body->frames()[0];
    EXPECT_EQ(k0.frameIndex, 0);
    EXPECT_EQ(k0.x, 5);       // from the bone
    EXPECT_EQ(k0.scaleX, 2);  // from the bone
    // Neither the key nor the bone sets an opacity, which leaves the bone's own default of 255.
    EXPECT_EQ(k0.opacity, 255);
    EXPECT_EQ(k0.displayIndex, 0);
    EXPECT_TRUE(k0.tween);
    const eng::FrameData& k1 = body->frames()[1];
    // Values written in the key win over the bone's: y is 4 instead of 0, and display is 1 instead
    // of 0.
    EXPECT_EQ(k1.y, 4);
    EXPECT_EQ(k1.displayIndex, 1);
    EXPECT_FALSE(k1.tween);
    EXPECT_EQ(body->frames()[2].frameIndex, 40);
    // The key shows display 0 although the bone starts at -1, while opacity 128 still comes from
    // the bone, so the fallback works field by field.
    EXPECT_EQ(stand->getMovementBoneData("Layer5")->frames()[0].displayIndex, 0);
    EXPECT_EQ(stand->getMovementBoneData("Layer5")->frames()[0].opacity, 128);
}

TEST_F(ArmatureReaderTest, FrameRateDefaultsTo60AndUnknownFieldsAreIgnored) {
    Json j = validExport();
    j.erase("frameRate");
    j["comment"] = "made by hand";
    // The extra fields sit at two depths, the root and a bone, and neither may cause a refusal.
    j["armatures"][0]["bones"][0]["note"] = 1;
    auto ex = ArmatureReader::parse(j.dump(), "a.ExportJson");
    ASSERT_TRUE(ex);
    EXPECT_EQ(ex->armatures[0].frameRate(), 60);
}

// One way to break an export. If change is set it edits a fresh valid export; otherwise raw is
// parsed as it stands; with both null the loop builds a deeply nested text.
struct BadCase {
    const char* name;
    std::function<void(Json&)> change;  // applied to validExport()
    const char* expected;               // part of the one diagnostic line
    const char* raw = nullptr;          // or this text instead of an export
};

// Returns a reference into j, so assigning to the result edits the export itself. Index 0 is
// "head", 1 is "body" and 2 is "Layer5".
Json& bone(Json& j, int i) {
    return j["armatures"][0]["bones"][i];
}
Json& movement(Json& j, int i) {
    return j["armatures"][0]["movements"][i];
}
// Gives the key list of a bone in "stand", the movement at index 0, which is the one that has
// keys. A bone name without an entry would be added by the non-const operator[].
Json& keys(Json& j, const char* b) {
    return movement(j, 0)["bones"][b];
}

TEST_F(ArmatureReaderTest, RefusesMalformedExportsWithOneLineNamingTheProblem) {
    // The limits follow from validExport(). "body" has two displays, so its index may run from -1
    // to 1 and 2 is refused; "Layer5" has one, so 1 is already too high. "stand" lasts 40 frames,
    // which makes a key at 50 too late. Key frames must strictly rise: moving the first key from 0
    // to 30 puts it ahead of 20, and changing the last from 40 to 20 repeats its neighbour.
    const BadCase cases[] = {
        {"not json", nullptr, "not valid JSON", "{\"armatures\": ["},
        {"empty file", nullptr, "not valid JSON", ""},
        {"root not object", nullptr, "must be an object", "[1, 2]"},
        {"deep nesting", nullptr, "nested deeper than 64 levels", nullptr},
        {"no armatures field", [](Json& j) { j.erase("armatures"); }, "missing field \"armatures\""},
        {"armatures not array", [](Json& j) { j["armatures"] = 3; }, "\"armatures\" must be an array"},
        {"no armature", [](Json& j) { j["armatures"] = Json::array(); }, "no armatures"},
        {"armature twice", [](Json& j) { j["armatures"].push_back(j["armatures"][0]); }, "appears twice"},
        {"frame rate zero", [](Json& j) { j["frameRate"] = 0; }, "frameRate"},
        {"frame rate text", [](Json& j) { j["frameRate"] = "60"; }, "must be a number"},
        {"armature without name", [](Json& j) { j["armatures"][0].erase("name"); }, "missing field \"name\""},
        {"armature name empty", [](Json& j) { j["armatures"][0]["name"] = ""; }, "empty name"},
        {"no bones field", [](Json& j) { j["armatures"][0].erase("bones"); }, "missing field \"bones\""},
        {"no bones", [](Json& j) { j["armatures"][0]["bones"] = Json::array(); }, "no bones"},
        {"too many bones",
         [](Json& j) {
             // With the three bones already there this makes 303, over the limit of 256. Their
             // names are distinct, so the refusal cannot be for a duplicate.
             for (int i = 0; i < 300; ++i)
                 j["armatures"][0]["bones"].push_back({{"name", "b" + std::to_string(i)}});
         },
         "more than 256"},
        {"bone not object", [](Json& j) { bone(j, 0) = "head"; }, "must be an object"},
        {"bone name a number", [](Json& j) { bone(j, 0)["name"] = 7; }, "\"name\" must be a string"},
        {"bone twice", [](Json& j) { bone(j, 2)["name"] = "body"; }, "bone \"body\" appears twice"},
        {"unknown parent", [](Json& j) { bone(j, 0)["parent"] = "neck"; }, "unknown parent \"neck\""},
        {"parent cycle", [](Json& j) { bone(j, 1)["parent"] = "head"; }, "its own ancestor"},
        {"own parent", [](Json& j) { bone(j, 2)["parent"] = "Layer5"; }, "its own ancestor"},
        {"displays not array", [](Json& j) { bone(j, 1)["displays"] = "hero/body.png"; }, "must be an array"},
        {"display name a number", [](Json& j) { bone(j, 1)["displays"][0] = 3; }, "must be a string"},
        {"bone display out of range", [](Json& j) { bone(j, 1)["display"] = 2; }, "\"display\" is 2"},
        {"bone display below -1", [](Json& j) { bone(j, 1)["display"] = -2; }, "\"display\" is -2"},
        {"x is text", [](Json& j) { bone(j, 1)["x"] = "5"; }, "\"x\" must be a number"},
        {"opacity too big", [](Json& j) { bone(j, 1)["opacity"] = 300; }, "\"opacity\" is 300"},
        {"no movements", [](Json& j) { j["armatures"][0]["movements"] = Json::array(); }, "no movements"},
        {"movement twice", [](Json& j) { movement(j, 1)["name"] = "stand"; },
         "movement \"stand\" appears twice"},
        {"duration missing", [](Json& j) { movement(j, 1).erase("duration"); }, "missing field \"duration\""},
        {"duration negative", [](Json& j) { movement(j, 1)["duration"] = -5; }, "\"duration\" is -5"},
        {"duration zero", [](Json& j) { movement(j, 1)["duration"] = 0; }, "\"duration\" is 0"},
        {"duration absurd", [](Json& j) { movement(j, 1)["duration"] = 5000000; }, "\"duration\" is 5000000"},
        {"duration fractional", [](Json& j) { movement(j, 1)["duration"] = 2.5; }, "whole number"},
        {"loop missing", [](Json& j) { movement(j, 1).erase("loop"); }, "missing field \"loop\""},
        {"loop is text", [](Json& j) { movement(j, 1)["loop"] = "yes"; }, "true or false"},
        {"blend negative", [](Json& j) { movement(j, 0)["blend"] = -1; }, "\"blend\" is -1"},
        {"movement bones not object", [](Json& j) { movement(j, 0)["bones"] = Json::array(); },
         "must be an object"},
        {"unknown bone in movement", [](Json& j) { movement(j, 0)["bones"]["tail"] = Json::array(); },
         "unknown bone \"tail\""},
        {"keys not array", [](Json& j) { keys(j, "body") = Json::object(); }, "must be an array"},
        {"key not object", [](Json& j) { keys(j, "body")[0] = 0; }, "must be an object"},
        {"key without frame", [](Json& j) { keys(j, "body")[0].erase("frame"); }, "missing field \"frame\""},
        {"key past duration", [](Json& j) { keys(j, "body")[1]["frame"] = 50; }, "\"frame\" is 50"},
        {"keys reversed", [](Json& j) { keys(j, "body")[0]["frame"] = 30; },
         "keyframe 20 is not after frame 30"},
        {"key repeated", [](Json& j) { keys(j, "body")[2]["frame"] = 20; },
         "keyframe 20 is not after frame 20"},
        {"key negative", [](Json& j) { keys(j, "body")[0]["frame"] = -1; }, "\"frame\" is -1"},
        {"key display out of range", [](Json& j) { keys(j, "Layer5")[0]["display"] = 1; },
         "\"display\" is 1"},
        {"key opacity negative", [](Json& j) { keys(j, "body")[0]["opacity"] = -4; }, "\"opacity\" is -4"},
        {"key rotation huge", [](Json& j) { keys(j, "body")[0]["rotation"] = 1e300; }, "out of range"},
        {"tween is number", [](Json& j) { keys(j, "body")[0]["tween"] = 1; }, "true or false"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Lines from the previous case would spoil the count of one below.
        problems.clear();
        std::string text;
        if (c.change) {
            // Each case starts from an undamaged export, so faults cannot add up and the table's
            // order does not matter.
            Json j = validExport();
            c.change(j);
            text = j.dump();
        } else if (c.raw) {
            text = c.raw;
        } else {
            // 100000 open brackets are closed again, so the text is well-formed JSON and depth is
            // the one thing wrong with it. It must be refused at the limit of 64 levels, not
            // followed to the bottom.
            text = std::string(100000, '[') + std::string(100000, ']');
        }
        EXPECT_FALSE(ArmatureReader::parse(text, "fx/bad.ExportJson"));
        // ASSERT stops here on a wrong count, because the next lines read problems[0].
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find("fx/bad.ExportJson"), std::string::npos) << problems[0];
        // Only a part of the message is compared, so its wording around that part may change
        // freely.
        EXPECT_NE(problems[0].find(c.expected), std::string::npos) << problems[0];
    }
}

// A file that cannot be read follows the same rule as a malformed one: no result, and one line
// with its path.
TEST_F(ArmatureReaderTest, MissingFileIsOneProblem) {
    EXPECT_FALSE(ArmatureReader::readFile("nowhere/none.ExportJson"));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("nowhere/none.ExportJson"), std::string::npos);
}

}  // namespace
