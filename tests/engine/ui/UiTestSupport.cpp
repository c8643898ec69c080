/*
 * Gives each UI test the same starting point: empty texture, frame, font and armature caches,
 * three images in flat colours and a tiny bitmap font. SetUp must run before a test loads
 * anything, and a derived fixture that overrides it has to call it first. The touch helpers send
 * their events through the director, so they take the same path as real input.
 */
#include "tests/engine/ui/UiTestSupport.h"

#include "engine/armature/ArmatureDataManager.h"
#include "engine/director/Director.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/text/LabelBMFont.h"

namespace uitest {

void UiTest::SetUp() {
    test::EngineTest::SetUp();
    // The caches outlive a single test and the asset names repeat, so an old entry could otherwise
    // stand in for the file written below.
    eng::TextureCache::get().clear();
    eng::SpriteFrameCache::get().clear();
    eng::BMFont::clearCache();
    eng::ArmatureDataManager::get().clear();
    test::writePng(assets / "img/a.png", 40, 20, 0xff0000ff);
    test::writePng(assets / "img/b.png", 10, 10, 0x00ff00ff);
    test::writePng(assets / "img/strip.png", 100, 16, 0xffffffff);
    test::writePng(assets / "fonts/f.png", 16, 16, 0xffffffff);
    // Codes 48 and 49 are the characters 0 and 1; each is 8 wide, so together they fill the 16 by
    // 16 page.
    assets.write(kFont,
                 "info face=\"t\" size=16\n"
                 "common lineHeight=16 base=12 scaleW=16 scaleH=16 pages=1\n"
                 "page id=0 file=\"f.png\"\n"
                 "chars count=2\n"
                 "char id=48 x=0 y=0 width=8 height=16 xoffset=0 yoffset=0 xadvance=8 page=0\n"
                 "char id=49 x=8 y=0 width=8 height=16 xoffset=0 yoffset=0 xadvance=8 page=0\n");
}

void UiTest::TearDown() {
    eng::ArmatureDataManager::get().clear();
    eng::SpriteFrameCache::get().clear();
    eng::TextureCache::get().clear();
    eng::BMFont::clearCache();
    test::EngineTest::TearDown();
}

std::string UiTest::layoutFile(const std::string& json, const std::string& name) const {
    // The name is used as the complete asset path and returned unchanged; no folder is put in
    // front.
    assets.write(name, json);
    return name;
}

void UiTest::press(float x, float y, int id) {
    // Press, move and release form one gesture only if they carry the same id, as they do by
    // default.
    eng::Director::get().handleTouch(eng::EventDispatcher::Phase::Began, id, {x, y});
}
void UiTest::move(float x, float y, int id) {
    eng::Director::get().handleTouch(eng::EventDispatcher::Phase::Moved, id, {x, y});
}
void UiTest::release(float x, float y, int id) {
    eng::Director::get().handleTouch(eng::EventDispatcher::Phase::Ended, id, {x, y});
}

}  // namespace uitest
