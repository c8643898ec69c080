/*
 * Drives the course from one number, the hero's eye height, which update compares each frame with
 * the top of the stacked chunks, the next band and the current bamboo segment. Records move one
 * way: from the chunk pools, copied and raised to course height, into waiting, and from there as
 * sprites into one of four live lists. The stage lives in GlobalsData::_curLevel, outside this
 * object, and weights the choice of the next chunk. The pools must be filled before the first
 * chunk is stacked.
 */
#include "game/course/LayerMapManage.h"

#include <algorithm>

#include "engine/base/Clock.h"
#include "engine/base/Trace.h"
#include "engine/director/Director.h"
#include "engine/scene/Sprite.h"
#include "game/app/GameAssets.h"
#include "game/app/ReplaySession.h"
#include "game/course/FoundObj.h"
#include "game/course/GlobalsData.h"
#include "game/objects/ObjHero.h"
#include "game/objects/ObjIds.h"

namespace {

constexpr int kEndlessLevel = GlobalsData::kLevelCount - 1;
// Where the endless stage begins (the end of stage 16) and how long each of its levels lasts.
constexpr float kEndlessStart = 340 * LayerMapManage::kScreenHeight;
constexpr float kEndlessLevelHeight = 20 * LayerMapManage::kScreenHeight;
// A chunk is stacked once no more than this much stacked course is left above the eye height.
constexpr float kStackAhead = 1440;
// A bamboo segment is put in place this far above the eye height, 480 points before it shows.
constexpr float kBambooAhead = 1440;
constexpr const char* kBambooImage = game_assets::kBambooWall;

const std::int32_t* stageRow(int level) {
    // The clamp keeps a stage outside 0..17 within the table by using the nearest row.
    return GlobalsData::LEVEL_DIFFICULTY[std::clamp(level, 0, kEndlessLevel)];
}

}  // namespace

LayerMapManage* LayerMapManage::create() {
    return eng::createWith<LayerMapManage>();
}

bool LayerMapManage::init() {
    if (!eng::Layer::init()) return false;
    // The stage is static and outlives a run, so without this reset a new run would start at the
    // stage the last one reached.
    GlobalsData::_curLevel = 0;
    initData();
    initView();
    scheduleUpdate();
    return true;
}

void LayerMapManage::initData() {
    for (int kind = 0; kind < kKinds; ++kind)
        for (int i = 0; i < kChunksPerKind; ++i)
            pools[static_cast<std::size_t>(kind)][static_cast<std::size_t>(i)] = LayerMap::create(kind, i);
}

void LayerMapManage::initView() {
    baseHeight = topHeight = kCourseStart;
    // The opening chunk is fixed, kind 0 and index 0, and takes no random draw.
    LoadWaitObjType(0, 0);
    LoadBamboo();
}

LayerMap* LayerMapManage::getChunk(int kind, int index) const {
    if (kind < 0 || kind >= kKinds || index < 0 || index >= kChunksPerKind) return nullptr;
    return pools[static_cast<std::size_t>(kind)][static_cast<std::size_t>(index)].get();
}

const eng::RefVector<eng::Node>& LayerMapManage::getLive(int band) const {
    // The second + 4 and % 4 are for negative bands, whose remainder is negative in C++: band -1
    // gives -1, then 3.
    return live[static_cast<std::size_t>(((band % 4) + 4) % 4)];
}

void LayerMapManage::LoadWaitObjType(int kind, int index) {
    const float base = baseHeight;
    LayerMap* chunk = getChunk(kind, index);
    // A chunk whose file could not be read stands for one empty screen, so the course goes on.
    topHeight += chunk ? chunk->getPixelSize().height : kScreenHeight;
    if (chunk) {
        for (ObjType* r : chunk->getRecords()) {
            // Copied because the same chunk can be stacked again at another height; its own
            // records must keep heights counted from the chunk's bottom. A record at PY 96 stacked
            // at base 1920 waits at 2016.
            ObjType* copy = ObjType::create();
            copy->setPX(r->getPX());
            copy->setPY(r->getPY() + base);
            copy->setType(r->getType());
            copy->setTypeClass(r->getTypeClass());
            copy->setImgName(r->getImgName());
            waiting.pushBack(copy);
        }
    }
    baseHeight = topHeight;
    eng::Trace& trace = eng::Trace::get();
    if (trace.enabled())
        trace.emit("chunk", {{"kind", kind}, {"index", index}, {"base", base}, {"top", topHeight}});
}

int LayerMapManage::chooseKind(int level, long r) {
    const std::int32_t* e = stageRow(level);
    // With shares of 50 and 30, draws 0..49 give kind 0, 50..79 kind 1 and 80..99 kind 2.
    if (r < e[0]) return 0;
    if (r < e[0] + e[1]) return 1;
    return 2;
}

void LayerMapManage::randMapLoad() {
    // Must come right before the seed is drawn, as the mark applies to the next draw.
    replay::Session::get().courseDraw();  // a race takes the raced run's chunk seeds for it
    // Both numbers below follow from this one seed, so replaying the seed gives the same index,
    // and the same kind as long as the stage is the same.
    eng::sys::srand48(eng::sys::randomSeed());
    const int kind = chooseKind(GlobalsData::_curLevel, eng::sys::lrand48() % 100);
    const int index = static_cast<int>(eng::sys::lrand48() % kChunksPerKind);
    LoadWaitObjType(kind, index);
}

void LayerMapManage::judgeDiffLev(float eye) {
    const std::int32_t end = stageRow(GlobalsData::_curLevel)[3];
    if (end > 0) {
        if (static_cast<float>(end) * kScreenHeight < eye) {
            GlobalsData::_curLevel = std::min(GlobalsData::_curLevel + 1, kEndlessLevel);
            // In the staged part the counter simply follows the stage. In the endless part the
            // stage stays at 17 and the counter goes on alone.
            levelCounter = GlobalsData::_curLevel;
            announceLevel(levelCounter + 1);
        }
        return;
    }
    GlobalsData::_curLevel = kEndlessLevel;
    // Counts whole endless levels climbed. The start is 326400 and a level is 19200, so an eye
    // height of 345600 gives n = 1; with the counter at 17 that raises it to 18 and announces
    // level 19.
    const int n = static_cast<int>((eye - kEndlessStart) / kEndlessLevelHeight);
    if (n > levelCounter - kEndlessLevel) {
        ++levelCounter;
        announceLevel(levelCounter + 1);
    }
}

void LayerMapManage::announceLevel(int level) {
    if (onLevel_) onLevel_(level);
}

void LayerMapManage::LoadObj(int band) {
    const float low = static_cast<float>(band) * kBandHeight;
    const float high = low + kBandHeight;
    // Half-open, so a record exactly on a border belongs to the upper band and is not created
    // twice.
    auto inBand = [&](const ObjType* r) { return r->getPY() >= low && r->getPY() < high; };
    eng::RefVector<eng::Node>& list = live[static_cast<std::size_t>(((band % 4) + 4) % 4)];
    for (ObjType* r : waiting) {
        if (!inBand(r)) continue;
        eng::Sprite* obj = FoundObj::creatObj(r);
        if (!obj) continue;
        const eng::Size& size = obj->getContentSize();
        // The anchor is the centre: this puts the bottom-left corner on the record's point.
        obj->setPosition(r->getPX() + size.width / 2, r->getPY() + size.height / 2);
        addChild(obj, 0, r->getType() == OBJ_FRUIT ? NodeTag::kFruit : NodeTag::kBarrier);
        list.pushBack(obj);
    }
    // Done after the loop, so waiting does not change while it is walked. Records that gave no
    // object are dropped here too.
    waiting.eraseIf(inBand);
    nextBand = band + 1;
}

void LayerMapManage::removeObjects(int band) {
    // Bands 0, 1 and 2 ask for -3 to -1; a negative remainder cast to size_t would index far
    // outside live.
    if (band < 0) return;
    eng::RefVector<eng::Node>& list = live[static_cast<std::size_t>(band % 4)];
    for (eng::Node* obj : list)
        if (obj->getParent() == this) removeChild(obj);
    list.clear();
}

void LayerMapManage::LoadBamboo() {
    for (auto& [left, right] : bamboo) {
        left = eng::Sprite::create(kBambooImage);
        right = eng::Sprite::create(kBambooImage);
        for (eng::Sprite* s : {left, right}) {
            if (!s) continue;
            addChild(s, 0);
            s->setVisible(false);
        }
        // One image serves both walls; the left one is its mirror.
        if (left) left->setScaleX(-1);
    }
    changeBanboo(0);
}

void LayerMapManage::changeBanboo(int segment) {
    const eng::Size visible = eng::Director::get().getVisibleSize();
    // Three pairs take turns: segment 3 moves the pair that stood at segment 0.
    auto [left, right] = getBambooPair(segment);
    const float y = kScreenHeight * static_cast<float>(segment) + visible.height / 2;
    if (left) {
        left->setPosition(left->getContentSize().width / 2, y);
        left->setVisible(true);
    }
    if (right) {
        right->setPosition(visible.width - right->getContentSize().width / 2, y);
        right->setVisible(true);
    }
}

void LayerMapManage::update(float /*dt*/) {
    if (!hero_) return;
    const float eye = hero_->getEyeY();

    // Comes before the band step, which fills a band once its upper edge is at most 1440 above the
    // eye. That is the same distance at which a chunk is stacked, so the records are waiting in
    // time. The stage is judged first because the draw uses its shares.
    if (eye >= topHeight - kStackAhead) {
        judgeDiffLev(eye);
        randMapLoad();
    }

    // One band a frame: from eye height 0, bands 0, 1 and 2 are filled on successive frames, and
    // band 3 waits for 480.
    if (eye >= static_cast<float>(nextBand) * kBandHeight - kScreenHeight) {
        const int band = nextBand;
        // Counted before removeObjects empties the list.
        const std::size_t removed = band >= 3 ? getLive(band - 3).size() : 0;
        // Frees the list that band + 1 will use, as band - 3 and band + 1 share a slot: filling
        // band 3 clears band 0's list for band 4.
        removeObjects(band - 3);
        const std::size_t before = getLive(band).size();
        LoadObj(band);
        eng::Trace& trace = eng::Trace::get();
        if (trace.enabled())
            trace.emit("band",
                       {{"band", band}, {"created", getLive(band).size() - before}, {"removed", removed}});
    }

    // At eye height 480 t reaches 2, and segment 2 starts at 1920, exactly 1440 above.
    const float t = (eye + kBambooAhead) / kScreenHeight;
    if (t > static_cast<float>(bambooSegment)) {
        bambooSegment = static_cast<int>(t);
        changeBanboo(bambooSegment);
    }
}
