// What the desktop game remembers beside the save: the file read back as written, every kind of
// damage said in one line naming the file (and the defaults taken), and a write that cannot land
// leaving the old file as it was.
#include "platform/desktop/DesktopSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/TestSupport.h"

namespace {

// Binary mode keeps the bytes as they lie on disk. A file that cannot be opened gives an empty
// string, so a search in the result fails instead of the helper throwing.
std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(DesktopSettings, LivesBesideTheSave) {
    EXPECT_EQ(host::desktopSettingsPath("/home/a/.local/share/bamboo-climb/bamboo-climb/save.db"),
              "/home/a/.local/share/bamboo-climb/bamboo-climb/desktop.json");
    // A bare file name has no folder part, and the result must stay bare too, with no "./" or "/"
    // put in front.
    EXPECT_EQ(host::desktopSettingsPath("save.db"), "desktop.json");
    // No save path means no settings path: the result is empty, not a "desktop.json" in the
    // working directory.
    EXPECT_EQ(host::desktopSettingsPath(""), "");
}

TEST(DesktopSettings, WhatIsWrittenIsReadBackAndAMissingFileIsAFirstStart) {
    test::TempDir dir;
    const std::string path = (dir / "desktop.json").string();
    std::string problem;
    host::DesktopSettings none = host::readDesktopSettings(path, &problem);
    // soundOn and window are optionals, so these checks ask whether a value is present, not
    // whether the sound is off.
    EXPECT_FALSE(none.soundOn);
    EXPECT_FALSE(none.window);
    EXPECT_EQ(problem, "");

    host::DesktopSettings s;
    // Off is the telling value here: a stored false must come back as a present false, distinct
    // from the absent value of a first start.
    s.soundOn = false;
    // The four numbers all differ, so swapped fields would show, and the negative x must survive,
    // since a window may start left of the origin.
    s.window = host::WindowPlace{-40, 12, 300, 533, true};
    ASSERT_TRUE(host::writeDesktopSettings(path, s, &problem)) << problem;
    host::DesktopSettings back = host::readDesktopSettings(path, &problem);
    EXPECT_EQ(problem, "");
    // ASSERT stops the test here, because dereferencing an empty optional on the next line would
    // be undefined.
    ASSERT_TRUE(back.soundOn);
    EXPECT_FALSE(*back.soundOn);
    ASSERT_TRUE(back.window);
    EXPECT_EQ(back.window->x, -40);
    EXPECT_EQ(back.window->y, 12);
    EXPECT_EQ(back.window->width, 300);
    EXPECT_EQ(back.window->height, 533);
    EXPECT_TRUE(back.window->fullscreen);
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}

TEST(DesktopSettings, ADamagedFileIsSaidInOneLineAndTheDefaultsTaken) {
    // Each why is the middle of the expected message, between the path and the closing words. The
    // height 99999999999 is beyond a 32-bit int (at most 2147483647), yet must be reported digit
    // for digit, so the range has to be checked before any narrowing.
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"", "not JSON"},
        {"{\"sound\": tru", "not JSON"},
        {"[true]", "not a JSON object"},
        {"{\"sound\": 1}", "\"sound\" is not true or false"},
        {"{\"window\": 5}", "\"window\" is not an object"},
        {"{\"window\": {\"x\": 1, \"y\": 2, \"width\": 300}}",
         "\"window\": \"height\" is not a whole number"},
        {"{\"window\": {\"x\": 1.5, \"y\": 2, \"width\": 300, \"height\": 500}}",
         "\"window\": \"x\" is not a whole number"},
        {"{\"window\": {\"x\": 1, \"y\": 2, \"width\": 0, \"height\": 500}}",
         "\"window\": \"width\" is out of range (0)"},
        {"{\"window\": {\"x\": 1, \"y\": 2, \"width\": 300, \"height\": 99999999999}}",
         "\"window\": \"height\" is out of range (99999999999)"},
        {"{\"window\": {\"x\": 1, \"y\": 2, \"width\": 300, \"height\": 500, \"fullscreen\": \"yes\"}}",
         "\"window\": \"fullscreen\" is not true or false"},
    };
    test::TempDir dir;
    const std::string path = (dir / "desktop.json").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        dir.write("desktop.json", c.text);
        // Declared inside the loop so that a message from the previous case cannot satisfy this
        // one.
        std::string problem;
        host::DesktopSettings s = host::readDesktopSettings(path, &problem);
        EXPECT_FALSE(s.soundOn);
        EXPECT_FALSE(s.window);
        EXPECT_EQ(problem,
                  "bamboo-climb: " + path + ": " + c.why + "; the window and the sound start as new");
    }
    // Far bigger than the game ever writes.
    dir.write("desktop.json", "{\"sound\": true, \"pad\": \"" + std::string(100000, 'x') + "\"}");
    std::string problem;
    // The text is valid JSON with a good "sound" value, so only its size of over 100000 bytes can
    // be the reason that nothing is taken from it.
    EXPECT_FALSE(host::readDesktopSettings(path, &problem).soundOn);
    EXPECT_EQ(problem, "bamboo-climb: " + path +
                           ": too large to be the game's settings; the window and the sound start as new");
    // Fields it does not know are left alone; a file with only the switch is fine.
    dir.write("desktop.json", "{\"sound\": true, \"later\": [1, 2]}");
    // The message of the oversized file is still in the string; clearing it makes the empty check
    // below speak for this read alone.
    problem.clear();
    host::DesktopSettings s = host::readDesktopSettings(path, &problem);
    EXPECT_EQ(problem, "");
    EXPECT_TRUE(s.soundOn.value_or(false));
    EXPECT_FALSE(s.window);
}

TEST(DesktopSettings, AWriteThatCannotLandSaysSoAndLeavesTheOldFile) {
    test::TempDir dir;
    host::DesktopSettings s;
    s.soundOn = true;
    std::string problem;
    // The parent folder is never created, and the write is expected to fail rather than make it.
    const std::string missing = (dir / "no-such-folder" / "desktop.json").string();
    EXPECT_FALSE(host::writeDesktopSettings(missing, s, &problem));
    EXPECT_EQ(problem, "bamboo-climb: " + missing + ": cannot write the window and sound settings");

    // A folder in the file's place: the temporary file is written, the rename fails and is cleaned up.
    std::filesystem::create_directories(dir / "taken" / "desktop.json" / "inside");
    const std::string taken = (dir / "taken" / "desktop.json").string();
    problem.clear();
    EXPECT_FALSE(host::writeDesktopSettings(taken, s, &problem));
    // Only the phrase is matched here, so the rest of the message may vary.
    EXPECT_NE(problem.find("cannot write the window and sound settings"), std::string::npos) << problem;
    EXPECT_FALSE(std::filesystem::exists(taken + ".new"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "taken" / "desktop.json" / "inside"));

    const std::string path = (dir / "desktop.json").string();
    // The old content says false, so the true found below can only come from the write replacing
    // an existing file.
    dir.write("desktop.json", "{\"sound\": false}");
    ASSERT_TRUE(host::writeDesktopSettings(path, s, &problem));
    // This looks at the raw text, so it also depends on the single space after the colon.
    EXPECT_NE(read(path).find("\"sound\": true"), std::string::npos);
}

}  // namespace
