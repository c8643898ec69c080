/*
 * Turns text items into one picture: each item is built into an engine node, the nodes are stacked
 * in a scene, some frames run on a virtual clock in a software renderer, and the pixels are read
 * back and saved as a PNG. Parsing and asset-folder lookup prepare the request. The game's
 * armature exports are registered when an armature or chunk item first needs them; a second path
 * lists their movements without drawing. All steps share the engine's captured diagnostics, whose
 * first line becomes the error text, and its singletons, so one render or listing must finish
 * before another starts.
 */
#include "tools/preview/Preview.h"

#include <SDL_image.h>

#include <charconv>
#include <cmath>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/files/FileSystem.h"
#include "engine/formats/armature/ArmatureReader.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/SceneReader.h"
#include "game/app/GameAssets.h"
#include "game/course/LayerMap.h"
#include "game/objects/ObjBarrier.h"
#include "game/objects/ObjFruit.h"

namespace preview {

namespace fs = std::filesystem;

namespace {

// The menu scene file names the intro's export in its armature component.
using game_assets::kMenuScene;

// Added in this order, so the second image lies over the first.
constexpr const char* kBackdrop[] = {"bg/m1_bk.png", "bg/m1_bk2.png"};
constexpr const char* kBambooImage = "bg/m1.png";
constexpr const char* kObstacleArmature = "zhudang";
// The game draws the hero at half the size of its export.
constexpr const char* kHeroArmature = "renzhe";
constexpr float kHeroScale = 0.5f;
// The hero's skill overlays (fire; shield back and front), hidden until a skill is on.
constexpr const char* kHeroOverlays[] = {"Layer5", "Layer6", "Layer7"};

const eng::Vec2 kCentre{kWidth / 2.0f, kHeight / 2.0f};
constexpr eng::Color4B kBackground{128, 128, 128, 255};

// A whole non-negative decimal number, or nullopt.
std::optional<int> wholeNumber(std::string_view text, int max) {
    int value = 0;
    if (text.empty()) return std::nullopt;
    // from_chars skips no spaces and takes no plus sign, but it does read "-5", hence the test for
    // negative values below. "12x" stops at the x and fails the end test; a number too large for
    // int sets ec.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > max)
        return std::nullopt;
    return value;
}

// Splits "BODY@N" into BODY and N when the text after the last '@' is a number.
std::pair<std::string, std::optional<int>> splitAt(const std::string& text) {
    // The last '@' counts, so "a@b@12" gives "a@b" and 12.
    const auto at = text.rfind('@');
    if (at == std::string::npos) return {text, std::nullopt};
    auto n = wholeNumber(std::string_view(text).substr(at + 1), 1 << 20);
    // A tail that is empty, not a number or above the limit is no error: the text comes back
    // whole, so a path may itself contain an '@'.
    if (!n) return {text, std::nullopt};
    return {text.substr(0, at), n};
}

// Collects the armature exports named in a scene file's tree.
void collectExports(const eng::ui::SceneNodeDef& node, std::vector<const eng::ui::ComponentDef*>& out) {
    // The pointers lead into the tree that was passed in and hold only while that tree lives.
    for (const auto& c : node.components)
        if (c.type == eng::ui::ComponentDef::Type::Armature && !c.exportJson.empty()) out.push_back(&c);
    for (const auto& child : node.children) collectExports(child, out);
}

// Owns its strings, so an entry outlives the scene tree it was read from.
struct ExportFiles {
    std::string image, plist, exportJson;
};

// Lists the run's exports first, then those the menu scene names at any depth. Repeats are kept;
// registerAll skips them. On failure it returns nullopt and sets `error` to the first captured
// diagnostic, or to a plain message when the engine reported nothing.
std::optional<std::vector<ExportFiles>> gameExports(std::string& error, std::vector<std::string>& lines) {
    std::vector<ExportFiles> out;
    for (const auto& a : game_assets::kRunArmatures) out.push_back({a.image, a.plist, a.exportJson});
    auto menu = eng::ui::readSceneFile(kMenuScene);
    if (!menu) {
        error = lines.empty() ? std::string(kMenuScene) + ": cannot be read" : lines.front();
        return std::nullopt;
    }
    // Points into `menu`, which dies on return; the loop below therefore copies the strings out.
    std::vector<const eng::ui::ComponentDef*> named;
    collectExports(menu->root, named);
    for (const auto* c : named) out.push_back({c->image, c->plist, c->exportJson});
    return out;
}

// Captures the engine's diagnostics for as long as it lives.
class Capture {
public:
    // The engine writes through this pointer, so the object must stay where it is while it
    // captures; that is why copying is deleted.
    Capture() { eng::log::setCapture(&lines); }
    // Ends capturing altogether instead of restoring an earlier target. Captures must not be
    // nested: when an inner one ended, the outer would collect nothing more. Helpers therefore
    // take the lines as a parameter.
    ~Capture() { eng::log::setCapture(nullptr); }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    std::vector<std::string> lines;
};

// Stops at the first export that fails; those registered before it stay registered. It can be
// called again, since exports already known are skipped.
bool registerAll(std::string& error, std::vector<std::string>& lines) {
    auto exports = gameExports(error, lines);
    if (!exports) return false;
    auto& manager = eng::ArmatureDataManager::get();
    for (const auto& e : *exports) {
        if (manager.isRegistered(e.exportJson)) continue;
        if (!manager.addArmatureFileInfo(e.image, e.plist, e.exportJson)) {
            error = lines.empty() ? e.exportJson + ": cannot be registered" : lines.front();
            return false;
        }
    }
    return true;
}

// Starts `index` at its first frame without a blend from the setup pose, as a preview should.
void playFromStart(eng::Armature* armature, int index) {
    // The order matters: starting the movement comes first, the jump to frame 0 then drops the
    // blend but leaves the animation paused, and without the final resume the frames run later
    // would not move it.
    auto* animation = armature->getAnimation();
    animation->playWithIndex(index);
    animation->gotoAndPause(0);
    animation->resume();
}

// Scene files leave the first movement to the game's code (the menu starts its intro so); the
// preview starts movement 0 of every armature the file did not start.
void startIdleArmatures(eng::Node* node) {
    // The search ends at an armature, so nothing below one is started. A negative index means no
    // movement was chosen yet, and an armature without movements is left alone.
    if (auto* a = dynamic_cast<eng::Armature*>(node)) {
        if (a->getAnimation()->getCurrentMovementIndex() < 0 && a->getAnimation()->getMovementCount() > 0)
            playFromStart(a, 0);
        return;
    }
    for (eng::Node* child : node->getChildren()) startIdleArmatures(child);
}

// False for an unknown armature as well as for an index out of range, so callers can fall back to
// a plain box in both cases.
bool hasMovement(const std::string& armature, int index) {
    const auto* data = eng::ArmatureDataManager::get().getArmatureData(armature);
    return data && index >= 0 && index < data->animation().getMovementCount();
}

// A flat box of `size` centred on its position (objects without an animation).
eng::Node* box(eng::Size size, eng::Color4B color) {
    auto* layer = eng::LayerColor::create(color, size.width, size.height);
    if (!layer) return nullptr;
    layer->setAnchorPoint({0.5f, 0.5f});
    return layer;
}

// Builds nodes without attaching them; the caller adds each to the scene. Nodes of an item that
// fails halfway are left to the autorelease pool, which render drains.
class Builder {
public:
    explicit Builder(std::vector<std::string>& lines) : lines_(lines) {}

    // The node for one item, or null with `problem` set.
    eng::Node* build(const std::string& item, std::string& problem) {
        // Splits at the first colon, so the rest may hold more of them: "layout:publish/Ui_3.json"
        // gives "layout" and "publish/Ui_3.json". Without a colon both parts stay empty and the
        // text ends at the last message below.
        const auto colon = item.find(':');
        const std::string kind = colon == std::string::npos ? "" : item.substr(0, colon);
        const std::string what = colon == std::string::npos ? "" : item.substr(colon + 1);
        if (what.empty() && !kind.empty()) return fail(problem, "names no file");
        if (kind == "layout") return layout(what, problem);
        if (kind == "scene") return scene(what, problem);
        if (kind == "armature") return armature(what, problem);
        if (kind == "chunk") return chunk(what, problem);
        if (kind == "image") return image(what, problem);
        return fail(problem, "not an item (layout:, scene:, armature:, chunk: or image: and a path)");
    }

private:
    eng::Node* fail(std::string& problem, const std::string& what) {
        // A captured diagnostic replaces the caller's text, being closer to the cause. render
        // stops at the first item that leaves one, so a line from an earlier item cannot turn up
        // here.
        problem = lines_.empty() ? what : lines_.front();
        return nullptr;
    }

    eng::Node* layout(const std::string& path, std::string& problem) {
        eng::ui::Widget* root = eng::ui::loadLayout(path);
        if (!root) return fail(problem, "the layout cannot be built");
        // Centre the root whatever its size and anchor (layouts are made for the full screen).
        const eng::Size size = root->getContentSize();
        // The position is that of the anchor point, so the anchor's share of the scaled size is
        // added to the lower-left corner. At a scaled width of 200, the left edge belongs at
        // kWidth / 2 - 100; anchor 0 gives that x, anchor 0.5 gives kWidth / 2.
        const eng::Vec2 anchor = root->getAnchorPoint();
        const float w = size.width * root->getScaleX(), h = size.height * root->getScaleY();
        root->setPosition((kWidth - w) / 2 + anchor.x * w, (kHeight - h) / 2 + anchor.y * h);
        return root;
    }

    eng::Node* scene(const std::string& path, std::string& problem) {
        eng::Node* root = eng::ui::loadSceneFile(path);
        if (!root) return fail(problem, "the scene file cannot be built");
        // The root keeps the position the file gives it; unlike a layout, it is not centred.
        startIdleArmatures(root);
        return root;
    }

    eng::Node* image(const std::string& path, std::string& problem) {
        eng::Sprite* sprite = eng::Sprite::create(path);
        if (!sprite) return fail(problem, "the image cannot be loaded");
        sprite->setPosition(kCentre);
        return sprite;
    }

    // Registers at most once for each Builder, and only when an item needs it, so layouts and
    // images can be drawn without the export files. A failure is not remembered.
    bool ensureExports(std::string& problem) {
        if (registered_) return true;
        if (!registerAll(problem, lines_)) return false;
        registered_ = true;
        return true;
    }

    eng::Node* armature(const std::string& text, std::string& problem) {
        // The frame is cut off before the name is split: "a#run@12" becomes "a#run" and 12, then
        // "a" and "run".
        auto [body, frame] = splitAt(text);
        const auto hash = body.find('#');
        // Refuses a missing '#', an empty name and an empty movement.
        if (hash == std::string::npos || hash == 0 || hash + 1 == body.size())
            return fail(problem, "write armature:NAME#MOVEMENT or armature:NAME#MOVEMENT@FRAME");
        const std::string name = body.substr(0, hash), movement = body.substr(hash + 1);
        if (!ensureExports(problem)) return nullptr;
        const auto* data = eng::ArmatureDataManager::get().getArmatureData(name);
        if (!data) return fail(problem, "no export of the game has armature \"" + name + "\"");
        const auto& animation = data->animation();
        // A name wins over an index: "2" means the movement called "2" if there is one, and
        // otherwise the third movement, as indices start at 0.
        int index = animation.indexOf(movement);
        if (index < 0) {
            auto n = wholeNumber(movement, 1 << 20);
            if (!n || *n >= animation.getMovementCount())
                return fail(problem, "armature \"" + name + "\" has no movement \"" + movement +
                                         "\" (it has " + std::to_string(animation.getMovementCount()) + ")");
            index = *n;
        }
        const int duration = animation.getMovement(index)->duration();
        // The end itself is allowed: with a duration of 30, frame 30 is accepted and 31 refused.
        if (frame && *frame > duration)
            return fail(problem, "frame " + std::to_string(*frame) + " is past the end of movement \"" +
                                     movement + "\" (" + std::to_string(duration) + " frames)");
        eng::Armature* node = eng::Armature::create(name);
        if (!node) return fail(problem, "the armature cannot be built");
        playFromStart(node, index);
        // Stays paused here, so the picture shows exactly this frame however many frames render
        // runs. Without a frame the movement plays on from its start.
        if (frame) node->getAnimation()->gotoAndPause(*frame);
        node->setPosition(kCentre);
        if (name == kHeroArmature) {
            node->setScale(kHeroScale);
            // Bones that are missing or have no display are passed over.
            for (const char* bone : kHeroOverlays)
                if (eng::Bone* b = node->getBone(bone))
                    if (eng::Node* display = b->getDisplayRenderNode()) display->setVisible(false);
        }
        return node;
    }

    // The course as the game lays it out: backdrop, the bamboo walls each screen high, then the
    // objects (pickups centred on their point, obstacles with their bottom-left corner on it).
    eng::Node* chunk(const std::string& text, std::string& problem) {
        // For a chunk the number is a height in points: "map/a1.tmx@300" starts the view 300
        // points up.
        auto [path, from] = splitAt(text);
        // Must come before the objects are made: hasMovement finds only registered armatures, and
        // without them pickups and obstacles would turn into boxes.
        if (!ensureExports(problem)) return nullptr;
        auto contents = LayerMap::loadContents(path);
        // Contents that arrive together with a diagnostic are refused too.
        if (!contents || !lines_.empty()) return fail(problem, "the chunk cannot be read");

        eng::Node* root = eng::Node::create();
        for (const char* plane : kBackdrop) {
            eng::Sprite* s = eng::Sprite::create(plane);
            if (!s) return fail(problem, "the backdrop cannot be loaded");
            s->setPosition(kCentre);
            root->addChild(s);
        }
        // Walls and objects hang on their own node, so the view can move along the course while
        // the backdrop stays in place.
        eng::Node* course = eng::Node::create();
        // Moving the course down by Y brings its point Y to the lower edge of the picture.
        course->setPositionY(-static_cast<float>(from.value_or(0)));
        root->addChild(course);

        // Even a chunk of height 0 gets one pair of walls.
        const int screens = std::max(1, static_cast<int>(std::ceil(contents->height / kHeight)));
        for (int i = 0; i < screens; ++i) {
            // Positions are centres: the first pair stands at half a screen, the second at one and
            // a half.
            const float y = static_cast<float>(kHeight * i) + kHeight / 2.0f;
            for (bool left : {true, false}) {
                eng::Sprite* wall = eng::Sprite::create(kBambooImage);
                if (!wall) return fail(problem, "the bamboo wall cannot be loaded");
                const float w = wall->getContentSize().width;
                // Both sides use one image; the left wall is its mirror image. The width was read
                // unscaled, so the negative scale does not disturb the position below.
                if (left) wall->setScaleX(-1);
                wall->setPosition(left ? w / 2 : kWidth - w / 2, y);
                course->addChild(wall);
            }
        }
        for (const ChunkRecord& r : contents->records) {
            // Every type other than OBJ_FRUIT is drawn as an obstacle.
            eng::Node* obj = r.type == OBJ_FRUIT ? pickup(r.typeClass) : obstacle(r.typeClass);
            if (!obj) return fail(problem, "an object cannot be drawn");
            const eng::Size size = obj->getContentSize();
            // One formula serves both kinds. An obstacle of 80 x 40 at (100, 500) gets its centre
            // at (140, 520), which puts its corner on the point; a pickup has size 0 x 0 and stays
            // on the point.
            obj->setPosition(r.PX + size.width / 2, r.PY + size.height / 2);
            course->addChild(obj);
        }
        return root;
    }

    // Content size 0 × 0, so the animation's centre stands on the point.
    eng::Node* pickup(int classId) {
        const std::string name = ObjFruit::armatureName(classId);
        // The holder's size must stay 0 x 0. Returning the animation or box directly would let
        // chunk shift it by half its own size.
        eng::Node* holder = eng::Node::create();
        if (hasMovement(name, 0)) {
            eng::Armature* a = eng::Armature::create(name);
            if (!a) return nullptr;
            playFromStart(a, 0);
            holder->addChild(a);
        } else {
            eng::Node* b = box({50, 50}, {255, 210, 0, 200});
            if (!b) return nullptr;
            holder->addChild(b);
        }
        return holder;
    }

    // The contact image's size, the animation centred on it.
    eng::Node* obstacle(int classId) {
        // The contact image is the parent, so it is drawn too, beneath the animation or box, and
        // its size is what chunk uses to place the obstacle.
        eng::Sprite* s = eng::Sprite::create(ObjBarrier::imageName(classId));
        if (!s) return nullptr;
        const eng::Size size = s->getContentSize();
        // Each class takes an even movement index: class 0 plays 0, class 3 plays 6.
        const int movement = 2 * classId;
        if (hasMovement(kObstacleArmature, movement)) {
            eng::Armature* a = eng::Armature::create(kObstacleArmature);
            if (!a) return nullptr;
            playFromStart(a, movement);
            // A child's position counts from its parent's lower-left corner, so half the size is
            // the middle.
            a->setPosition(size.width / 2, size.height / 2);
            s->addChild(a);
        } else {
            eng::Node* b = box(size, {220, 40, 40, 200});
            if (!b) return nullptr;
            b->setPosition(size.width / 2, size.height / 2);
            s->addChild(b);
        }
        return s;
    }

    // Belongs to the Capture in render, which must outlive the Builder.
    std::vector<std::string>& lines_;
    bool registered_ = false;
};

}  // namespace

const char* usage() {
    // Written by hand, so it must change together with parseArgs and Builder::build when options
    // or item kinds change.
    return "usage: bamboo-preview [--assets DIR]... [--frames N] OUT.png ITEM...\n"
           "       bamboo-preview [--assets DIR]... --list-armatures\n"
           "items, drawn on top of each other in order:\n"
           "  layout:publish/Ui_3.json        a UI layout\n"
           "  scene:publish/fmScene.json      a scene file\n"
           "  armature:NAME#MOVEMENT[@FRAME]  a movement (by name or index) of the game's exports\n"
           "  chunk:map/a1.tmx[@Y]            a course chunk, the view starting Y points up\n"
           "  image:PATH                      an image, centred\n"
           "--frames N runs N frames of 1/60 s before the picture is taken (default 1).\n";
}

// Expects the arguments without the program name. Options may stand before, between or after the
// output file and the items; the first error ends parsing.
std::optional<Request> parseArgs(const std::vector<std::string>& args, std::string& error) {
    Request r;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Steps `i` past the value, so the loop does not read it as an option. Whatever follows is
        // taken: "--assets --frames" names a folder called "--frames".
        auto value = [&]() -> const std::string* {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--assets") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            r.assets.emplace_back(*v);
        } else if (a == "--frames") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            auto n = wholeNumber(*v, kMaxFrames);
            // wholeNumber lets 0 through, but a picture needs at least one frame.
            if (!n || *n < 1) {
                error =
                    "--frames: \"" + *v + "\" is not a frame count (1.." + std::to_string(kMaxFrames) + ")";
                return std::nullopt;
            }
            r.frames = *n;
        } else if (a == "--list-armatures") {
            r.listArmatures = true;
        } else if (a == "--help" || a == "-h") {
            r.help = true;
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            // Two dashes alone also end here, whereas a text with one dash, such as "-x", counts
            // as an output file or item.
            error = "unknown option " + a;
            return std::nullopt;
        } else {
            rest.push_back(a);
        }
    }
    // Help is answered before output and items are required, but an option error found in the loop
    // has already returned.
    if (r.help) return r;
    if (r.listArmatures) {
        if (!rest.empty()) {
            error = "--list-armatures takes no output or items";
            return std::nullopt;
        }
        return r;
    }
    if (rest.size() < 2) {
        error = rest.empty() ? "no output file and no items" : "no items to draw";
        return std::nullopt;
    }
    r.out = rest.front();
    r.items.assign(rest.begin() + 1, rest.end());
    return r;
}

// The caller's folders come first, in their order, followed by at most one default folder.
std::vector<fs::path> assetRoots(const std::vector<fs::path>& extra, const char* argv0) {
    std::vector<fs::path> roots(extra.begin(), extra.end());
    std::error_code ec;
    // Fails when argv0 is null or a bare command name found through PATH; the link in /proc then
    // gives the program's own path on Linux.
    fs::path exe = fs::canonical(fs::path(argv0 ? argv0 : ""), ec);
    if (ec) exe = fs::canonical("/proc/self/exe", ec);
    std::vector<fs::path> candidates;
    if (!ec) candidates.push_back(exe.parent_path() / "assets");
    candidates.emplace_back(BC_ASSETS_DIR);
    for (const auto& c : candidates) {
        // The error_code overload makes a missing folder simply false instead of throwing. The
        // folder beside the program is tried before the built-in one.
        if (fs::is_directory(c, ec)) {
            roots.push_back(c);
            break;
        }
    }
    return roots;
}

// Makes its own Capture, so it must not be called while another is alive. The drain is needed
// because no frame runs here to empty the pool.
bool registerGameExports(std::string& error) {
    Capture capture;
    const bool ok = registerAll(error, capture.lines);
    eng::AutoreleasePool::instance().drain();
    return ok;
}

// Registers the exports first, so a broken one is reported, then reads each export file again for
// its movements. The result follows the order of the exports, then of the armatures and movements
// in each file.
std::optional<std::vector<MovementInfo>> armatureMovements(std::string& error) {
    Capture capture;
    auto exports = gameExports(error, capture.lines);
    // registerAll is skipped when the list could not be made, so the first error stands. When
    // `registered` is true, `exports` is sure to hold a value.
    const bool registered = exports && registerAll(error, capture.lines);
    // No frame runs here to drain what registering made.
    eng::AutoreleasePool::instance().drain();
    if (!registered) return std::nullopt;
    std::vector<MovementInfo> out;
    for (const auto& e : *exports) {
        auto data = eng::ArmatureReader::readFile(e.exportJson);
        if (!data) {
            error = capture.lines.empty() ? e.exportJson + ": cannot be read" : capture.lines.front();
            return std::nullopt;
        }
        for (const auto& armature : data->armatures) {
            const auto& animation = armature.animation();
            for (const auto& m : animation.movements())
                out.push_back({armature.name(), m.name(), m.duration()});
        }
    }
    return out;
}

std::optional<std::vector<std::string>> listArmatureMovements(std::string& error) {
    auto movements = armatureMovements(error);
    if (!movements) return std::nullopt;
    std::vector<std::string> out;
    // The part before the space can be used after "armature:" as it is; a movement "run" of 30
    // frames in "a" reads "a#run 30".
    for (const MovementInfo& m : *movements)
        out.push_back(m.armature + "#" + m.movement + " " + std::to_string(m.frames));
    return out;
}

// Returns a new surface that the caller must free, or null with `error` set. It resets the
// director at both ends, so it cannot run beside a live scene.
SDL_Surface* render(const std::vector<std::string>& items, int frames, std::string& error) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        error = std::string("cannot make the offscreen surface: ") + SDL_GetError();
        return nullptr;
    }
    // Draws into `surface`, which must therefore outlive it.
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    if (!sdl) {
        error = std::string("cannot make the software renderer: ") + SDL_GetError();
        SDL_FreeSurface(surface);
        return nullptr;
    }
    SDL_Surface* shot = nullptr;
    {
        // This block ends before the SDL renderer is destroyed, so the engine objects that use it
        // go first.
        Capture capture;
        eng::Renderer renderer(sdl);
        auto& director = eng::Director::get();
        eng::Director::reset();
        // A clock starting at 0 and a fixed random seed make the same items and frame count give
        // the same picture.
        eng::sys::setVirtualClock(0);
        eng::sys::srand48(0);
        director.setFrameSize({kWidth, kHeight});
        director.setRenderer(&renderer);
        // A neutral grey behind everything, so dark and light art both stand out.
        director.setClearColor(kBackground);
        eng::Scene* scene = eng::Scene::create();
        director.runWithScene(scene);

        Builder builder(capture.lines);
        bool ok = true;
        for (std::size_t i = 0; ok && i < items.size(); ++i) {
            std::string problem;
            eng::Node* node = builder.build(items[i], problem);
            // A problem reported while building fails the item even when something was built.
            if (node && !capture.lines.empty()) {
                node = nullptr;
                problem = capture.lines.front();
            }
            if (!node) {
                error = items[i] + ": " + problem;
                ok = false;
                break;
            }
            // The item's index is its z-order, so later items cover earlier ones.
            scene->addChild(node, static_cast<int>(i));
        }
        for (int f = 0; ok && f < frames; ++f) {
            // Drawing happens only in this loop. The clock advances after each frame, so the first
            // one runs at time 0.
            director.mainLoop(static_cast<float>(director.getAnimationInterval()));
            eng::sys::advanceFrame();
        }
        // Building left no lines, or `ok` would be false, so anything found here came from the
        // frames.
        if (ok && !capture.lines.empty()) {
            error = "while running " + std::to_string(frames) + " frames: " + capture.lines.front();
            ok = false;
        }
        if (ok) {
            // A second surface is filled because the one drawn into is freed below, while this one
            // goes to the caller.
            shot = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
            if (!shot ||
                SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) != 0) {
                error = std::string("cannot read the picture back: ") + SDL_GetError();
                if (shot) SDL_FreeSurface(shot);
                shot = nullptr;
            }
        }
        // Runs after success and failure alike. The scene is let go first, then the pool is
        // drained, and only then are the cached textures released.
        eng::Director::reset();
        // What a failed item built was never added to the scene; no frame ran to drain it.
        eng::AutoreleasePool::instance().drain();
        // Must come before SDL_DestroyRenderer, which destroys the renderer's textures itself and
        // would leave the cache pointing at freed ones.
        eng::TextureCache::get().releaseGpu();
        eng::sys::setVirtualClock(std::nullopt);
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    return shot;
}

bool renderToPng(const std::vector<std::string>& items, int frames, const std::string& out,
                 std::string& error) {
    // Nothing is written unless rendering succeeded, so a failed item leaves an existing output
    // file as it was.
    SDL_Surface* shot = render(items, frames, error);
    if (!shot) return false;
    const bool ok = IMG_SavePNG(shot, out.c_str()) == 0;
    SDL_FreeSurface(shot);
    if (!ok) error = out + ": cannot write the PNG (" + SDL_GetError() + ")";
    return ok;
}

}  // namespace preview
