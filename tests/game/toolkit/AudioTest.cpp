/*
 * Drives the Audio singleton and checks the requests it sends to the engine rather than what is
 * heard. Those requests land in a trace, which the fixture reduces to lists of file names or
 * actions, so order and repeats count as well as content. The trace accumulates, so a test clears
 * it before a phase it wants to check alone. The preload test reads the reported problems instead,
 * and two tests also ask the engine whether the track is playing.
 */
#include "engine/audio/AudioEngine.h"
#include "engine/files/FileSystem.h"
#include "game/toolkit/Audio.h"
#include "tests/support/TestSupport.h"

namespace {

class AudioTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        eng::AudioEngine::get().init(false);
        // The sound files themselves come from the game's assets.
        eng::FileSystem::get().setRoots({test::sourceDir() / "assets"});
        Audio::getInstance();
        // Audio's flags are static and some tests end with the sound off, so it is turned on again
        // before each test.
        setSoundOn(true);
        trace.clear();
    }
    std::vector<std::string> sounds() const {
        std::vector<std::string> out;
        for (const auto& e : events("sound")) out.push_back(e["file"]);
        return out;
    }
    std::vector<std::string> music() const {
        std::vector<std::string> out;
        for (const auto& e : events("music")) out.push_back(e["action"]);
        return out;
    }
    // Every request on the track and on all effects, in order: "music pause", "effects resume" ...
    std::vector<std::string> actions() const {
        std::vector<std::string> out;
        // Walks the trace itself, since separate music and effects lists would lose the order
        // between the two.
        for (const auto& e : trace)
            if (e["event"] == "music" || e["event"] == "effects")
                out.push_back(e["event"].get<std::string>() + " " + e["action"].get<std::string>());
        return out;
    }
};

TEST_F(AudioTest, EffectsByIdAndTheSwitch) {
    const std::vector<std::string> byId = {
        "music/button.mp3",   "music/die.mp3",    "music/feileisheng.mp3", "music/fire.mp3",
        "music/footstep.mp3", "music/fruit.mp3",  "music/hit_shikuai.mp3", "music/iceIn.mp3",
        "music/jump_3.mp3",   "music/jump_4.mp3", "music/jump_5.mp3",      "music/land_3.mp3",
        "music/land_4.mp3",   "music/land_5.mp3", "music/shield.mp3",      "music/xinjilu.mp3",
        "music/zongjie.mp3",  "music/cmbVC.mp3",  "music/refuse.mp3",
    };
    Audio* a = Audio::getInstance();
    // Goes one id past each end: 21 calls must leave just the 19 names, in id order.
    for (int id = -1; id <= 19; ++id) a->playEffect(id);
    EXPECT_EQ(sounds(), byId);
    trace.clear();
    a->playBtnM();
    EXPECT_EQ(sounds(), (std::vector<std::string>{"music/button.mp3"}));
    trace.clear();
    setSoundOn(false);
    a->playEffect(1);
    a->playBtnM();
    EXPECT_TRUE(sounds().empty());
}

TEST_F(AudioTest, PreloadListAsWritten) {
    // With no sound files at all, each preload names its file, in the order of the list.
    eng::FileSystem::get().setRoots({assets.path()});
    eng::AudioEngine::get().init(false);
    // Cleared after the new init, so that only what prepare() reports is compared.
    problems.clear();
    Audio::getInstance()->prepare();
    std::vector<std::string> files;
    for (const std::string& line : problems) {
        auto end = line.find(".mp3");
        // Searching backwards from the extension finds the nearest "music/". For "music/die.mp3"
        // the extension starts 9 characters in, so 9 + 4 = 13 are kept. A line without such a path
        // stays whole and shows up in the failed comparison.
        auto begin = line.rfind("music/", end);
        files.push_back(end == std::string::npos || begin == std::string::npos
                            ? line
                            : line.substr(begin, end + 4 - begin));
    }
    EXPECT_EQ(files,
              (std::vector<std::string>{
                  "music/menu.mp3",     "music/button.mp3",    "music/die.mp3",    "music/feileisheng.mp3",
                  "music/fire.mp3",     "music/footsteps.mp3", "music/fruit.mp3",  "music/hit_shikuai.mp3",
                  "music/iceIn.mp3",    "music/jump_3.mp3",    "music/jump_4.mp3", "music/jump_5.mp3",
                  "music/land_3.mp3",   "music/land_4.mp3",    "music/land_5.mp3", "music/shield.mp3",
                  "music/xingjilu.mp3", "music/zongjie.mp3",   "music/cmbVC.mp3",  "music/refuse.mp3"}));
}

TEST_F(AudioTest, MusicSwitchAndRestart) {
    Audio* a = Audio::getInstance();
    setSoundOn(false);
    a->playBGM();
    // Even with the sound off the track is started, then paused at once, which leaves
    // pauseAll(true) something to resume.
    EXPECT_EQ(music(), (std::vector<std::string>{"play", "pause"}));
    trace.clear();
    a->pauseAll(true);
    // Despite their names, both flags are true once sound is resumed and false once it is paused.
    EXPECT_TRUE(Audio::isNoMusic);
    EXPECT_TRUE(Audio::isNoEffe);
    // Effects resume; the track resumes and starts again from its beginning.
    EXPECT_EQ(actions(), (std::vector<std::string>{"effects resume", "music resume", "music rewind"}));
    EXPECT_TRUE(eng::AudioEngine::get().isBackgroundMusicPlaying());
    trace.clear();
    a->pauseAll(false);
    // Playing effects are paused, not stopped.
    EXPECT_EQ(actions(), (std::vector<std::string>{"music pause", "effects pause"}));
    EXPECT_FALSE(Audio::isNoMusic);
    EXPECT_FALSE(Audio::isNoEffe);
}

TEST_F(AudioTest, HostSwitchLeavesThePlayingTrack) {
    Audio* a = Audio::getInstance();
    a->playBGM();
    trace.clear();
    setSoundOn(false);
    EXPECT_FALSE(Audio::isNoMusic);
    EXPECT_FALSE(Audio::isNoEffe);
    EXPECT_TRUE(actions().empty());
    EXPECT_TRUE(eng::AudioEngine::get().isBackgroundMusicPlaying());
    // The switch takes effect on the track at this next playBGM().
    a->playBGM();
    EXPECT_EQ(music(), (std::vector<std::string>{"play", "pause"}));
    EXPECT_FALSE(eng::AudioEngine::get().isBackgroundMusicPlaying());
}

}  // namespace
