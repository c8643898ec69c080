// Every asset the game names loads through the engine's readers without a single complaint.
#include <string>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/files/FileSystem.h"
#include "engine/formats/tmx/TileMap.h"
#include "engine/text/LabelBMFont.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/SceneReader.h"
#include "tests/support/TestSupport.h"

namespace {

class AssetsTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        eng::FileSystem::get().setRoots({test::sourceDir() / "assets"});
    }
    void TearDown() override {
        for (const auto& p : problems) ADD_FAILURE() << p;
        EngineTest::TearDown();
    }
};

TEST_F(AssetsTest, AnimationsRegisterAndBuild) {
    const char* exports[][3] = {
        {"hero/renzhe0.png", "hero/renzhe0.plist", "hero/renzhe.ExportJson"},
        {"fruit/dj0/dj00.png", "fruit/dj0/dj00.plist", "fruit/dj0/dj0.ExportJson"},
        {"fruit/dj1/dj10.png", "fruit/dj1/dj10.plist", "fruit/dj1/dj1.ExportJson"},
        {"fruit/dj2/dj20.png", "fruit/dj2/dj20.plist", "fruit/dj2/dj2.ExportJson"},
        {"fruit/dj3/dj30.png", "fruit/dj3/dj30.plist", "fruit/dj3/dj3.ExportJson"},
        {"fruit/dj4/dj40.png", "fruit/dj4/dj40.plist", "fruit/dj4/dj4.ExportJson"},
        {"fruit/dj5/dj50.png", "fruit/dj5/dj50.plist", "fruit/dj5/dj5.ExportJson"},
        {"fruit/dj6/dj60.png", "fruit/dj6/dj60.plist", "fruit/dj6/dj6.ExportJson"},
        {"zhudang/zhudang0.png", "zhudang/zhudang0.plist", "zhudang/zhudang.ExportJson"},
        {"effe/tx/tx0.png", "effe/tx/tx0.plist", "effe/tx/tx.ExportJson"},
    };
    auto& cache = eng::ArmatureDataManager::get();
    for (const auto& e : exports) EXPECT_TRUE(cache.addArmatureFileInfo(e[0], e[1], e[2])) << e[2];
    // Armature name, movement count it must hold, and which movements loop.
    struct Shape {
        const char* name;
        int movements;
        std::vector<bool> loops;
    };
    const Shape shapes[] = {
        {"renzhe", 4, {true, false, false, true}}, {"dj0", 2, {true, false}}, {"dj1", 2, {true, false}},
        {"dj2", 2, {true, false}},                 {"dj3", 2, {true, false}}, {"dj4", 2, {true, false}},
        {"dj5", 2, {true, false}},                 {"dj6", 2, {true, false}},
        {"zhudang", 12, {true, false, true, false, true, false, true, false, true, false, true, false}},
        {"tx", 4, {true, true, false, false}},
    };
    for (const Shape& s : shapes) {
        eng::Armature* a = eng::Armature::create(s.name);
        ASSERT_NE(a, nullptr) << s.name;
        const eng::AnimationData* anim = a->getAnimation()->getAnimationData();
        ASSERT_NE(anim, nullptr) << s.name;
        ASSERT_GE(anim->getMovementCount(), s.movements) << s.name;
        for (int i = 0; i < s.movements; ++i)
            EXPECT_EQ(anim->getMovement(i)->loop(), s.loops[i]) << s.name << " movement " << i;
    }
    eng::Armature* hero = eng::Armature::create("renzhe");
    for (const char* bone : {"Layer5", "Layer6", "Layer7"}) EXPECT_NE(hero->getBone(bone), nullptr) << bone;
}

TEST_F(AssetsTest, LayoutsAndSceneFilesLoad) {
    for (const char* f : {"publish/Ui_2.json", "publish/Ui_3.json", "publish/Ui_4.json", "publish/Ui_8.json",
                          "publish/Ui_9.json", "publish/Ui_10.json", "publish/Ui_11.json", "publish/Ui_12.json"})
        EXPECT_NE(eng::ui::loadLayout(f), nullptr) << f;
    for (const char* f : {"publish/fmScene.json", "publish/shopScene.json", "publish/gameScene.json"})
        EXPECT_NE(eng::ui::loadSceneFile(f), nullptr) << f;
}

TEST_F(AssetsTest, ChunksFontsAndSounds) {
    for (const char* kind : {"a", "b", "c"}) {
        for (int i = 1; i <= 10; ++i) {
            std::string path = std::string("map/") + kind + std::to_string(i) + ".tmx";
            auto map = eng::tmx::loadMap(path);
            ASSERT_TRUE(map.has_value()) << path;
            EXPECT_GE(map->layers.size(), 2u) << path;
        }
    }
    for (const char* f : {"fonts/num.fnt", "fonts/text.fnt", "fonts/btn.fnt"}) EXPECT_NE(eng::BMFont::load(f), nullptr) << f;
    for (const char* f : {"menu", "button", "die", "feileisheng", "fire", "footstep", "footsteps", "fruit", "hit_shikuai",
                          "iceIn", "jump_3", "jump_4", "jump_5", "land_3", "land_4", "land_5", "shield", "xinjilu",
                          "xingjilu", "zongjie", "cmbVC"}) {
        auto file = eng::FileSystem::get().resolve(std::string("music/") + f + ".mp3");
        ASSERT_TRUE(file.has_value()) << f;
        std::string error;
        EXPECT_TRUE(eng::AudioEngine::canDecode(file->string(), &error)) << f << ": " << error;
    }
}

}  // namespace
