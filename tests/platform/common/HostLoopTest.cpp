// The real-time host's loop on a fake window and a simulated clock: while the window is minimised
// the loop blocks on the event queue and runs, draws and sleeps nothing; when the window comes
// back the frames go on from that moment, without making up the time away.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/director/Director.h"
#include "platform/common/Host.h"

namespace {

using host::FramePacer;
using Nanos = FramePacer::Nanos;

constexpr Nanos kMs = 1'000'000;
constexpr Nanos kSecond = 1000 * kMs;

// A window without vsync whose drawing takes 2 ms of the simulated clock. It is minimised at the
// pass where the game has run `minimiseAt` frames; each wait on the event queue takes `away` of
// the clock and brings one event: the window comes back on the `restoreOnWait`th, or the user
// closes it there when `quitWhileHidden`.
class FakeWindow : public host::Backend {
public:
    FakeWindow() {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 54, 96, 32, SDL_PIXELFORMAT_RGBA32);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
    }
    ~FakeWindow() override {
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }

    std::int64_t minimiseAt = 10;
    int restoreOnWait = 2;
    bool quitWhileHidden = false;
    Nanos away = 30 * kSecond;

    struct Present {
        Nanos at;
        std::int64_t frames;  // the game's frames run so far
    };
    std::vector<Present> presents;
    std::vector<std::int64_t> framesAtWait;  // the game's frames run when each wait began
    int sleepsWhileHidden = 0;
    Nanos restoredAt = -1;

    SDL_Renderer* renderer() override { return renderer_; }
    eng::Size frameSize() override { return {54, 96}; }
    bool pollEvents(eng::Application& app) override {
        const std::int64_t frames = eng::Director::get().frameCount();
        if (!minimised_ && restoredAt < 0 && frames == minimiseAt) {
            minimised_ = true;
            app.applicationDidEnterBackground();
        }
        if (minimised_ && static_cast<int>(framesAtWait.size()) == restoreOnWait && eventWaiting_) {
            if (quitWhileHidden) return false;
            minimised_ = false;
            restoredAt = now_;
            app.applicationWillEnterForeground();
        }
        eventWaiting_ = false;
        return true;
    }
    SDL_Surface* capture() override { return nullptr; }
    void present() override {
        now_ += 2 * kMs;
        presents.push_back({now_, eng::Director::get().frameCount()});
    }
    bool realTime() const override { return true; }
    bool hidden() const override { return minimised_; }
    void waitForEvents() override {
        framesAtWait.push_back(eng::Director::get().frameCount());
        now_ += away;
        eventWaiting_ = true;
    }
    Nanos now() override { return now_; }
    void sleepFor(Nanos nanos) override {
        if (minimised_) ++sleepsWhileHidden;
        now_ += nanos;
    }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    Nanos now_ = 0;
    bool minimised_ = false;
    bool eventWaiting_ = false;
};

host::Options cardFor(std::int64_t frames) {
    host::Options options;
    options.start = "card";
    options.frames = frames;
    return options;
}

TEST(HostLoop, MinimisedWindowWaitsOnEventsAndComesBackWithoutCatchingUp) {
    FakeWindow window;
    ASSERT_NE(window.renderer(), nullptr) << SDL_GetError();
    ASSERT_EQ(host::runHost(cardFor(60), window), 0);

    // Two waits (the first event does not bring the window back), both with the game held at
    // the frame where it was minimised; no sleep on a timer meanwhile.
    EXPECT_EQ(window.framesAtWait, (std::vector<std::int64_t>{10, 10}));
    EXPECT_EQ(window.sleepsWhileHidden, 0);
    ASSERT_GE(window.restoredAt, 0);

    // Nothing is drawn while minimised; back in the foreground every pass runs one frame, 1/60 s
    // apart from the moment it came back, with the minute away dropped.
    std::vector<FakeWindow::Present> after;
    for (const auto& p : window.presents) {
        if (p.at <= window.restoredAt) {
            EXPECT_LT(p.at, window.restoredAt - window.away);  // before the first wait
        } else {
            after.push_back(p);
        }
    }
    ASSERT_GE(after.size(), 40u);
    for (std::size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(after[i].frames, 11 + static_cast<std::int64_t>(i));
        const Nanos due = window.restoredAt + static_cast<Nanos>(static_cast<double>(i) * kSecond / 60);
        EXPECT_NEAR(static_cast<double>(after[i].at - due), 2.0 * kMs, 0.5 * kMs);
    }
}

TEST(HostLoop, ClosingTheMinimisedWindowEndsTheGameWithoutAnotherFrame) {
    FakeWindow window;
    window.quitWhileHidden = true;
    window.restoreOnWait = 1;
    ASSERT_EQ(host::runHost(cardFor(600), window), 0);
    EXPECT_EQ(window.framesAtWait, (std::vector<std::int64_t>{10}));
    ASSERT_FALSE(window.presents.empty());
    EXPECT_EQ(window.presents.back().frames, 10);
}

}  // namespace
