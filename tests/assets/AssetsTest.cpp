// Every asset the game names loads through the engine's readers without a single complaint.
#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/files/FileSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/text/LabelBMFont.h"
#include "engine/ui/Button.h"
#include "engine/ui/ComArmature.h"
#include "engine/ui/ComLayout.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/NodeText.h"
#include "engine/ui/SceneReader.h"
#include "engine/ui/TextBMFont.h"
#include "game/course/LayerMap.h"
#include "game/run/RunArmatures.h"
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
    auto& cache = eng::ArmatureDataManager::get();
    for (const auto& a : kRunArmatures)
        EXPECT_TRUE(cache.addArmatureFileInfo(a.image, a.plist, a.exportJson)) << a.exportJson;
    // Armature name, movement count it must hold, and which movements loop.
    struct Shape {
        const char* name;
        int movements;
        std::vector<bool> loops;
    };
    const Shape shapes[] = {
        {"renzhe", 4, {true, false, false, true}},
        {"dj0", 2, {true, false}},
        {"dj1", 2, {true, false}},
        {"dj2", 2, {true, false}},
        {"dj3", 2, {true, false}},
        {"dj4", 2, {true, false}},
        {"dj5", 2, {true, false}},
        {"dj6", 2, {true, false}},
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
    // The hero's overlays are switched through the display of these bones, and only where the
    // first movement of the list keys them.
    eng::Armature* hero = eng::Armature::create("renzhe");
    const eng::AnimationData* heroAnim = hero->getAnimation()->getAnimationData();
    const eng::MovementData* first = heroAnim->getMovement(heroAnim->movementNames().front());
    for (const char* bone : {"Layer5", "Layer6", "Layer7"}) {
        ASSERT_NE(hero->getBone(bone), nullptr) << bone;
        EXPECT_NE(hero->getBone(bone)->getDisplayRenderNode(), nullptr) << bone;
        const eng::MovementBoneData* keys = first->getMovementBoneData(bone);
        EXPECT_TRUE(keys && !keys->frames().empty()) << bone << " has no frames in the first movement";
    }
}

eng::Size imageSize(const std::string& file) {
    eng::Sprite* s = eng::Sprite::create(file);
    return s ? s->getContentSize() : eng::Size();
}

// What the screens look their widgets up by: a direct child of the root with the tag, of this kind.
enum class Kind { Button, Label, Any };

void expectWidget(eng::Node* parent, int tag, Kind kind, const std::string& where) {
    eng::Node* w = parent ? parent->getChildByTag(tag) : nullptr;
    ASSERT_NE(w, nullptr) << where << ": no direct child " << tag;
    if (kind == Kind::Button) {
        EXPECT_NE(dynamic_cast<eng::ui::Button*>(w), nullptr) << where << ": " << tag << " is no button";
    } else if (kind == Kind::Label) {
        EXPECT_NE(dynamic_cast<eng::ui::TextBMFont*>(w), nullptr)
            << where << ": " << tag << " is no bitmap-font label";
        EXPECT_TRUE(eng::ui::setNodeText(w, "1500")) << where << ": " << tag;
    }
}

TEST_F(AssetsTest, LayoutsHoldTheirTaggedWidgets) {
    using W = std::vector<std::pair<int, Kind>>;
    const std::pair<const char*, W> layouts[] = {
        {"publish/Ui_2.json", {{13, Kind::Button}, {14, Kind::Button}, {15, Kind::Button}}},
        {"publish/Ui_3.json",
         {{29, Kind::Label},
          {30, Kind::Label},
          {31, Kind::Label},
          {443, Kind::Button},
          {444, Kind::Button},
          {445, Kind::Button},
          {28, Kind::Button}}},
        {"publish/Ui_4.json",
         {{64, Kind::Button},
          {100, Kind::Any},
          {101, Kind::Any},
          {102, Kind::Any},
          {103, Kind::Any},
          {104, Kind::Any},
          {105, Kind::Any},
          {106, Kind::Any},
          {107, Kind::Any}}},
        {"publish/Ui_8.json",
         {{456, Kind::Label},
          {458, Kind::Label},
          {461, Kind::Button},
          {462, Kind::Button},
          {463, Kind::Button},
          {464, Kind::Button},
          {465, Kind::Label},
          {466, Kind::Label}}},
        {"publish/Ui_9.json", {{471, Kind::Button}, {472, Kind::Button}}},
        {"publish/Ui_10.json", {{599, Kind::Button}}},
        {"publish/Ui_11.json", {{606, Kind::Button}}},
        {"publish/Ui_12.json", {{706, Kind::Button}, {707, Kind::Button}}},
    };
    for (const auto& [file, widgets] : layouts) {
        eng::ui::Widget* root = eng::ui::loadLayout(file);
        ASSERT_NE(root, nullptr) << file;
        for (const auto& [tag, kind] : widgets) expectWidget(root, tag, kind, file);
    }
}

TEST_F(AssetsTest, HudNumbersStayClearOfTheClimbingLanes) {
    // The hero's body spans x 25..75 on the left wall and 465..515 on the right one.
    eng::ui::Widget* hud = eng::ui::loadLayout("publish/Ui_8.json");
    ASSERT_NE(hud, nullptr);
    scene()->addChild(hud);
    for (int tag : {456, 458}) {
        eng::Node* label = hud->getChildByTag(tag);
        ASSERT_TRUE(eng::ui::setNodeText(label, "999999")) << tag;
        const eng::Vec2 a = label->convertToWorldSpace({0, 0});
        const eng::Vec2 b =
            label->convertToWorldSpace({label->getContentSize().width, label->getContentSize().height});
        EXPECT_GT(std::min(a.x, b.x), 75) << tag;
        EXPECT_LT(std::max(a.x, b.x), 465) << tag;
    }
}

TEST_F(AssetsTest, RankingRowsMakeRoomForTheirEntries) {
    // Each row gets its title image centred at (200, 70) and its distance, black Arial 40, centred
    // at (330, 70): a clear gap must stay between them for a four-digit distance, and both fit in the row.
    eng::ui::Widget* board = eng::ui::loadLayout("publish/Ui_4.json");
    ASSERT_NE(board, nullptr);
    // Arial digits are 0.556 em wide (measured fonts vary with the machine's font fallback).
    const eng::Size text(4 * 0.556f * 40, 46);
    float tallest = text.height;
    for (int i = 0; i < 18; ++i) {
        const eng::Size title = imageSize("chenghao/ch" + std::to_string(i) + ".png");
        EXPECT_LE(200 + title.width / 2 + 8, 330 - text.width / 2)
            << "title " << i << " runs into the distance";
        tallest = std::max(tallest, title.height);
    }
    for (int row = 100; row <= 107; ++row) {
        const eng::Size size = board->getChildByTag(row)->getContentSize();
        EXPECT_LE(70 + tallest / 2, size.height) << row;
        EXPECT_LE(330 + text.width / 2, size.width) << row;
    }
}

eng::ui::Widget* layoutOf(eng::Node* node) {
    auto* c =
        node ? dynamic_cast<eng::ComLayout*>(node->getComponent(eng::ComLayout::kDefaultName)) : nullptr;
    return c ? c->getWidget() : nullptr;
}

TEST_F(AssetsTest, SceneFilesHoldTheirTaggedNodes) {
    eng::Node* menu = eng::ui::loadSceneFile("publish/fmScene.json");
    ASSERT_NE(menu, nullptr);
    eng::Node* intro = menu->getChildByTag(10004);
    ASSERT_NE(intro, nullptr);
    auto* com = dynamic_cast<eng::ComArmature*>(intro->getComponent(eng::ComArmature::kDefaultName));
    ASSERT_NE(com, nullptr) << "node 10004 carries no skeletal animation";
    // Only a loop completion of movement 0 reveals the menu.
    EXPECT_TRUE(com->getArmature()->getAnimation()->getAnimationData()->getMovement(0)->loop());
    EXPECT_NE(menu->getChildByTag(10005), nullptr);
    eng::ui::Widget* buttons = layoutOf(menu->getChildByTag(10006));
    ASSERT_NE(buttons, nullptr) << "node 10006 carries no UI layout";
    for (int tag : {3, 4, 5, 6, 7}) expectWidget(buttons, tag, Kind::Button, "fmScene 10006");
    for (int tag : {456, 465, 466}) {
        ASSERT_NE(menu->getChildByTag(tag), nullptr) << tag;
        EXPECT_TRUE(eng::ui::setNodeText(menu->getChildByTag(tag), "1500"))
            << "fmScene " << tag << " takes no text";
    }

    eng::Node* shop = eng::ui::loadSceneFile("publish/shopScene.json");
    ASSERT_NE(shop, nullptr);
    eng::ui::Widget* top = layoutOf(shop->getChildByTag(10005));
    eng::ui::Widget* items = layoutOf(shop->getChildByTag(10007));
    ASSERT_NE(top, nullptr);
    ASSERT_NE(items, nullptr);
    expectWidget(top, 69, Kind::Button, "shop top bar");
    expectWidget(top, 72, Kind::Button, "shop top bar");
    expectWidget(top, 68, Kind::Label, "shop top bar");
    for (auto [holder, button] : {std::pair{412, 421}, std::pair{430, 437}}) {
        expectWidget(items, holder, Kind::Any, "shop items");
        expectWidget(items->getChildByTag(holder), button, Kind::Button,
                     "shop items " + std::to_string(holder));
    }
    for (int tag : {438, 439}) expectWidget(items, tag, Kind::Button, "shop items");
    for (int tag : {441, 442}) expectWidget(items, tag, Kind::Label, "shop items");

    EXPECT_NE(eng::ui::loadSceneFile("publish/gameScene.json"), nullptr);
}

TEST_F(AssetsTest, ImagesHaveTheSizesTheGameBuildsOn) {
    // Digit strips: ten cells "0".."9" in one row, exactly these cells.
    const std::tuple<const char*, float, float> strips[] = {
        {"effe/combonum.png", 57, 58},   {"effe/levelnum.png", 57, 58}, {"number/shuzi.png", 8, 13},
        {"number/levshuzi.png", 29, 39}, {"num/number4.png", 45, 62},   {"qd/SZ_1.png", 20, 24},
        {"qd/SZ_2.png", 20, 24},
    };
    for (const auto& [file, w, h] : strips) EXPECT_EQ(imageSize(file), eng::Size(10 * w, h)) << file;
    // Obstacle contact boxes (the chunks are laid out for them), backdrop planes, the wall.
    const std::pair<const char*, eng::Size> fixed[] = {
        {"zhudang/zd01.png", {60, 44}}, {"zhudang/zd23.png", {90, 50}}, {"zhudang/zd45.png", {70, 90}},
        {"bg/m1_bk.png", {540, 960}},   {"bg/m1_bk2.png", {540, 960}},
    };
    for (const auto& [file, size] : fixed) EXPECT_EQ(imageSize(file), size) << file;
    EXPECT_EQ(imageSize("bg/m1.png").height, 960);
    // Bar icons are centred on the frame, so they are drawn frame-sized.
    const eng::Size frame = imageSize("bar/wb0.png");
    for (int i = 2; i <= 6; ++i) EXPECT_EQ(imageSize("bar/wb" + std::to_string(i) + ".png"), frame) << i;
    const eng::Size fill = imageSize("bar/wb1.png");
    EXPECT_TRUE(fill.width > 0 && fill.width <= frame.width && fill.height <= frame.height);
    for (int i = 0; i < 18; ++i)
        EXPECT_GT(imageSize("chenghao/ch" + std::to_string(i) + ".png").width, 0) << i;
    for (const char* file : {"effe/combo.png", "effe/level.png"}) EXPECT_GT(imageSize(file).width, 0) << file;
}

TEST_F(AssetsTest, ChunksFontsAndSounds) {
    // Through the game's own chunk reader: no skipped tiles (a problem line fails the test), and
    // only pickups of classes 0-6 and obstacles of classes 0-5, inside the chunk.
    for (int kind = 0; kind < 3; ++kind) {
        for (int i = 0; i < 10; ++i) {
            const std::string path = LayerMap::fileName(kind, i);
            std::optional<ChunkContents> chunk = LayerMap::loadContents(path);
            ASSERT_TRUE(chunk.has_value()) << path;
            EXPECT_GE(chunk->tileLayers, 3) << path;
            EXPECT_EQ(chunk->width, 540) << path;
            EXPECT_GE(chunk->height, 480) << path;
            EXPECT_FALSE(chunk->records.empty()) << path;
            for (const ChunkRecord& r : chunk->records) {
                const int classes = r.type == OBJ_FRUIT ? 7 : r.type == OBJ_BARRIER ? 6 : 0;
                EXPECT_TRUE(r.typeClass >= 0 && r.typeClass < classes)
                    << path << ": kind " << r.type << " class " << r.typeClass;
                EXPECT_TRUE(r.PX >= 0 && r.PX < 540 && r.PY > 0 && r.PY <= chunk->height) << path;
            }
        }
    }
    for (const char* f : {"fonts/num.fnt", "fonts/text.fnt", "fonts/btn.fnt"})
        EXPECT_NE(eng::BMFont::load(f), nullptr) << f;
    for (const char* f :
         {"menu",   "button",      "die",    "feileisheng", "fire",     "footstep", "footsteps",
          "fruit",  "hit_shikuai", "iceIn",  "jump_3",      "jump_4",   "jump_5",   "land_3",
          "land_4", "land_5",      "shield", "xinjilu",     "xingjilu", "zongjie",  "cmbVC"}) {
        auto file = eng::FileSystem::get().resolve(std::string("music/") + f + ".mp3");
        ASSERT_TRUE(file.has_value()) << f;
        std::string error;
        EXPECT_TRUE(eng::AudioEngine::canDecode(file->string(), &error)) << f << ": " << error;
    }
}

}  // namespace
