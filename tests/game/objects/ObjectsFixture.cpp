/*
 * Builds the small world the object tests run in: a physics world on the scene, three images of
 * different sizes, and armature exports composed as JSON. The exports are written to a temporary
 * folder and then read back through the file system, so the roots must be set before
 * registerExports runs. The clock and the caches are shared by the whole process, which is why
 * TearDown resets them.
 */
#include "tests/game/objects/ObjectsFixture.h"

#include <SDL.h>

#include <nlohmann/json.hpp>

#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Clock.h"
#include "engine/files/FileSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "game/course/GlobalsData.h"

namespace objtest {

namespace {

using Json = nlohmann::json;

// Puts a 4 by 4 frame into the cache under this name, so bones that display it need no image file.
void addFrame(const std::string& name) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    eng::RefPtr<eng::Texture> texture(eng::Texture::createWithSurface(s, name));
    eng::SpriteFrameCache::get().add(name, eng::SpriteFrame::create(texture.get(), eng::Rect(0, 0, 4, 4)));
}

// The duration counts frames at the export's rate of 60 a second, so 12 is 0.2 s. Without bones
// the movement animates nothing.
Json movement(const std::string& name, int duration, bool loop, Json bones = Json::object()) {
    return {{"name", name}, {"duration", duration}, {"loop", loop}, {"bones", std::move(bones)}};
}

Json exportOf(const std::string& name, Json bones, Json movements) {
    // In this brace form a list of pairs that start with strings becomes an object; the extra
    // braces make "armatures" an array holding one object.
    return {{"frameRate", 60}, {"armatures", {{{"name", name}, {"bones", bones}, {"movements", movements}}}}};
}

// "renzhe": 0 wall (loops), 1 jump (20 frames), 2 die (30 frames), 3 circle-round (loops).
Json heroExport(const FixtureOptions& o) {
    Json bones = Json::array();
    for (const char* b : {"body", "Layer5", "Layer6", "Layer7"})
        bones.push_back({{"name", b}, {"displays", {"f.png"}}});
    Json overlays = Json::object();
    // With the option off the object stays empty, and no movement has key frames for the three
    // layers.
    if (o.heroFirstMovementHasOverlays)
        for (const char* b : {"Layer5", "Layer6", "Layer7"}) overlays[b] = {{{"frame", 0}, {"display", 0}}};
    return exportOf("renzhe", bones,
                    {movement("wall", 10, true, overlays), movement("jump", 20, false),
                     movement("die", 30, false), movement("circle", 10, true)});
}

// Pickups: 0 idle (loops), 1 collected (12 frames; "dj6" loops it instead).
Json fruitExport(int c) {
    return exportOf("dj" + std::to_string(c), {{{"name", "body"}, {"displays", {"f.png"}}}},
                    {movement("idle", 10, true), movement("got", 12, c == 6)});
}

// "zhudang": per class c, 2c idle (loops) and 2c + 1 smashed (12 frames; class 5 loops it instead).
Json barrierExport() {
    Json movements = Json::array();
    // The push order makes the indices: class 3 gets 6 and 7.
    for (int c = 0; c < 6; ++c) {
        movements.push_back(movement("idle" + std::to_string(c), 10, true));
        movements.push_back(movement("smash" + std::to_string(c), 12, c == 5));
    }
    return exportOf("zhudang", {{{"name", "body"}, {"displays", {"f.png"}}}}, movements);
}

}  // namespace

void ObjectsTest::SetUp() {
    EngineTest::SetUp();
    const auto real = test::sourceDir() / "assets";
    // The sounds are the game's own, committed with it: the tests hear what the game plays.
    ASSERT_TRUE(std::filesystem::exists(real / "music" / "land_3.mp3")) << real;
    // Both roots are needed: exports and images lie in the temporary folder, sounds in the real
    // one.
    eng::FileSystem::get().setRoots({assets.path(), real});
    eng::sys::setVirtualClock(1000);
    eng::PhysicsWorld::attach(scene(), _GRAVITY);
    // The sizes differ so that a contact box tells which image was chosen.
    test::writePng(assets / "zhudang/zd01.png", 40, 20, 0xff0000ff);
    test::writePng(assets / "zhudang/zd23.png", 60, 30, 0x00ff00ff);
    test::writePng(assets / "zhudang/zd45.png", 80, 40, 0x0000ffff);
    registerExports({});
}

void ObjectsTest::TearDown() {
    EngineTest::TearDown();
    eng::sys::setVirtualClock(std::nullopt);
    eng::ArmatureDataManager::get().clear();
    eng::TextureCache::get().clear();
    eng::SpriteFrameCache::get().clear();
}

void ObjectsTest::registerExports(const FixtureOptions& options) {
    auto& cache = eng::ArmatureDataManager::get();
    // Emptied first, because the same file names are registered again with possibly different
    // content.
    cache.clear();
    addFrame("f.png");
    // ASSERT_TRUE leaves only this lambda, so after a failed export the later ones are still
    // tried.
    auto add = [&](const std::string& file, const Json& data) {
        assets.write(file, data.dump());
        ASSERT_TRUE(cache.addArmatureExport(file)) << file;
    };
    add("hero/renzhe.ExportJson", heroExport(options));
    for (int c = 0; c <= 6; ++c) add("fruit/dj" + std::to_string(c) + ".ExportJson", fruitExport(c));
    add("zhudang/zhudang.ExportJson", barrierExport());
}

std::vector<std::string> ObjectsTest::sounds() const {
    std::vector<std::string> out;
    for (const auto& e : events("sound")) out.push_back(e["file"].get<std::string>());
    return out;
}

}  // namespace objtest
