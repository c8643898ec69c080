/*
 * Loads the files the game ships through the engine's own readers and turns whatever the game
 * could not build on into one-line messages. checkAssets() resets the engine, starts an empty
 * scene and runs one Checker, which walks the expectation tables of game_assets kind by kind.
 * Engine log lines and the checker's own findings land in the same list, so its length before and
 * after a read tells whether the reader has already explained a failure. File names gather in a
 * set, which gives the asset count.
 */
#include "tools/assetcheck/AssetCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <span>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/files/FileSystem.h"
#include "engine/formats/tmx/TileMap.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/text/LabelBMFont.h"
#include "engine/ui/Button.h"
#include "engine/ui/ComArmature.h"
#include "engine/ui/ComLayout.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/NodeText.h"
#include "engine/ui/SceneReader.h"
#include "engine/ui/TextBMFont.h"
#include "game/app/GameAssets.h"
#include "game/course/LayerMap.h"
#include "game/course/LayerMapManage.h"

namespace assetcheck {

namespace {

namespace ga = game_assets;
using ga::Need;
using ga::Tagged;

// The hero's body spans x 25..75 on the left wall and 465..515 on the right one.
constexpr float kLeftLaneEnd = 75, kRightLaneStart = 465;
// A ranking row centres its title at (200, 70) and its distance, black Arial 40, at (330, 70); Arial
// digits are 0.556 em wide (measured fonts vary with the machine's font fallback).
constexpr float kRowTitleX = 200, kRowDistanceX = 330, kRowCentreY = 70, kRowGap = 8;
// Four digits at 0.556 em and 40 points come to 88.96 wide, so the distance reaches 44.48 to
// either side of its centre.
constexpr float kDistanceWidth = 4 * 0.556f * 40, kDistanceHeight = 46;
// Tags of the ranking rows in the layout, both ends included: eight rows.
constexpr int kFirstRow = 100, kLastRow = 107;
constexpr int kHudDistanceTags[] = {456, 458};

// A length as the messages give it: whole, or to one decimal.
std::string num(float v) {
    // 540 gives "540" and 12.34 gives "12.3". A tiny negative such as -0.04 prints as "-0.0", is
    // cut to "-0" and comes out as "0".
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(v));
    std::string s = text;
    if (s.ends_with(".0")) s.resize(s.size() - 2);
    return s == "-0" ? "0" : s;
}

std::string size(const eng::Size& s) {
    return num(s.width) + " × " + num(s.height);
}

// The file name of ranking title i, counted from 0; both the image check and the row check build
// it here, so they look at the same files.
std::string rankTitle(int i) {
    char name[64];
    std::snprintf(name, sizeof name, game_assets::kRankTitleFormat, i);
    return name;
}

// The root widget of the UI layout a node carries as a component. Null when the node is null, has
// no component under the default name, or has one of another type, so callers need a single test.
eng::ui::Widget* layoutOf(eng::Node* node) {
    auto* c =
        node ? dynamic_cast<eng::ComLayout*>(node->getComponent(eng::ComLayout::kDefaultName)) : nullptr;
    return c ? c->getWidget() : nullptr;
}

// Accepts null, so the result of a failed create can be passed straight in; null also when the
// armature has no animation or the animation no data.
const eng::AnimationData* animationOf(eng::Armature* armature) {
    return armature && armature->getAnimation() ? armature->getAnimation()->getAnimationData() : nullptr;
}

// Collects the problems of one pass over the assets. While it lives, the engine's log writes into
// its report, so it must neither be copied nor outlived by the capture, and only one can capture
// at a time.
class Checker {
public:
    Checker() { eng::log::setCapture(&report_.problems); }
    ~Checker() { eng::log::setCapture(nullptr); }
    Checker(const Checker&) = delete;
    Checker& operator=(const Checker&) = delete;

    Report run() {
        armatures();
        images();
        layouts();
        sceneFiles();
        fonts();
        chunks();
        sounds();
        // Counts distinct files: one that several checks touch, such as a ranking title, counts
        // once.
        report_.assets = static_cast<int>(files_.size());
        // The engine reports some faults once per use; one line each is enough.
        std::set<std::string> seen;
        // insert() reports false for a line already seen, so the first of several equal lines
        // stays and the order is kept. This must wait until the checks are over, because they
        // compare positions in the list.
        std::erase_if(report_.problems, [&](const std::string& p) { return !seen.insert(p).second; });
        return std::move(report_);
    }

private:
    void fail(const std::string& file, const std::string& what) {
        report_.problems.push_back(file + ": " + what);
    }
    // The current length of the problem list. Take it just before calling a reader and hand it to
    // failed() if the reader returns nothing.
    std::size_t mark() const { return report_.problems.size(); }
    // After a reader returned nothing: says so unless the reader already did.
    void failed(std::size_t mark, const std::string& file, const char* what) {
        if (report_.problems.size() == mark) fail(file, what);
    }
    void checked(const std::string& file) { files_.insert(file); }

    // An image as the game makes it; nullopt (reported) when it cannot be loaded.
    std::optional<eng::Size> image(const std::string& file) {
        checked(file);
        const std::size_t before = mark();
        eng::Sprite* s = eng::Sprite::create(file);
        if (!s) {
            failed(before, file, "cannot be loaded");
            return std::nullopt;
        }
        return s->getContentSize();
    }

    // [SECTION] Skeletal animations

    // Movement i of `loops` must loop ('L') or play once ('O').
    // `who` names the armature in the messages.
    void loopFlags(const eng::AnimationData& anim, const std::string& who, const char* loops,
                   const std::string& file) {
        // One letter per movement the game plays, by index: "LOL" wants movements 0 and 2 to loop
        // and movement 1 to play once. Movements beyond the string are not looked at.
        const int wanted = static_cast<int>(std::strlen(loops));
        if (anim.getMovementCount() < wanted)
            fail(file, who + " has " + std::to_string(anim.getMovementCount()) +
                           " movements, the game plays " + std::to_string(wanted));
        // With too few movements the shortage is reported above, and those that do exist are still
        // compared.
        for (int i = 0; i < std::min(wanted, anim.getMovementCount()); ++i) {
            const eng::MovementData* m = anim.getMovement(i);
            const bool loop = loops[i] == 'L';
            if (m && m->loop() != loop)
                fail(file, who + " movement " + std::to_string(i) + " (\"" + m->name() + "\") " +
                               (loop ? "plays once; the game needs it to loop"
                                     : "loops; the game needs it to play once"));
        }
    }

    void armatures() {
        auto& cache = eng::ArmatureDataManager::get();
        for (const ga::ArmatureFiles& a : ga::kRunArmatures) {
            for (const char* f : {a.image, a.plist, a.exportJson}) checked(f);
            // The mark is taken again before the armature is created. Otherwise a message logged
            // by a registration that succeeded would pass for the explanation of a create that
            // failed silently.
            std::size_t before = mark();
            if (!cache.addArmatureFileInfo(a.image, a.plist, a.exportJson)) {
                failed(before, a.exportJson, "cannot be registered");
                continue;
            }
            before = mark();
            eng::Armature* armature = eng::Armature::create(a.armature);
            const eng::AnimationData* anim = animationOf(armature);
            if (!anim) {
                if (mark() == before)
                    fail(a.exportJson, std::string("holds no armature \"") + a.armature + "\"");
                continue;
            }
            loopFlags(*anim, std::string("armature \"") + a.armature + "\"", a.loops, a.exportJson);
            // Runs only once the animation data is known to exist, since keyedBones takes it by
            // reference.
            keyedBones(*armature, *anim, a);
        }
    }

    // The bones whose display the game switches are there, show something, and are keyed in the
    // first movement (the display only changes where keys are).
    void keyedBones(eng::Armature& armature, const eng::AnimationData& anim, const ga::ArmatureFiles& a) {
        // Stays null when the animation has no movements; then each bone found below is reported
        // as having no frames.
        const eng::MovementData* first =
            anim.movementNames().empty() ? nullptr : anim.getMovement(anim.movementNames().front());
        for (const char* name : a.keyedBones) {
            const std::string where = std::string("armature \"") + a.armature + "\" bone \"" + name + "\"";
            eng::Bone* bone = armature.getBone(name);
            if (!bone) {
                fail(a.exportJson,
                     std::string("armature \"") + a.armature + "\" has no bone \"" + name + "\"");
                continue;
            }
            // A bone that shows nothing does not end its checks, so a bone can be reported here
            // and again for its missing keys.
            if (!bone->getDisplayRenderNode()) fail(a.exportJson, where + " shows nothing");
            const eng::MovementBoneData* keys = first ? first->getMovementBoneData(name) : nullptr;
            if (!keys || keys->frames().empty())
                fail(a.exportJson, where + " has no frames in the first movement");
        }
    }

    // [SECTION] Images

    void images() {
        for (const ga::FixedImage& f : ga::kFixedImages) {
            auto got = image(f.file);
            if (!got) continue;
            // A width or height of 0 in the table means that side is free. An entry of 540 × 0
            // accepts any height but only a width of exactly 540.
            const bool widthOff = f.width > 0 && got->width != f.width;
            const bool heightOff = f.height > 0 && got->height != f.height;
            if (!widthOff && !heightOff) continue;
            // The message names only the sides the table fixes. One side is off by now, so when
            // neither of the first two branches fits, the width is the fixed one.
            if (f.width > 0 && f.height > 0)
                fail(f.file, "is " + size(*got) + ", the game builds on " + size({f.width, f.height}));
            else if (f.height > 0)
                fail(f.file, "is " + num(got->height) + " high, the game builds on " + num(f.height));
            else
                fail(f.file, "is " + num(got->width) + " wide, the game builds on " + num(f.width));
        }
        for (const ga::DigitStrip& s : ga::kDigitStrips) {
            auto got = image(s.file);
            // A strip holds the digits side by side in one row: cells of 20 × 30 need an image of
            // exactly 200 × 30.
            const eng::Size want(10 * s.cellWidth, s.cellHeight);
            if (got && *got != want)
                fail(s.file, "is " + size(*got) + "; ten cells of " + size({s.cellWidth, s.cellHeight}) +
                                 " in one row make " + size(want));
        }
        for (const char* file : ga::kBanners) shows(file);
        bars();
        for (int i = 0; i < ga::kRankTitles; ++i) shows(rankTitle(i));
    }

    // For images whose size the game leaves open: they must load and have some area. image() has
    // already reported one that does not load.
    void shows(const std::string& file) {
        auto got = image(file);
        if (got && (got->width <= 0 || got->height <= 0)) fail(file, "is empty");
    }

    void bars() {
        auto frame = image(ga::kBarFrame);
        auto fill = image(ga::kBarFill);
        // The fill may be smaller than the frame but not larger on either side, and its width may
        // not be 0. The comparison is skipped when either image is missing, which image() has
        // reported.
        if (frame && fill && (fill->width <= 0 || fill->width > frame->width || fill->height > frame->height))
            fail(ga::kBarFill, "is " + size(*fill) + "; the fill must fit the frame " +
                                   std::string(ga::kBarFrame) + " (" + size(*frame) + ")");
        for (const char* icon : ga::kBarIcons) {
            auto got = image(icon);
            if (frame && got && *got != *frame)
                fail(icon, "is " + size(*got) + "; icons are drawn frame-sized, and the frame " +
                               std::string(ga::kBarFrame) + " is " + size(*frame));
        }
    }

    // [SECTION] Layouts and scene files

    void tags(eng::Node* parent, std::span<const Tagged> wanted, const std::string& file,
              const std::string& in) {
        // Looks up direct children only, so the table has to mirror the nesting of the file.
        // Nested calls lengthen `in`: a tag 12 missing from the layout on node 3 below node 2
        // reads "no direct child tagged 12 in the layout of 3 under 2".
        for (const Tagged& t : wanted) {
            const std::string tag = std::to_string(t.tag);
            eng::Node* node = parent->getChildByTag(t.tag);
            if (!node) {
                fail(file, "no direct child tagged " + tag + in);
                continue;
            }
            switch (t.need) {
                case Need::Node:
                    if (!t.children.empty()) tags(node, t.children, file, " under " + tag + in);
                    break;
                case Need::Button:
                    if (!dynamic_cast<eng::ui::Button*>(node)) fail(file, tag + in + " is no button");
                    break;
                case Need::Label:
                    // Stricter than Need::Text below: the node must be a bitmap-font label and
                    // also accept a number. The sample text stays in the node, so later checks
                    // have to set their own.
                    if (!dynamic_cast<eng::ui::TextBMFont*>(node))
                        fail(file, tag + in + " is no bitmap-font label");
                    else if (!eng::ui::setNodeText(node, "1500"))
                        fail(file, tag + in + " takes no number");
                    break;
                case Need::Text:
                    if (!eng::ui::setNodeText(node, "1500")) fail(file, tag + in + " takes no text");
                    break;
                case Need::Layout:
                    // The wanted children hang under the component's root widget, not under the
                    // node itself, so the search goes on from there.
                    if (eng::ui::Widget* root = layoutOf(node))
                        tags(root, t.children, file, " in the layout of " + tag + in);
                    else
                        fail(file, "node " + tag + in + " carries no UI layout");
                    break;
                case Need::Armature:
                    armatureNode(node, t, file, tag + in);
                    break;
            }
        }
    }

    void armatureNode(eng::Node* node, const Tagged& t, const std::string& file, const std::string& where) {
        auto* com = dynamic_cast<eng::ComArmature*>(node->getComponent(eng::ComArmature::kDefaultName));
        eng::Armature* armature = com ? com->getArmature() : nullptr;
        const eng::AnimationData* anim = animationOf(armature);
        if (!anim) {
            fail(file, "node " + where + " carries no skeletal animation");
            return;
        }
        const std::string name = armature->getArmatureData() ? armature->getArmatureData()->name() : "";
        // A table entry without an armature name accepts whichever armature the node plays.
        if (t.armature && name != t.armature) {
            fail(file,
                 "node " + where + " plays armature \"" + name + "\", the game needs \"" + t.armature + "\"");
            // The loop letters describe the armature the game needs; held against another one they
            // would only add misleading lines.
            return;
        }
        // Entries without loop letters end here: having an animation, and the right armature if
        // one is named, is enough.
        if (t.loops) loopFlags(*anim, "node " + where + " armature \"" + name + "\"", t.loops, file);
    }

    void layouts() {
        for (const ga::TaggedFile& f : ga::kLayouts) {
            checked(f.file);
            const std::size_t before = mark();
            eng::ui::Widget* root = eng::ui::loadLayout(f.file);
            if (!root) {
                failed(before, f.file, "cannot be loaded");
                continue;
            }
            tags(root, f.tags, f.file, "");
            // Wrapping one side in std::string compares the characters of the names rather than
            // the addresses of two literals.
            if (f.file == std::string(ga::kHudLayout)) hudClearOfLanes(root);
            if (f.file == std::string(ga::kRankingLayout)) rankingRows(root);
        }
    }

    // The distance and best labels, six digits long, stay between the climbing lanes.
    void hudClearOfLanes(eng::ui::Widget* hud) {
        eng::Scene* scene = eng::Director::get().getRunningScene();
        if (!scene) return;
        // World coordinates follow the parent chain, so the layout is measured inside the running
        // scene that checkAssets() started, and taken out again below.
        scene->addChild(hud);
        for (int tag : kHudDistanceTags) {
            eng::Node* label = hud->getChildByTag(tag);
            // Six nines stand for the longest number; the text has to be set before measuring,
            // since the label's width follows from it.
            if (!label || !eng::ui::setNodeText(label, "999999")) continue;  // reported with the tags
            const eng::Vec2 a = label->convertToWorldSpace({0, 0});
            const eng::Vec2 b =
                label->convertToWorldSpace({label->getContentSize().width, label->getContentSize().height});
            // Takes the smaller and larger x of two opposite corners, so a mirrored label still
            // gives left before right.
            const float left = std::min(a.x, b.x), right = std::max(a.x, b.x);
            // Touching a lane counts as a fault: a label from 75 to 300 fails, one from 75.5 to
            // 300 passes.
            if (left <= kLeftLaneEnd || right >= kRightLaneStart)
                fail(ga::kHudLayout, "label " + std::to_string(tag) + " spans x " + num(left) + ".." +
                                         num(right) + " with six digits; it must stay inside " +
                                         num(kLeftLaneEnd) + ".." + num(kRightLaneStart) +
                                         ", clear of the climbing lanes");
        }
        hud->removeFromParent();
    }

    // Each row has room for the tallest title and a four-digit distance, and no title runs into it.
    void rankingRows(eng::ui::Widget* board) {
        // Titles are centred, so the room to the right of the centre counts twice: 330 - 44.48 - 8
        // - 200 = 77.52, doubled 155.04. A title 155 wide passes, one 156 wide does not.
        const float widest = 2 * (kRowDistanceX - kDistanceWidth / 2 - kRowGap - kRowTitleX);
        // Starts from the height of the distance text, so rows are held to that even when the
        // titles are lower or missing.
        float tallest = kDistanceHeight;
        for (int i = 0; i < ga::kRankTitles; ++i) {
            eng::Sprite* s = eng::Sprite::create(rankTitle(i));  // reported by images() when missing
            if (!s) continue;
            const eng::Size title = s->getContentSize();
            if (title.width > widest)
                fail(rankTitle(i), "is " + num(title.width) + " wide; wider than " + num(std::floor(widest)) +
                                       " it runs into the distance of its ranking row");
            tallest = std::max(tallest, title.height);
        }
        for (int row = kFirstRow; row <= kLastRow; ++row) {
            eng::Node* node = board->getChildByTag(row);
            if (!node) continue;  // reported with the tags
            const eng::Size got = node->getContentSize();
            // The row has to reach the right end of the distance, 330 + 44.48 = 374.48, and the
            // top of the tallest title around y 70. With nothing taller than 46 that makes 93, and
            // the message rounds up to 375 × 93.
            const eng::Size need(kRowDistanceX + kDistanceWidth / 2, kRowCentreY + tallest / 2);
            if (got.width < need.width || got.height < need.height)
                fail(ga::kRankingLayout, "row " + std::to_string(row) + " is " + size(got) +
                                             "; its title and distance need " + num(std::ceil(need.width)) +
                                             " × " + num(std::ceil(need.height)));
        }
    }

    void sceneFiles() {
        for (const ga::TaggedFile& f : ga::kSceneFiles) {
            checked(f.file);
            const std::size_t before = mark();
            // Scene files go through the same tag check as layouts, but start from a plain node;
            // layouts and armatures inside them are reached through the components the table asks
            // for.
            eng::Node* root = eng::ui::loadSceneFile(f.file);
            if (!root) {
                failed(before, f.file, "cannot be loaded");
                continue;
            }
            tags(root, f.tags, f.file, "");
        }
    }

    // [SECTION] Fonts, chunks, sounds

    void fonts() {
        for (const char* f : ga::kFonts) {
            checked(f);
            const std::size_t before = mark();
            if (!eng::BMFont::load(f)) failed(before, f, "cannot be loaded");
        }
    }

    // Takes the file names from LayerMap and the counts from LayerMapManage, so a change to the
    // course's numbering there carries over to this check.
    void chunks() {
        for (int kind = 0; kind < LayerMapManage::kKinds; ++kind)
            for (int i = 0; i < LayerMapManage::kChunksPerKind; ++i) chunk(LayerMap::fileName(kind, i));
    }

    void chunk(const std::string& path) {
        checked(path);
        const std::size_t before = mark();
        std::optional<eng::tmx::Map> map = eng::tmx::loadMap(path);
        if (!map) {
            failed(before, path, "cannot be read");
            return;
        }
        const ChunkContents c = LayerMap::readContents(*map);
        // The index of the object layer has to be below the number of tile layers. With too few
        // layers there are no objects to judge, so one line is enough and the rest is left out.
        if (c.tileLayers <= LayerMap::kFirstObjectLayer) {
            fail(path, LayerMap::problemLine(c));
            return;
        }
        for (const ChunkSkip& s : c.skipped) fail(path, s.describe());
        if (c.width != ga::kChunkWidth)
            fail(path, "is " + num(c.width) + " points wide; the course is " + num(ga::kChunkWidth));
        if (c.height < ga::kChunkMinHeight)
            fail(path,
                 "is " + num(c.height) + " points high; a chunk is at least " + num(ga::kChunkMinHeight));
        // When objects were skipped, the lines above already say why the chunk is empty.
        if (c.records.empty() && c.skipped.empty()) fail(path, "places no object");
        for (const ChunkRecord& r : c.records) {
            const std::string at = " at (" + num(r.PX) + ", " + num(r.PY) + ")";
            const bool pickup = r.type == OBJ_FRUIT;
            // Pickups and obstacles count their classes separately, so the same class number can
            // be valid for one and not for the other.
            const int classes = pickup ? ga::kPickupClasses : ga::kObstacleClasses;
            if (r.typeClass < 0 || r.typeClass >= classes)
                fail(path, std::string(pickup ? "pickup" : "obstacle") + at + " has class " +
                               std::to_string(r.typeClass) + "; only classes 0-" +
                               std::to_string(classes - 1) + " have animations");
            // The ranges are open at opposite ends: x may be 0 but not the width, y may be the
            // height but not 0. In a 540 × 480 chunk (0, 480) is inside, while (540, 480) and (0,
            // 0) are outside.
            if (r.PX < 0 || r.PX >= c.width || r.PY <= 0 || r.PY > c.height)
                fail(path, std::string(pickup ? "pickup" : "obstacle") + at + " lies outside the chunk");
        }
    }

    void sounds() {
        std::vector<std::string> all{ga::kMenuMusic, ga::kButtonSound};
        all.insert(all.end(), std::begin(ga::kEffects), std::end(ga::kEffects));
        all.insert(all.end(), std::begin(ga::kPreloadedEffects), std::end(ga::kPreloadedEffects));
        for (const std::string& s : all) {
            // The lists may name a sound more than once, and decoding is the costly part, so each
            // file is tried a single time.
            if (files_.count(s)) continue;
            checked(s);
            // Resolved through the asset roots first, because canDecode takes a real path; this
            // also keeps a missing file apart from a damaged one.
            auto file = eng::FileSystem::get().resolve(s);
            std::string error;
            if (!file)
                fail(s, "not found");
            else if (!eng::AudioEngine::canDecode(file->string(), &error))
                fail(s, "does not decode: " + error);
        }
    }

    Report report_;
    std::set<std::string> files_;
};

// The director and the autoreleased objects go before the caches, so that what they hold is let go
// first. Emptying the caches makes the check read from the files rather than reuse what the
// process loaded earlier.
void resetEngine() {
    eng::Director::reset();
    eng::AutoreleasePool::instance().drain();
    eng::ArmatureDataManager::get().clear();
    eng::SpriteFrameCache::get().clear();
    eng::TextureCache::get().clear();
    eng::BMFont::clearCache();
}

}  // namespace

Report checkAssets() {
    resetEngine();
    eng::Director::get().runWithScene(eng::Scene::create());
    // The temporary Checker is destroyed at the end of this statement, which ends the log capture
    // before the engine is reset; the report has been moved out by then.
    Report report = Checker().run();
    resetEngine();
    return report;
}

}  // namespace assetcheck
