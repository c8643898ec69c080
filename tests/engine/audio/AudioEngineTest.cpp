#include "engine/audio/AudioEngine.h"
#include "engine/base/AppName.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/base/CaughtStderr.h"
#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/files/FileSystem.h"
#include "tests/support/TestSupport.h"

namespace {

using Json = eng::Trace::Json;

// Runs every case on both backends: SDL_mixer (on SDL's dummy driver under ctest) and null.
class AudioTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // The "device" is SDL's dummy driver, also when the test runs outside ctest.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        eng::FileSystem::get().setRoots({assets.path(), test::sourceDir() / "tests/engine/audio/fixtures"});
        eng::log::setCapture(&problems);
        eng::Trace::get().capture(&trace);
        audio().init(GetParam());
    }
    void TearDown() override {
        audio().shutdown();
        eng::log::setCapture(nullptr);
        eng::Trace::get().capture(nullptr);
    }
    static eng::AudioEngine& audio() { return eng::AudioEngine::get(); }

    test::TempDir assets;
    std::vector<std::string> problems;
    std::vector<Json> trace;
};

Json music(const char* action, const char* file) {
    return {{"frame", 0}, {"event", "music"}, {"action", action}, {"file", file}};
}
Json sound(const char* file) {
    return {{"frame", 0}, {"event", "sound"}, {"file", file}};
}
Json effects(const char* action) {
    return {{"frame", 0}, {"event", "effects"}, {"action", action}};
}

TEST_P(AudioTest, MusicAndEffectsFollowTheRequestsAndTraceThem) {
    EXPECT_EQ(audio().hasDevice(), GetParam()) << audio().backendName();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    // Requests on the track before one plays do nothing.
    audio().pauseBackgroundMusic();
    audio().stopBackgroundMusic();

    audio().preloadBackgroundMusic("track.mp3");
    audio().preloadEffect("tone.mp3");
    audio().playBackgroundMusic("track.mp3", true);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    audio().pauseBackgroundMusic();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    audio().rewindBackgroundMusic();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());  // a paused track stays paused
    audio().resumeBackgroundMusic();
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());

    int first = audio().playEffect("tone.mp3");
    int second = audio().playEffect("tone.mp3");
    EXPECT_GE(first, 0);
    EXPECT_GE(second, 0);
    EXPECT_NE(first, second);
    audio().pauseAllEffects();
    audio().resumeAllEffects();
    audio().stopAllEffects();
    audio().pauseBackgroundMusic();
    audio().playBackgroundMusic("track.mp3", false);  // a new start is heard even after a pause
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    audio().stopBackgroundMusic();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    audio().resumeBackgroundMusic();  // stopped: nothing to resume
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());

    const std::vector<Json> expected = {
        music("play", "track.mp3"),
        music("pause", "track.mp3"),
        music("rewind", "track.mp3"),
        music("resume", "track.mp3"),
        sound("tone.mp3"),
        sound("tone.mp3"),
        effects("pause"),
        effects("resume"),
        effects("stop"),
        music("pause", "track.mp3"),
        music("play", "track.mp3"),
        music("stop", "track.mp3"),
    };
    EXPECT_EQ(trace, expected);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_P(AudioTest, MissingOrBrokenFilesAreNoOpsReportedOncePerFile) {
    assets.write("empty.mp3", "");
    assets.write("text.mp3", std::string(400, 'x'));
    assets.write("noise.mp3", std::string("\xff\xfb\x90\x00", 4) + std::string(600, '\x01'));
    // A real track with a run of zeros in the middle: the decoder stumbles over it.
    std::ifstream in(test::sourceDir() / "tests/engine/audio/fixtures/track.mp3", std::ios::binary);
    std::string track(std::istreambuf_iterator<char>(in), {});
    ASSERT_GT(track.size(), 2000u);
    assets.write("damaged.mp3", track.substr(0, 1000) + std::string(500, '\0') + track.substr(1500));
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"absent.mp3", "not found"},      {"../outside.mp3", "leaves the asset folder"},
        {"empty.mp3", "does not decode"}, {"text.mp3", "does not decode"},
        {"noise.mp3", "does not decode"}, {"damaged.mp3", "does not decode"},
    };
    audio().playBackgroundMusic("track.mp3", false);
    trace.clear();
    for (const auto& [file, reason] : cases) {
        SCOPED_TRACE(file);
        problems.clear();
        for (int i = 0; i < 3; ++i) {
            audio().preloadEffect(file);
            EXPECT_EQ(audio().playEffect(file), -1);
            audio().preloadBackgroundMusic(file);
            audio().playBackgroundMusic(file, true);
        }
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].rfind(file + ": ", 0), 0u) << problems[0];
        EXPECT_NE(problems[0].find(reason), std::string::npos) << problems[0];
    }
    EXPECT_TRUE(trace.empty());
    // The track that played before the bad requests is still the current one.
    audio().stopBackgroundMusic();
    EXPECT_EQ(trace, (std::vector<Json>{music("stop", "track.mp3")}));
}

TEST_P(AudioTest, StartedLaterReadsNothingUntilTheFilesAreThereThenTheHeldTrackStartsAsLastAsked) {
    std::ifstream in(test::sourceDir() / "tests/engine/audio/fixtures/track.mp3", std::ios::binary);
    const std::string track(std::istreambuf_iterator<char>(in), {});
    ASSERT_GT(track.size(), 2000u);
    // Started later: silent, and no file read, until the loads resume; then the device opens.
    audio().initLater(GetParam());
    EXPECT_FALSE(audio().hasDevice());
    // None of these files is there yet: nothing is read, so nothing is reported or marked failed.
    audio().preloadBackgroundMusic("late-track.mp3");
    audio().preloadEffect("late-effect.mp3");
    audio().playBackgroundMusic("late-track.mp3", true);
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    audio().pauseBackgroundMusic();
    audio().rewindBackgroundMusic();
    EXPECT_EQ(audio().playEffect("late-effect.mp3"), -1);
    EXPECT_TRUE(problems.empty()) << problems.front();

    assets.write("late-track.mp3", track);
    assets.write("late-effect.mp3", track);
    audio().deferLoads(false);
    EXPECT_EQ(audio().hasDevice(), GetParam());
    int steps = 0;
    while (audio().loadDeferred()) ++steps;
    EXPECT_EQ(steps, 3);                               // the held track, then the two queued files
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());  // held paused: it starts paused
    audio().resumeBackgroundMusic();
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    EXPECT_GE(audio().playEffect("late-effect.mp3"), 0);

    // A track held and then stopped never starts.
    audio().deferLoads(true);
    audio().playBackgroundMusic("late-track.mp3", false);
    audio().stopBackgroundMusic();
    audio().deferLoads(false);
    while (audio().loadDeferred()) {
    }
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    const std::vector<Json> expected = {
        music("play", "late-track.mp3"),   music("pause", "late-track.mp3"),
        music("rewind", "late-track.mp3"), music("resume", "late-track.mp3"),
        sound("late-effect.mp3"),          music("play", "late-track.mp3"),
        music("stop", "late-track.mp3"),
    };
    EXPECT_EQ(trace, expected);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

INSTANTIATE_TEST_SUITE_P(Backends, AudioTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Sdl" : "Null"; });

TEST(AudioDecode, CanDecodeTellsWhichFilesTheAssetCheckShouldReport) {
    eng::AudioEngine::get().shutdown();
    test::TempDir dir;
    const auto fixtures = test::sourceDir() / "tests/engine/audio/fixtures";
    std::string error;
    EXPECT_TRUE(eng::AudioEngine::canDecode((fixtures / "tone.mp3").string(), &error)) << error;
    EXPECT_TRUE(eng::AudioEngine::canDecode((fixtures / "track.mp3").string(), &error)) << error;
    EXPECT_TRUE(error.empty());
    for (const auto& bad : {dir.write("bad.mp3", "ID3 but nothing else"), dir / "absent.mp3"}) {
        EXPECT_FALSE(eng::AudioEngine::canDecode(bad.string(), &error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

// On a machine without a sound device (as the build machines are) opening the device prints the
// game's one line and nothing of the sound libraries' own (ALSA's "ALSA lib ..." lines); with a
// device it prints nothing at all.
TEST(AudioProbe, WithoutASoundDevicePrintsTheGameLineOnly) {
    const char* was = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = was ? was : "";
    unsetenv("SDL_AUDIODRIVER");      // SDL's own choice, as on a player's machine
    eng::setAppName("bamboo-climb");  // as the host names it
    eng::log::resetSeen();
    eng::CaughtStderr caught;
    eng::AudioEngine::get().init(true);
    const bool device = eng::AudioEngine::get().hasDevice();
    eng::AudioEngine::get().shutdown();
    const std::string printed = caught.finish();
    if (was) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    if (device) {
        EXPECT_EQ(printed, "");
        return;
    }
    const std::string head = "bamboo-climb: audio: no sound device (";
    const std::string tail = "); the game plays silently\n";
    ASSERT_GT(printed.size(), head.size() + tail.size()) << printed;
    EXPECT_EQ(printed.substr(0, head.size()), head) << printed;
    EXPECT_EQ(printed.substr(printed.size() - tail.size()), tail) << printed;
    EXPECT_EQ(printed.find('\n'), printed.size() - 1) << printed;  // one line
}

}  // namespace
