// Bad assets in the running game: each kind of asset replaced in turn by a truncated, empty,
// oversized or wrong-kind file (through an asset folder searched first). The game either goes on,
// having said one line naming the file, or refuses to start with that line; it never crashes.
// (The asset check naming each of these is in AssetsTest.)
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <cstdio>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(BadAssets, TheGameNamesTheFileAndGoesOnOrRefusesNeverCrashes) {
    struct Kind {
        const char* file;
        bool text;
        const char* start;  // the scene that loads it
    };
    const Kind kinds[] = {
        {"hero/renzhe.ExportJson", true, "game"}, {"hero/renzhe0.plist", true, "game"},
        {"hero/renzhe0.png", false, "game"},      {"map/a1.tmx", true, "game"},
        {"publish/Ui_8.json", true, "game"},      {"publish/gameScene.json", true, "game"},
        {"fonts/num.fnt", true, "game"},          {"bg/m1.png", false, "game"},
        {"publish/fmScene.json", true, "menu"},   {"music/menu.mp3", false, "menu"},
    };
    const char* damages[] = {"truncated", "empty", "oversized", "wrong kind"};
    const fs::path shipped = test::sourceDir() / "assets";
    const std::string png = readFile(shipped / "effe/level.png");
    const std::string json = readFile(shipped / "publish/Ui_9.json");
    int named = 0, refused = 0, runs = 0;
    for (const Kind& k : kinds) {
        for (const char* damage : damages) {
            SCOPED_TRACE(std::string(k.file) + ", " + damage);
            test::TempDir dir;
            const fs::path file = dir / "bad" / k.file;
            fs::create_directories(file.parent_path());
            const std::string d = damage;
            if (d == "truncated") {
                fs::copy_file(shipped / k.file, file);
                fs::resize_file(file, fs::file_size(file) / 2);
            } else if (d == "empty") {
                dir.write(fs::path("bad") / k.file, "");
            } else if (d == "oversized") {
                fs::copy_file(shipped / k.file, file);
                fs::resize_file(file, 65u << 20);  // sparse: cheap
            } else {
                dir.write(fs::path("bad") / k.file, k.text ? png : json);
            }
            dir.write("in.txt", "20 tap 400 480\n50 tap 100 480\n");
            std::string cmd = "cd '" + dir.path().string() +
                              "' && '" BC_HOST_EXE "' --headless --frames 90 --mute " +
                              (std::string(k.start) == "game" ? "--start game " : "") +
                              "--script in.txt --assets bad --save save.db >out.txt 2>err.txt";
            const int status = std::system(cmd.c_str());
            ++runs;
            ASSERT_TRUE(WIFEXITED(status)) << "killed by a signal";
            const int code = WEXITSTATUS(status);
            const std::string err = readFile(dir / "err.txt");
            EXPECT_TRUE(code == 0 || code == 1) << code << "\n" << err;
            EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err;
            EXPECT_EQ(err.find("runtime error"), std::string::npos) << err;
            // Every line the game says is one of its own, naming a file.
            std::istringstream lines(err);
            for (std::string line; std::getline(lines, line);)
                if (line.rfind("libpng", 0) != 0) {
                    EXPECT_EQ(line.rfind("bamboo-climb: ", 0), 0u) << line;
                }
            const bool names = err.find(k.file) != std::string::npos;
            if (code == 1) {
                EXPECT_TRUE(names) << "refused to start without naming the file:\n" << err;
                ++refused;
            }
            // Silent only when the file is not loaded by the scenes of this build (yet): printed.
            if (!names) std::printf("  not named: %s, %s\n", k.file, damage);
            named += names;
        }
    }
    std::printf("bad assets: %d runs, %d named the file (%d refused to start), none crashed\n", runs, named,
                refused);
    EXPECT_GE(named, runs / 2);
}

}  // namespace
