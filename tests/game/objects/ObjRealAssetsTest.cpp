// The objects with the game's own exports, inside a real game scene (skipped until the checkout
// has the assets).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/armature/Bone.h"
#include "engine/director/Director.h"
#include "engine/files/FileSystem.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "game/app/AppDelegate.h"
#include "game/app/GameScene.h"
#include "game/hud/LayerData.h"
#include "game/objects/ObjBarrier.h"
#include "game/objects/ObjFruit.h"
#include "game/objects/ObjHero.h"
#include "game/objects/ObjIds.h"
#include "game/run/GameRun.h"
#include "tests/support/TestSupport.h"

namespace {

// The pixel size of a PNG file, read from its header.
eng::Size pngSize(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    auto be = [&](int at) { return float(h[at] << 24 | h[at + 1] << 16 | h[at + 2] << 8 | h[at + 3]); };
    return {be(16), be(20)};
}

class RealAssetsTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        AppDelegate::installSceneFlow();
        const auto real = test::sourceDir() / "assets";
        if (!std::filesystem::exists(real / "hero" / "renzhe.ExportJson") ||
            !std::filesystem::exists(real / "zhudang" / "zhudang.ExportJson"))
            GTEST_SKIP() << "the game's assets are not in the checkout yet";
        eng::FileSystem::get().setRoots({real});
        // Other tests of this binary leave their stand-in images in the caches.
        eng::TextureCache::get().clear();
        eng::SpriteFrameCache::get().clear();
        eng::ArmatureDataManager::get().clear();
        game = GameScene::createScene();
        ASSERT_NE(game, nullptr);
        eng::Director::get().replaceScene(game);
        hero = game->getGameLayer()->getHero();
        ASSERT_NE(hero, nullptr);
    }
    void TearDown() override {
        EngineTest::TearDown();
        eng::ArmatureDataManager::get().clear();
    }
    bool failRequested() const {
        return game->getDataLayer()->getChildByTag(LayerData::kFailureTag) != nullptr;
    }

    GameScene* game = nullptr;
    ObjHero* hero = nullptr;
};

TEST_F(RealAssetsTest, EveryClassBuildsFromTheGameExports) {
    for (const char* bone : {"Layer5", "Layer6", "Layer7"})
        EXPECT_FALSE(hero->getArmature()->getBone(bone)->getDisplayRenderNode()->isVisible()) << bone;
    hero->setIsSkill1Show(true);
    EXPECT_TRUE(hero->getArmature()->getBone("Layer6")->getDisplayRenderNode()->isVisible());
    for (int c = 0; c <= 7; ++c) {
        ObjFruit* f = ObjFruit::create(c);
        ASSERT_NE(f, nullptr);
        EXPECT_GE(f->getArmature()->getAnimation()->getMovementCount(), 2) << c;
        ObjBarrier* o = ObjBarrier::create(c % 6);
        ASSERT_NE(o, nullptr);
        EXPECT_GT(o->getContentSize().width, 0) << c;
        game->getGameLayer()->addChild(f);
        game->getGameLayer()->addChild(o);
    }
    frames(2);
    EXPECT_TRUE(problems.empty()) << problems.front();

    // The overlays stay as set through the movements of a jump and a landing.
    hero->onTouchBegan(nullptr, nullptr);
    frames(45);
    EXPECT_EQ(hero->getState(), HeroState::kRight);
    for (const char* bone : {"Layer6", "Layer7"})
        EXPECT_TRUE(hero->getArmature()->getBone(bone)->getDisplayRenderNode()->isVisible()) << bone;
    EXPECT_FALSE(hero->getArmature()->getBone("Layer5")->getDisplayRenderNode()->isVisible());
}

// An obstacle's contact box is the size of its class's image.
TEST_F(RealAssetsTest, ObstacleBoxesAreTheirImageSizes) {
    for (int c = 0; c < 6; ++c) {
        ObjBarrier* o = ObjBarrier::create(c);
        ASSERT_NE(o, nullptr);
        const eng::Size image = pngSize(test::sourceDir() / "assets" / ObjBarrier::imageName(c));
        EXPECT_GT(image.width, 0) << c;
        ASSERT_NE(eng::PhysicsBody::of(o), nullptr) << c;
        EXPECT_EQ(eng::PhysicsBody::of(o)->getBoxSize(), image) << c;
        EXPECT_EQ(eng::PhysicsBody::of(o)->getOffset(), eng::Vec2(0, 0)) << c;
    }
}

// The end of the death movement asks the run controller for the failure view; the end of any
// other movement (the jump's, with the hero held in state 2) does not.
TEST_F(RealAssetsTest, OnlyTheCompletedDeathMovementRequestsTheFailureView) {
    hero->setState(HeroState::kToRight);
    hero->stopAllActions();
    frames(90);
    EXPECT_EQ(hero->getArmature()->getAnimation()->getCurrentMovementIndex(), 1);
    EXPECT_TRUE(hero->getArmature()->getAnimation()->isComplete());
    EXPECT_FALSE(failRequested());
    ASSERT_TRUE(events("contact").empty());  // nothing else asked for it

    hero->setState(HeroState::kDie);
    EXPECT_FALSE(failRequested());
    frames(90);
    EXPECT_TRUE(failRequested());
}

}  // namespace
