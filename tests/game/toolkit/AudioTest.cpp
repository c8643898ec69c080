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
};

TEST_F(AudioTest, EffectsByIdAndTheSwitch) {
    Audio* a = Audio::getInstance();
    a->playEffect(1);
    a->playEffect(15);
    a->playEffect(18);
    a->playEffect(-1);
    a->playBtnM();
    EXPECT_EQ(sounds(), (std::vector<std::string>{"music/die.mp3", "music/xinjilu.mp3", "music/button.mp3"}));
    trace.clear();
    setSoundOn(false);
    a->playEffect(1);
    a->playBtnM();
    EXPECT_TRUE(sounds().empty());
}

TEST_F(AudioTest, MusicSwitchAndRestart) {
    Audio* a = Audio::getInstance();
    setSoundOn(false);
    a->playBGM();
    EXPECT_EQ(music(), (std::vector<std::string>{"play", "pause"}));
    trace.clear();
    a->pauseAll(true);
    EXPECT_TRUE(Audio::isNoMusic);
    EXPECT_TRUE(Audio::isNoEffe);
    EXPECT_EQ(music(), (std::vector<std::string>{"resume", "rewind"}));
    trace.clear();
    a->pauseAll(false);
    EXPECT_EQ(music(), (std::vector<std::string>{"pause"}));
    EXPECT_FALSE(Audio::isNoEffe);
}

}  // namespace
