// The asset check of `bamboo-climb --check-assets`: the shipped assets pass it, and each kind of
// fault it looks for, planted in a copy of them, gives one line naming the broken file.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/files/FileSystem.h"
#include "tests/support/TestSupport.h"
#include "tools/assetcheck/AssetCheck.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

fs::path shippedAssets() {
    return test::sourceDir() / "assets";
}

// The search roots belong to one global FileSystem, so they are emptied again before returning and
// a deleted temporary copy does not stay behind as a root. The report comes back by value and can
// be read after that.
assetcheck::Report checkIn(const fs::path& root) {
    eng::FileSystem::get().setRoots({root});
    assetcheck::Report report = assetcheck::checkAssets();
    eng::FileSystem::get().setRoots({});
    return report;
}

TEST(AssetCheck, ShippedAssetsPass) {
    const assetcheck::Report report = checkIn(shippedAssets());
    // Each problem becomes a failure of its own, so one run lists them all instead of stopping at
    // the first.
    for (const auto& p : report.problems) ADD_FAILURE() << p;
    // Every named file once: more than a hundred, never more than the folder holds.
    const auto files = std::count_if(fs::recursive_directory_iterator(shippedAssets()), {},
                                     [](const fs::directory_entry& e) { return e.is_regular_file(); });
    EXPECT_GT(report.assets, 100);
    EXPECT_LE(report.assets, files);
}

// Binary mode keeps the bytes as they are, since PNG files go through here as well as text. A file
// that cannot be opened gives an empty string, not an error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the whole file. The stream is a temporary, so it is flushed and closed at the end of
// the statement and the check that follows reads the new content.
void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Replaces the first `from` after `after` in a file.
void replaceText(const fs::path& path, const std::string& after, const std::string& from,
                 const std::string& to) {
    std::string text = readFile(path);
    // The search for `from` begins where `after` begins, so `after` picks out one section of a
    // file in which `from` may occur several times. When either text is missing, the ASSERT fails
    // the test and returns from this helper only, leaving the file unchanged.
    const auto start = text.find(after);
    ASSERT_NE(start, std::string::npos) << path << ": no " << after;
    const auto at = text.find(from, start);
    ASSERT_NE(at, std::string::npos) << path << ": no " << from;
    writeFile(path, text.replace(at, from.size(), to));
}

// The document is parsed and written out afresh, so besides the edit its white space and key order
// may change. A fault planted this way must not depend on either.
void editJson(const fs::path& path, const std::function<void(Json&)>& edit) {
    Json doc = Json::parse(readFile(path));
    edit(doc);
    writeFile(path, doc.dump(1));
}

// The widget of a layout tree with this tag.
Json* widget(Json& node, int tag) {
    // Searches depth first and returns a pointer into the tree itself, so that callers can edit
    // the widget in place. A node without a tag counts as -1. The pointer holds only while the
    // document keeps its structure.
    if (node.value("tag", -1) == tag) return &node;
    if (node.contains("children"))
        for (auto& child : node["children"])
            if (Json* found = widget(child, tag)) return found;
    return nullptr;
}

// One row of the fault table: a label for the test trace, the edit that breaks a fresh copy of the
// assets, and the text the single problem line must start with.
struct Fault {
    const char* what;
    std::function<void(const fs::path& root)> plant;
    const char* line;  // the start of the one problem line
};

const Fault kFaults[] = {
    {"a missing image", [](const fs::path& root) { fs::remove(root / "effe/level.png"); },
     "effe/level.png: "},
    {"an image of the wrong size",
     [](const fs::path& root) { test::writePng(root / "zhudang/zd23.png", 80, 50, 0xff0000ff); },
     "zhudang/zd23.png: is 80 × 50, the game builds on 90 × 50"},
    {"an export short of a movement",
     [](const fs::path& root) {
         // Erasing index 3 takes away the fourth movement, which leaves the three that the
         // expected line reports against four.
         editJson(root / "effe/tx/tx.ExportJson", [](Json& d) { d["armatures"][0]["movements"].erase(3); });
     },
     "effe/tx/tx.ExportJson: armature \"tx\" has 3 movements, the game plays 4"},
    {"a loop flag flipped",
     [](const fs::path& root) {
         editJson(root / "fruit/dj3/dj3.ExportJson",
                  [](Json& d) { d["armatures"][0]["movements"][0]["loop"] = false; });
     },
     "fruit/dj3/dj3.ExportJson: armature \"dj3\" movement 0 "},
    {"a scene-file armature that stops looping",
     [](const fs::path& root) {
         // The edit goes into the armature export, but the expected line names the scene file and
         // the node that plays it.
         editJson(root / "menu/intro.ExportJson",
                  [](Json& d) { d["armatures"][0]["movements"][0]["loop"] = false; });
     },
     "publish/fmScene.json: node 10004 armature \"intro\" movement 0 "},
    {"a layout missing a tag",
     [](const fs::path& root) {
         // Only the tag changes and the widget stays in the tree, so the check has to miss it by
         // its tag.
         editJson(root / "publish/Ui_9.json", [](Json& d) { (*widget(d["root"], 472))["tag"] = 473; });
     },
     "publish/Ui_9.json: no direct child tagged 472"},
    {"a HUD number in a climbing lane",
     [](const fs::path& root) {
         editJson(root / "publish/Ui_8.json", [](Json& d) { (*widget(d["root"], 456))["x"] = 60; });
     },
     "publish/Ui_8.json: label 456 spans x "},
    {"a chunk tile without properties",
     [](const fs::path& root) {
         // The search starts at the pickups layer, and the "csv" prefix ties the match to the
         // start of its data. The fourth number of the first row becomes 1, which is the cell (3,
         // 0) in the expected line.
         replaceText(root / "map/a1.tmx", "name=\"pickups\"", "csv\">\n0,0,0,0,", "csv\">\n0,0,0,1,");
     },
     "map/a1.tmx: layer \"pickups\", cell (3, 0): tile 1 has no properties"},
    {"a sound that does not decode",
     [](const fs::path& root) { writeFile(root / "music/fire.mp3", "ID3 but nothing else"); },
     "music/fire.mp3: does not decode: "},
};

TEST(AssetCheck, EachFaultGivesOneLineNamingItsFile) {
    for (const Fault& f : kFaults) {
        SCOPED_TRACE(f.what);
        // Every fault gets its own full copy, so faults do not add up and the shipped assets stay
        // untouched.
        test::TempDir copy;
        fs::copy(shippedAssets(), copy.path(), fs::copy_options::recursive);
        f.plant(copy.path());
        const assetcheck::Report report = checkIn(copy.path());
        std::ostringstream lines;
        for (const auto& p : report.problems) lines << "\n  " << p;
        // Exactly one line: a fault must not set off further complaints. This has to be an ASSERT,
        // because the next line reads problems[0].
        ASSERT_EQ(report.problems.size(), 1u) << lines.str();
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(report.problems[0].rfind(f.line, 0), 0u) << lines.str();
    }
}

// Each kind of asset replaced in turn by a truncated, empty, oversized or wrong-kind file: the check
// names that file (and never crashes). A damage that leaves the file usable (half a sound still
// plays) may pass.
TEST(AssetCheck, EveryKindOfAssetDamagedInEveryWayIsNamed) {
    // `text` decides what a wrong-kind file is: a text asset is overwritten with PNG bytes, a
    // binary one with JSON.
    struct Kind {
        const char* file;
        bool text;
    };
    const Kind kinds[] = {
        {"effe/level.png", false},   {"hero/renzhe0.plist", true},   {"hero/renzhe.ExportJson", true},
        {"publish/Ui_9.json", true}, {"publish/fmScene.json", true}, {"map/a1.tmx", true},
        {"fonts/num.fnt", true},     {"fonts/num_0.png", false},     {"music/fire.mp3", false},
    };
    enum class Damage { Truncated, Empty, Oversized, WrongKind };
    const std::pair<Damage, const char*> damages[] = {{Damage::Truncated, "truncated"},
                                                      {Damage::Empty, "empty"},
                                                      {Damage::Oversized, "oversized"},
                                                      {Damage::WrongKind, "wrong kind"}};
    const std::string png = readFile(shippedAssets() / "effe/level.png");
    const std::string json = readFile(shippedAssets() / "publish/Ui_9.json");
    int named = 0;
    for (const Kind& k : kinds) {
        for (const auto& [damage, name] : damages) {
            SCOPED_TRACE(std::string(k.file) + ", " + name);
            test::TempDir copy;
            fs::copy(shippedAssets(), copy.path(), fs::copy_options::recursive);
            const fs::path file = copy.path() / k.file;
            switch (damage) {
                case Damage::Truncated:
                    fs::resize_file(file, fs::file_size(file) / 2);
                    break;
                case Damage::Empty:
                    fs::resize_file(file, 0);
                    break;
                case Damage::Oversized:
                    // 65 MiB. The original bytes stay at the front and zeros follow, so the file
                    // still begins like a valid one.
                    fs::resize_file(file, (65u << 20));
                    break;  // sparse: cheap
                case Damage::WrongKind:
                    writeFile(file, k.text ? png : json);
                    break;
            }
            const assetcheck::Report report = checkIn(copy.path());
            std::ostringstream lines;
            bool names = false;
            for (const auto& p : report.problems) {
                lines << "\n  " << p;
                // Unlike the test above, several lines are accepted here as long as one of them
                // contains the file's path.
                names = names || p.find(k.file) != std::string::npos;
            }
            // Only the sound cut in half may go unreported. If the check does report something for
            // it, the file must still be named.
            const bool mayPass = damage == Damage::Truncated && std::string(k.file).ends_with(".mp3");
            if (mayPass && report.problems.empty()) continue;
            EXPECT_TRUE(names) << lines.str();
            named += names;
        }
    }
    // Nine files times four damages make 36 cases, and the truncated sound is the one that may
    // pass, which leaves 35.
    EXPECT_GE(named, 35);
    std::printf("asset check: %d damaged files named\n", named);
}

}  // namespace
