#include "platform/desktop/VideoDriver.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/base/CaughtStderr.h"

namespace {

std::string kNoDisplay(const std::string& driver) {
    return "bamboo-climb: no display to show the game on (SDL found only its \"" + driver +
           "\" video driver): run it where there is a display, or with --headless and --screenshot "
           "F:shot.png to see its frames";
}

TEST(VideoDriver, DriversThatShowNothingAreRefusedUnlessTheUserAskedForThem) {
    const struct {
        const char* driver;
        const char* requested;
        bool refused;
    } cases[] = {
        {"offscreen", nullptr, true},
        {"dummy", nullptr, true},
        {"offscreen", "", true},
        {"Offscreen", nullptr, true},
        {"offscreen", "offscreen", false},
        {"dummy", "dummy", false},
        {"dummy", "x11", false},
        {"x11", nullptr, false},
        {"wayland", nullptr, false},
        {"KMSDRM", nullptr, false},
        {"", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.driver) + " / " + (c.requested ? c.requested : "(none)"));
        EXPECT_EQ(host::refuseVideoDriver(c.driver, c.requested), c.refused ? kNoDisplay(c.driver) : "");
    }
}

// SDL started on a driver forced through its hint: the host refuses it with its one line when the
// user did not name it, and takes it when the user did.
TEST(VideoDriver, OpeningOnAForcedDriverSaysOneLineOrTakesIt) {
    for (const char* driver : {"offscreen", "dummy"}) {
        SCOPED_TRACE(driver);
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
        for (bool asked : {false, true}) {
            eng::CaughtStderr caught;
            const bool opened = host::openVideo(asked ? SDL_GetHint(SDL_HINT_VIDEODRIVER) : nullptr);
            EXPECT_STREQ(SDL_GetCurrentVideoDriver(), driver);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            const std::string printed = caught.finish();
            EXPECT_EQ(opened, asked);
            EXPECT_EQ(printed, asked ? "" : kNoDisplay(driver) + "\n");
        }
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
}

// SDL's own choice on a machine without a display, as in an SSH session: the one line, and none of
// the display libraries' notes (the Wayland client's complaint about XDG_RUNTIME_DIR).
TEST(VideoDriver, WithoutADisplayOnlyTheGameSpeaks) {
    std::optional<std::string> saved[3];
    const char* names[3] = {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"};
    for (int i = 0; i < 3; ++i) {
        if (const char* v = std::getenv(names[i])) saved[i] = v;
        unsetenv(names[i]);
    }
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    eng::CaughtStderr caught;
    const bool opened = host::openVideo(SDL_GetHint(SDL_HINT_VIDEODRIVER));
    const char* current = SDL_GetCurrentVideoDriver();
    const std::string driver = current ? current : "";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    const std::string printed = caught.finish();
    for (int i = 0; i < 3; ++i)
        if (saved[i]) setenv(names[i], saved[i]->c_str(), 1);
    if (opened) GTEST_SKIP() << "this machine has a display driver SDL can open: " << driver;
    ASSERT_TRUE(host::showsNothing(driver)) << printed;
    EXPECT_EQ(printed, kNoDisplay(driver) + "\n");
}

}  // namespace
