// Asset lookup: ordered roots, paths that may not leave their root, missing and oversized files.
#include "engine/files/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

using eng::FileSystem;
namespace fs = std::filesystem;

class FileSystemTest : public ::testing::Test {
protected:
    // FileSystem::get() is shared between tests, so the roots are dropped before this test's
    // temporary folders go away.
    void TearDown() override { files().setRoots({}); }
    static FileSystem& files() { return FileSystem::get(); }
    static std::string read(const std::string& rel, std::string* error = nullptr) {
        auto text = files().readText(rel, error);
        return text ? *text : "<none>";
    }
    test::TempDir extra, game, outside;
};

TEST_F(FileSystemTest, RootsAreSearchedInOrderTheAssetsFoldersFirst) {
    extra.write("map/a1.tmx", "extra");
    game.write("map/a1.tmx", "game");
    game.write("map/a2.tmx", "game a2");
    files().setRoots({extra.path(), game.path()});
    EXPECT_EQ(read("map/a1.tmx"), "extra") << "an --assets folder shadows the game's file";
    EXPECT_EQ(read("map/a2.tmx"), "game a2") << "what it lacks comes from the game's folder";
    EXPECT_EQ(files().resolve("map/a1.tmx"), extra / "map/a1.tmx");
    // The "./" and the doubled slash are normalised away, so the result equals the plain path
    // under the second root.
    EXPECT_EQ(files().resolve("./map//a2.tmx"), game / "map/a2.tmx");

    // setRoots replaces the earlier list; without that, extra would still come first.
    files().setRoots({game.path()});
    files().addRoot(extra.path());  // added last: searched last
    EXPECT_EQ(read("map/a1.tmx"), "game");
    EXPECT_EQ(files().roots(), (std::vector<fs::path>{game.path(), extra.path()}));
}

TEST_F(FileSystemTest, PathsThatLeaveTheirRootAreRefused) {
    outside.write("secret.txt", "secret");
    game.write("a/b.txt", "b");
    game.write("top.txt", "top");
    // The root is the subfolder, so top.txt really exists one level above it. Its refusal then
    // comes from the path check and not from a missing file.
    files().setRoots({game / "a"});
    const struct {
        const char* path;
        bool safe;
    } cases[] = {
        {"b.txt", true},        {"./b.txt", true},          {"x/../b.txt", true},  // climbs back inside
        {"../top.txt", false},  {"x/../../top.txt", false}, {"..", false},        {".", false}, {"", false},
        {"x/..", false},  // the root itself is no file
        {"/etc/passwd", false}, {"//etc/passwd", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The check works on the text of the path: "x/../b.txt" passes although no folder x
        // exists, while "x/../../top.txt" ends one level above the root.
        EXPECT_EQ(FileSystem::isSafeRelative(c.path), c.safe);
        std::string error;
        auto bytes = files().readBytes(c.path, &error);
        EXPECT_EQ(bytes.has_value(), c.safe);
        if (!c.safe) {
            EXPECT_FALSE(files().exists(c.path));
            // This reason differs from "not found", so a refused path can be told from a missing
            // file.
            EXPECT_EQ(error, "path leaves the asset folder");
        }
    }
    // The explicit length of 10 keeps the null byte inside the string: 5 characters, the null and
    // 4 more. Cut at the null it would read "b.txt", which is accepted above.
    EXPECT_FALSE(FileSystem::isSafeRelative(std::string("b.txt\0../x", 10)));
    // An absolute path to a real file is still refused.
    EXPECT_FALSE(files().readBytes((outside / "secret.txt").string()));
}

TEST_F(FileSystemTest, LinksThatLeadOutOfTheRootAreRefused) {
    outside.write("secret.txt", "secret");
    outside.write("dir/deep.txt", "deep");
    game.write("real.txt", "real");
    // The name "leak.txt" is harmless as text, so it is the link's target that must cause the
    // refusal, reported as "not found".
    fs::create_symlink(outside / "secret.txt", game / "leak.txt");
    fs::create_directories(game / "sub");
    // Here the link is a folder in the middle of the path, and the file behind it is an ordinary
    // one.
    fs::create_symlink(outside / "dir", game / "sub/linked");
    fs::create_symlink(game / "real.txt", game / "alias.txt");  // inside: fine
    files().setRoots({game.path()});

    std::string error;
    EXPECT_FALSE(files().readBytes("leak.txt", &error));
    EXPECT_EQ(error, "not found");
    EXPECT_FALSE(files().resolve("sub/linked/deep.txt"));
    EXPECT_EQ(read("alias.txt"), "real");

    // A root that is itself a link works; a refused link does not hide a later root's file.
    fs::create_symlink(game.path(), outside / "game-link");
    extra.write("leak.txt", "from extra");
    // Both sides of the comparison must have their links resolved; otherwise real.txt would seem
    // to lie outside a root reached through game-link.
    files().setRoots({outside / "game-link", extra.path()});
    EXPECT_EQ(read("real.txt"), "real");
    EXPECT_EQ(read("leak.txt"), "from extra");
}

TEST_F(FileSystemTest, MissingFilesFailWithAReason) {
    game.write("empty.txt", "");
    // The folder has a file-like name, so the lookup has to ask what the entry is and not just
    // whether it exists.
    fs::create_directories(game / "folder.png");
    files().setRoots({game.path()});
    std::string error;
    EXPECT_FALSE(files().readBytes("none.png", &error));
    EXPECT_EQ(error, "not found");
    // Cleared so that the same reason has to be written anew by the second read.
    error.clear();
    EXPECT_FALSE(files().readText("folder.png", &error)) << "a folder is not a file";
    EXPECT_EQ(error, "not found");
    EXPECT_FALSE(files().exists("none.png"));
    EXPECT_EQ(read("empty.txt"), "") << "an empty file is a file";
    EXPECT_FALSE(files().readBytes("none.png")) << "no error string needed";

    files().setRoots({});
    EXPECT_FALSE(files().readBytes("empty.txt", &error));
    EXPECT_EQ(error, "not found");
}

TEST_F(FileSystemTest, FilesOverTheSizeCapAreRefused) {
    const fs::path big = game.write("big.bin", "");
    // One byte over the cap is the smallest size that has to be refused.
    fs::resize_file(big, FileSystem::kMaxFileSize + 1);  // sparse: costs no disk
    files().setRoots({game.path()});
    std::string error;
    EXPECT_FALSE(files().readBytes("big.bin", &error));
    EXPECT_EQ(error, "file is too large");
    EXPECT_TRUE(files().exists("big.bin")) << "it is there, only too large to read";
}

// Everything up to and including the last slash is kept, so a file name can be appended directly.
// A name without a slash gives an empty folder, which also works as a prefix.
TEST_F(FileSystemTest, DirOfKeepsTheFolderWithItsSlash) {
    EXPECT_EQ(FileSystem::dirOf("fruit/dj0/a.plist"), "fruit/dj0/");
    EXPECT_EQ(FileSystem::dirOf("a.plist"), "");
    EXPECT_EQ(FileSystem::dirOf("fonts/"), "fonts/");
}

}  // namespace
