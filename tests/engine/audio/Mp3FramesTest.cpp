// The music track's check at start-up: frame by frame instead of decoded whole. Every shipped sound
// passes; a file cut short, padded, overwritten between frames or with a broken tag is refused with
// where it goes wrong, by both backends, in one line naming the file; other formats are decoded.
#include "engine/audio/Mp3Frames.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/files/FileSystem.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using eng::mp3::Verdict;

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Verdict check(const std::string& bytes, std::string* error = nullptr) {
    std::string why;
    Verdict v =
        eng::mp3::checkFrames(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &why);
    if (error) *error = why;
    return v;
}

TEST(Mp3Frames, EveryShippedSoundIsWhole) {
    int files = 0;
    for (const fs::path& root :
         {test::sourceDir() / "assets", test::sourceDir() / "tests/engine/audio/fixtures"})
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            if (e.path().extension() != ".mp3") continue;
            std::string error;
            EXPECT_EQ(check(readFile(e.path()), &error), Verdict::Sound) << e.path() << ": " << error;
            ++files;
        }
    EXPECT_GT(files, 20);
}

TEST(Mp3Frames, DamageIsFoundWithoutDecoding) {
    const std::string track = readFile(test::sourceDir() / "assets/music/menu.mp3");
    ASSERT_GT(track.size(), 100000u);
    std::string overwritten = track;
    overwritten.replace(track.size() / 2, 3000, std::string(3000, '\x55'));
    std::string id3(10, '\0');
    id3.replace(0, 5, "ID3\x04\x00", 5);
    const std::string tagged = id3 + track;  // an empty ID3v2 tag first
    std::string bigTag = id3;
    bigTag[6] = 0x7f;  // a tag larger than the file
    const std::string v1Tag = "TAG" + std::string(125, ' ');
    struct Case {
        const char* name;
        std::string bytes;
        Verdict verdict;
        const char* reason;  // part of the error
    };
    const Case cases[] = {
        {"whole", track, Verdict::Sound, ""},
        {"after an ID3v2 tag", tagged, Verdict::Sound, ""},
        {"before an ID3v1 tag", track + v1Tag, Verdict::Sound, ""},
        {"cut in half", track.substr(0, track.size() / 2), Verdict::Damaged, "its header says"},
        {"cut inside a frame", track.substr(0, track.size() - 100), Verdict::Damaged, "ends inside frame"},
        {"cut inside a header", track.substr(0, track.size() - 2), Verdict::Damaged, "ends inside"},
        {"zeros after", track + std::string(5000, '\0'), Verdict::Damaged, "no MPEG audio frame at byte"},
        {"overwritten", overwritten, Verdict::Damaged, "no MPEG audio frame at byte"},
        {"tag larger than the file", bigTag + track.substr(0, 1000), Verdict::Damaged, "ID3 tag"},
        {"empty", "", Verdict::Unknown, ""},
        {"three bytes", "\xff\xfb\x90", Verdict::Unknown, ""},
        {"a PNG", readFile(test::sourceDir() / "assets/ui/coin.png"), Verdict::Unknown, ""},
        {"text", std::string(400, 'x'), Verdict::Unknown, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(check(c.bytes, &error), c.verdict) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // Cut anywhere, it never reads past the end (the sanitizer build watches) and never passes as
    // whole, except at a frame boundary where the encoder's count catches it.
    for (std::size_t cut = 0; cut < track.size(); cut += 997)
        EXPECT_NE(check(track.substr(0, cut)), Verdict::Sound) << cut;
}

// Through the engine: the track alone (no effect load in front of it), on both backends.
class MusicCheck : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        eng::FileSystem::get().setRoots({assets.path()});
        eng::log::setCapture(&problems);
        eng::AudioEngine::get().init(GetParam());
    }
    void TearDown() override {
        eng::AudioEngine::get().shutdown();
        eng::log::setCapture(nullptr);
        eng::FileSystem::get().setRoots({});
    }
    test::TempDir assets;
    std::vector<std::string> problems;
};

TEST_P(MusicCheck, ABrokenTrackIsNamedInOneLine) {
    const std::string track = readFile(test::sourceDir() / "assets/music/menu.mp3");
    assets.write("whole.mp3", track);
    assets.write("cut.mp3", track.substr(0, track.size() / 3));
    assets.write("padded.mp3", track + std::string(3000, '\0'));
    assets.write("text.mp3", std::string(400, 'x'));
    auto& audio = eng::AudioEngine::get();
    audio.playBackgroundMusic("whole.mp3", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    EXPECT_TRUE(problems.empty());
    for (const char* file : {"cut.mp3", "padded.mp3", "text.mp3"}) {
        SCOPED_TRACE(file);
        problems.clear();
        audio.preloadBackgroundMusic(file);
        audio.playBackgroundMusic(file, true);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].rfind(std::string(file) + ": sound file does not decode (", 0), 0u)
            << problems[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, MusicCheck, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Sdl" : "Null"; });

}  // namespace
