/*
 * Puts each menu test on a save of its own and gives it helpers to set the record, find nodes,
 * touch them and read their text. The setters write the store first and then have GameData re-read
 * it, so both agree, while labels already on screen keep their old text.
 */
#include "tests/game/menu/MenuFixture.h"

#include "engine/audio/AudioEngine.h"
#include "engine/director/Director.h"
#include "engine/files/FileSystem.h"
#include "engine/store/KeyValueStore.h"
#include "engine/text/Label.h"
#include "engine/ui/LabelWidget.h"
#include "game/app/AppDelegate.h"
#include "game/app/GameData.h"
#include "game/toolkit/Audio.h"

namespace test {

void MenuFixture::SetUp() {
    EngineTest::SetUp();
    // The fixture's own folder first, so a test can plant a broken file over the game's.
    eng::FileSystem::get().setRoots({assets.path(), sourceDir() / "assets"});
    ASSERT_TRUE(eng::KeyValueStore::get().open((save / "save.db").string()));
    // Needs the open store: the singleton outlives a test and would otherwise keep the last one's
    // record.
    GameData::getInstance()->reload();
    eng::AudioEngine::get().init(false);
    setSoundOn(true);
    AppDelegate::installSceneFlow();
    // Last, so that a test sees only events of its own.
    trace.clear();
}

void MenuFixture::TearDown() {
    EngineTest::TearDown();
    eng::KeyValueStore::get().close();
    setSoundOn(true);
}

void MenuFixture::setCoins(int coins) {
    eng::KeyValueStore::get().setInteger("z_moneynum", coins);
    GameData::getInstance()->readMoneyNum();
}

void MenuFixture::setRanking(const std::vector<int>& distances) {
    // All eight ranks are written: {3400, 200} fills rank0 and rank1 and zeroes rank2 to rank7; a
    // ninth distance is ignored.
    for (int i = 0; i < 8; ++i)
        eng::KeyValueStore::get().setInteger("rank" + std::to_string(i),
                                             i < static_cast<int>(distances.size()) ? distances[i] : 0);
    GameData::getInstance()->readLengthRank();
}

// Tests `root` itself before its children, and finds hidden nodes too.
eng::Node* MenuFixture::find(eng::Node* root, int tag) {
    if (!root) return nullptr;
    if (root->getTag() == tag) return root;
    for (eng::Node* c : root->getChildren())
        if (eng::Node* n = find(c, tag)) return n;
    return nullptr;
}

eng::Vec2 MenuFixture::centre(eng::Node* node) {
    const eng::Size& s = node->getContentSize();
    return node->convertToWorldSpace({s.width / 2, s.height / 2});
}

void MenuFixture::tap(eng::Node* node) {
    ASSERT_NE(node, nullptr);
    // Taken once, so both phases land on the same point even if the node moves on the first.
    const eng::Vec2 at = centre(node);
    auto& d = eng::Director::get();
    d.handleTouch(eng::EventDispatcher::Phase::Began, 0, at);
    d.handleTouch(eng::EventDispatcher::Phase::Ended, 0, at);
}

std::string MenuFixture::text(eng::Node* node) {
    if (auto* w = dynamic_cast<eng::ui::LabelWidget*>(node)) return w->getString();
    if (auto* l = dynamic_cast<eng::Label*>(node)) return l->getString();
    // A scene-file node shows its text through the label its component added as a child.
    if (node)
        for (eng::Node* c : node->getChildren())
            if (auto* w = dynamic_cast<eng::ui::LabelWidget*>(c)) return w->getString();
    return "";
}

}  // namespace test
