/*
 * Keeps the stack of scenes and runs the frame: updates first, then drawing, then the drain of the
 * autorelease pool. Replacing, pushing or popping a scene first finishes a running fade. During a
 * fade the incoming scene is already on top of the stack, while fade_.from holds the outgoing one,
 * which keeps running until finishFade(). Input passes the filter and the trace before it is
 * dispatched to the top scene.
 */
#include "engine/director/Director.h"

#include <algorithm>
#include <chrono>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Trace.h"
#include "engine/render/TextureCache.h"

namespace eng {

namespace {

Director* g_director = nullptr;

const char* phaseName(EventDispatcher::Phase p) {
    switch (p) {
        case EventDispatcher::Phase::Began:
            return "began";
        case EventDispatcher::Phase::Moved:
            return "moved";
        case EventDispatcher::Phase::Ended:
            return "ended";
        case EventDispatcher::Phase::Cancelled:
            return "cancelled";
    }
    return "?";
}

std::string sceneName(Scene* scene) {
    if (!scene) return "";
    std::string cls = scene->gameClassName();
    return cls.empty() ? scene->kind() : cls;
}

}  // namespace

Director& Director::get() {
    if (!g_director) g_director = new Director();
    return *g_director;
}

// Empties the one director in place, so references from get() stay valid.
void Director::reset() {
    Director& d = get();
    // The outgoing scene of a fade is no longer on the stack, so the loop below would not reach
    // it.
    d.finishFade();
    while (!d.stack_.empty()) {
        RefPtr<Scene> top = d.stack_.back();
        d.stack_.pop_back();
        d.exit(top.get());
        top->cleanup();
    }
    d.events_.cancelAllTouches();
    // Dropping the lists may destroy nodes; the director stays valid while it happens.
    d.actions_ = ActionManager();
    d.scheduler_ = Scheduler();
    d.events_ = EventDispatcher();
    d.renderer_ = nullptr;
    d.drawsFrames_ = true;
    d.clear_ = {0, 0, 0, 255};
    d.design_ = {540, 960};
    d.frame_ = {540, 960};
    d.interval_ = 1.0 / 60.0;
    d.stats_ = false;
    d.stopped_ = false;
    d.frames_ = 0;
    // Comes last so that objects autoreleased during the teardown go now and do not wait for a
    // frame.
    AutoreleasePool::instance().drain();
}

// ---- view

void Director::setDesignResolution(Size design) {
    // Sizes that are not positive are ignored, since viewport() divides by the design size.
    if (design.width > 0 && design.height > 0) design_ = design;
}

void Director::setFrameSize(Size pixels) {
    if (pixels.width > 0 && pixels.height > 0) frame_ = pixels;
}

Viewport Director::viewport() const {
    Viewport v;
    // The smaller ratio fits the whole design area in the frame. A 1080 x 2400 frame with a 540 x
    // 960 design has ratios 2 and 2.5: scale is 2, offsetX 0 and offsetY (2400 - 1920) / 2 = 240.
    v.scale = std::min(frame_.width / design_.width, frame_.height / design_.height);
    v.offsetX = (frame_.width - design_.width * v.scale) / 2;
    v.offsetY = (frame_.height - design_.height * v.scale) / 2;
    v.designHeight = design_.height;
    v.designWidth = design_.width;
    return v;
}

Vec2 Director::pixelsToDesign(Vec2 pixels) const {
    Viewport v = viewport();
    // Flips y, as pixels count downwards: in a 1080 x 2400 frame with a 540 x 960 design, pixel
    // (540, 240) becomes (270, 960), the middle of the top edge. Pixels in the letterbox strips
    // give points outside the design area.
    return {(pixels.x - v.offsetX) / v.scale, design_.height - (pixels.y - v.offsetY) / v.scale};
}

// ---- scenes

Scene* Director::getRunningScene() const {
    return stack_.empty() ? nullptr : stack_.back().get();
}

void Director::enter(Scene* scene) {
    // The isRunning() checks here and in exit() keep a scene from being entered or left twice in a
    // row.
    if (scene && !scene->isRunning()) scene->onEnter();
}

void Director::exit(Scene* scene) {
    if (scene && scene->isRunning()) scene->onExit();
}

void Director::announce(const char* how) {
    if (Trace::get().enabled())
        Trace::get().emit("scene", {{"scene", sceneName(getRunningScene())}, {"how", how}});
}

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (!stack_.empty()) {
        replaceScene(scene);
        return;
    }
    stack_.emplace_back(scene);
    enter(scene);
    announce("run");
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    finishFade();
    if (stack_.empty()) {
        runWithScene(scene);
        return;
    }
    // This reference keeps the old scene alive through its exit and cleanup, and after its stack
    // slot is overwritten.
    RefPtr<Scene> old = stack_.back();
    if (old.get() == scene) return;
    events_.cancelAllTouches();
    exit(old.get());
    old->cleanup();
    stack_.back() = scene;
    enter(scene);
    announce("replace");
}

void Director::replaceSceneWithFade(Scene* scene, float duration, Color3B color) {
    if (!scene) return;
    if (stack_.empty() || duration <= 0) {
        replaceScene(scene);
        return;
    }
    finishFade();
    if (stack_.back().get() == scene) return;
    events_.cancelAllTouches();
    fade_.active = true;
    // Must be taken before the stack slot is overwritten, which drops the stack's reference to the
    // old scene.
    fade_.from = stack_.back();
    fade_.duration = duration;
    fade_.elapsed = 0;
    fade_.color = color;
    // The new scene runs from now on; the old one stays on screen for the first half, takes no
    // input, and is released when the fade ends.
    stack_.back() = scene;
    enter(scene);
    // finishFade() turns input on again; each path that ends a fade goes through it.
    events_.setEnabled(false);
    announce("replace");
}

void Director::finishFade() {
    if (!fade_.active) return;
    RefPtr<Scene> from = fade_.from;
    // The fade is cleared before the scene's hooks run, so a scene change made from onExit() or
    // cleanup() finds no active fade. The local reference keeps the scene alive meanwhile.
    fade_ = Fade{};
    events_.setEnabled(true);
    if (from) {
        exit(from.get());
        from->cleanup();
    }
}

void Director::pushScene(Scene* scene) {
    if (!scene) return;
    finishFade();
    if (stack_.empty()) {
        runWithScene(scene);
        return;
    }
    events_.cancelAllTouches();
    // Unlike a replaced scene, this one gets no cleanup(): it stays on the stack and popScene()
    // enters it again.
    exit(stack_.back().get());  // suspended: no updates, timers, actions or input until popped
    stack_.emplace_back(scene);
    enter(scene);
    announce("push");
}

void Director::popScene() {
    finishFade();
    if (stack_.size() < 2) return;  // the last scene stays: the host decides when to quit
    events_.cancelAllTouches();
    RefPtr<Scene> top = stack_.back();
    // Popped before its exit, so getRunningScene() already returns the scene below while the top
    // one's hooks run.
    stack_.pop_back();
    exit(top.get());
    top->cleanup();
    enter(stack_.back().get());
    announce("pop");
}

// ---- frame loop

void Director::mainLoop(float dt) {
    // A stopped director neither counts the frame, draws nor drains the pool.
    if (stopped_) return;
    ++frames_;
    TextureCache::get().adoptDecoded();
    scheduler_.beginFrame();
    actions_.update(dt);
    scheduler_.update(dt);
    // The local references keep both scenes alive if a post-update changes scenes. The running
    // scene is looked up only after the outgoing one's post-update, so it is the current one.
    if (RefPtr<Scene> from = fade_.from) from->runPostUpdate(dt);
    if (RefPtr<Scene> running = getRunningScene()) running->runPostUpdate(dt);
    if (fade_.active) {
        fade_.elapsed += dt;
        // Checked before drawing: the frame that reaches the full duration already shows the new
        // scene without an overlay.
        if (fade_.elapsed >= fade_.duration) finishFade();
    }
    drawNanos_ = 0;
    if (renderer_ && drawsFrames_) {
        const auto start = std::chrono::steady_clock::now();
        drawScene();
        drawNanos_ =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
                .count();
    }
    // Drained after drawing, so objects autoreleased during the updates last until the frame has
    // been drawn.
    AutoreleasePool::instance().drain();
}

void Director::drawScene() {
    if (!renderer_) return;
    Renderer& r = *renderer_;
    r.resetStats();
    r.setViewport(viewport());
    // The design area's own background; the letterbox strips stay black. When the design area fills
    // the frame, one clear paints it.
    Vec2 area[4] = {{0, 0}, {design_.width, 0}, {design_.width, design_.height}, {0, design_.height}};
    const Viewport view = viewport();
    const bool fills = view.offsetX == 0 && view.offsetY == 0 && design_.width * view.scale == frame_.width &&
                       design_.height * view.scale == frame_.height;
    if (fills && clear_.a == 255) {
        r.clear(clear_);
    } else {
        r.clear({0, 0, 0, 255});
        r.fillQuad(area, clear_);
    }

    Scene* shown = getRunningScene();
    float overlay = 0;
    if (fade_.active) {
        // With a duration of 1, elapsed 0.25 shows the old scene under an overlay of 0.5. At 0.5
        // the new scene takes over under full colour, which hides the switch, and at 0.75 the
        // overlay is back to 0.5.
        float half = fade_.duration / 2;
        if (fade_.elapsed < half) {
            shown = fade_.from.get();
            overlay = half > 0 ? fade_.elapsed / half : 1;
        } else {
            overlay = half > 0 ? 1 - (fade_.elapsed - half) / half : 0;
        }
    }
    if (shown) shown->visit(r, DrawState{});
    if (overlay > 0) {
        overlay = std::clamp(overlay, 0.0f, 1.0f);
        r.fillQuad(area,
                   {fade_.color.r, fade_.color.g, fade_.color.b, static_cast<std::uint8_t>(overlay * 255)});
    }
    if (stats_) drawStats();
    r.flush();
}

void Director::drawStats() {
    // A compact overlay in the bottom-left corner: one bar per quad drawn (up to 200) and one per
    // geometry call; enough to see batching break without needing a font.
    Renderer& r = *renderer_;
    // Read before the fillQuad() calls below, so the overlay does not count its own quads.
    int quads = r.quadCount(), batches = r.batchCount();
    Vec2 box[4] = {{4, 4}, {208, 4}, {208, 28}, {4, 28}};
    r.fillQuad(box, {0, 0, 0, 160});
    float qw = std::min(200.0f, static_cast<float>(quads));
    // Four points per batch: the bar reaches its limit of 200 at 50 batches.
    float bw = std::min(200.0f, static_cast<float>(batches) * 4);
    Vec2 q[4] = {{6, 18}, {6 + qw, 18}, {6 + qw, 26}, {6, 26}};
    Vec2 b[4] = {{6, 6}, {6 + bw, 6}, {6 + bw, 14}, {6, 14}};
    r.fillQuad(q, {80, 220, 80, 255});
    r.fillQuad(b, {230, 180, 40, 255});
}

// ---- input

void Director::handleTouch(EventDispatcher::Phase phase, int id, Vec2 location) {
    // The filter comes first, so input it rejects leaves no trace event. Input it accepts is
    // traced even when the director is stopped, but then not dispatched.
    if (inputFilter_) {
        Input input;
        input.phase = phase;
        input.id = id;
        input.location = location;
        if (!inputFilter_(input)) return;
    }
    if (Trace::get().enabled())
        Trace::get().emit("touch", {{"phase", phaseName(phase)}, {"x", location.x}, {"y", location.y}});
    if (stopped_) return;
    events_.dispatchTouch(getRunningScene(), phase, id, location);
}

void Director::handleKey(bool pressed, KeyCode code) {
    if (inputFilter_) {
        Input input;
        // Marks the record as a key for the filter, which receives touches and keys in the same
        // type.
        input.touch = false;
        input.pressed = pressed;
        input.code = code;
        if (!inputFilter_(input)) return;
    }
    if (Trace::get().enabled())
        Trace::get().emit("key",
                          {{"phase", pressed ? "pressed" : "released"}, {"code", static_cast<int>(code)}});
    if (stopped_) return;
    events_.dispatchKey(getRunningScene(), pressed, code);
}

}  // namespace eng
