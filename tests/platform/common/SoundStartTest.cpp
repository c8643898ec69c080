// Where the hosts open the sound: the window opens the device unless --mute, headless never does,
// and a search the window started on its own thread (startSound) is what the game then gets.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/AudioEngine.h"
#include "engine/store/KeyValueStore.h"
#include "platform/common/Host.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(SoundStart, MuteOpensNoDeviceAndAStartedSearchIsTaken) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);  // SDL's silent driver stands for the device
    test::TempDir dir;
    struct Case {
        const char* name;
        bool headless, mute, searchFirst;
        bool device;
    };
    const Case cases[] = {
        {"window", false, false, false, true},
        {"window, --mute", false, true, false, false},
        {"headless", true, false, false, false},
        {"window, searched while the window is made", false, false, true, true},
        {"window, --mute, searched while the window is made", false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::Options options;
        options.headless = c.headless;
        options.mute = c.mute;
        options.save = (dir / "save.db").string();
        if (c.searchFirst) host::startSound(options);
        auto app = host::createApplication(options);
        ASSERT_TRUE(app);
        EXPECT_EQ(eng::AudioEngine::get().hasDevice(), c.device);
        app.reset();
        eng::AudioEngine::get().shutdown();
        eng::KeyValueStore::get().close();
    }
}

}  // namespace
