// End to end: runs the built bamboo-climb headless on the engine test card and reads back what it
// wrote (screenshot, trace, scene dumps) and how it ended (exit code, stderr).
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

struct Outcome {
    int code = -1;
    std::string out, err;
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

class HostRun : public ::testing::Test {
protected:
    // Runs the executable in the temporary folder with `args` (shell words).
    // `env` goes before the executable (e.g. "env -u DISPLAY").
    Outcome run(const std::string& args, const std::string& env = "") {
        std::string cmd = "cd '" + dir.path().string() + "' && " + env + " '" BC_HOST_EXE "' " + args +
                          " >stdout.txt 2>stderr.txt";
        int status = std::system(cmd.c_str());
        Outcome r;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = readFile(dir / "stdout.txt");
        r.err = readFile(dir / "stderr.txt");
        return r;
    }
    // Runs the card headless for `frames` frames with a script and extra arguments; expects a clean end.
    void runCard(int frames, const std::string& script, const std::string& extra) {
        dir.write("in.txt", script);
        Outcome r = run("--headless --start card --frames " + std::to_string(frames) +
                        " --script in.txt --trace t.jsonl " + extra);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");  // nothing is logged on a clean run
    }
    std::vector<Json> trace() {
        std::vector<Json> out;
        for (const auto& l : lines(readFile(dir / "t.jsonl"))) {
            Json j = Json::parse(l, nullptr, false);
            EXPECT_FALSE(j.is_discarded()) << l;
            out.push_back(j);
        }
        return out;
    }
    Json dump(const std::string& name) {
        Json j = Json::parse(readFile(dir / name), nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << name;
        return j;
    }

    test::TempDir dir;
};

TEST_F(HostRun, CardWritesScreenshotTraceAndSceneDump) {
    Outcome r =
        run("--headless --start card --frames 30 --screenshot 29:card.png --trace t.jsonl "
            "--dump-scene 29:scene.json");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");

    SDL_Surface* loaded = IMG_Load((dir / "card.png").c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* png = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, 540);
    EXPECT_EQ(png->h, 960);
    auto pixel = [&](int x, int y) {
        const auto* p = static_cast<const Uint8*>(png->pixels) + y * png->pitch + x * 4;
        return SDL_Color{p[0], p[1], p[2], p[3]};
    };
    std::set<Uint32> colours;
    for (int y = 0; y < png->h; y += 3)
        for (int x = 0; x < png->w; x += 3) {
            SDL_Color c = pixel(x, y);
            colours.insert(Uint32(c.r) << 24 | Uint32(c.g) << 16 | Uint32(c.b) << 8 | c.a);
        }
    EXPECT_GE(colours.size(), 20u);  // walls are gradients, boxes are tinted and faded
    // Upright: the card's clear colour at the top, its green band along the bottom (y up in design).
    const struct {
        int x, y;
        Uint8 r, g, b;
    } spots[] = {{270, 100, 24, 34, 52}, {270, 900, 40, 70, 60}};
    for (const auto& s : spots) {
        SDL_Color c = pixel(s.x, s.y);
        EXPECT_NEAR(c.r, s.r, 2) << s.x << "," << s.y;
        EXPECT_NEAR(c.g, s.g, 2) << s.x << "," << s.y;
        EXPECT_NEAR(c.b, s.b, 2) << s.x << "," << s.y;
        EXPECT_EQ(c.a, 255) << s.x << "," << s.y;
    }
    SDL_FreeSurface(png);

    auto events = trace();
    ASSERT_FALSE(events.empty());
    for (const auto& e : events) {
        EXPECT_TRUE(e.is_object() && e.contains("frame") && e["frame"].is_number_integer()) << e;
        EXPECT_TRUE(e.is_object() && e.contains("event") && e["event"].is_string()) << e;
    }
    EXPECT_EQ(events.front(), (Json{{"frame", 0}, {"event", "scene"}, {"scene", "Scene"}, {"how", "run"}}));

    Json d = dump("scene.json");
    EXPECT_EQ(d["frame"], 29);
    EXPECT_EQ(d["scene"]["kind"], "Scene");
    ASSERT_TRUE(d["scene"]["children"].is_array());
    EXPECT_GE(d["scene"]["children"].size(), 5u);
}

TEST_F(HostRun, ScriptedInputReachesTheTraceAtItsFrames) {
    runCard(20,
            "3 tap 100 200\n"
            "# a drag\n"
            "7 down 10 20\n"
            "8 move 11.5 21\n"
            "9 up 12 22\n"
            "12 key back\n"
            "99 tap 1 1  # after the last frame: never delivered\n",
            "");
    std::vector<Json> got;
    for (const auto& e : trace())
        if (e["event"] == "touch" || e["event"] == "key") got.push_back(e);
    const std::vector<Json> expected = {
        {{"frame", 3}, {"event", "touch"}, {"phase", "began"}, {"x", 100.0}, {"y", 200.0}},
        {{"frame", 3}, {"event", "touch"}, {"phase", "ended"}, {"x", 100.0}, {"y", 200.0}},
        {{"frame", 7}, {"event", "touch"}, {"phase", "began"}, {"x", 10.0}, {"y", 20.0}},
        {{"frame", 8}, {"event", "touch"}, {"phase", "moved"}, {"x", 11.5}, {"y", 21.0}},
        {{"frame", 9}, {"event", "touch"}, {"phase", "ended"}, {"x", 12.0}, {"y", 22.0}},
        {{"frame", 12}, {"event", "key"}, {"phase", "pressed"}, {"code", 6}},
        {{"frame", 12}, {"event", "key"}, {"phase", "released"}, {"code", 6}},
    };
    EXPECT_EQ(got, expected);
}

TEST_F(HostRun, BackgroundHoldsTheCardAndForegroundResumesIt) {
    // Frames 0-4 run, 5-39 are held, 40 on run again: frame 40 shows what frame 5 shows uninterrupted.
    runCard(60, "5 background\n40 foreground\n",
            "--dump-scene 4:d4.json --dump-scene 20:d20.json --dump-scene 39:d39.json "
            "--dump-scene 40:d40.json --dump-scene 50:d50.json");
    Json held = dump("d4.json")["scene"];
    EXPECT_EQ(dump("d20.json")["scene"], held);
    EXPECT_EQ(dump("d39.json")["scene"], held);
    Json resumed = dump("d40.json")["scene"];
    EXPECT_NE(resumed, held);
    EXPECT_NE(dump("d50.json")["scene"], resumed);

    runCard(6, "", "--dump-scene 5:d5.json");
    EXPECT_EQ(dump("d5.json")["scene"], resumed);
}

TEST_F(HostRun, BadScriptLineStopsBeforeTheFirstFrame) {
    dir.write("bad.txt", "# header\n10 tap 1 2\n20 jump\n");
    Outcome r =
        run("--headless --start card --frames 30 --script bad.txt --trace t.jsonl --screenshot 0:a.png");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "bamboo-climb: bad.txt:3: unknown event 'jump'\n");
    EXPECT_FALSE(fs::exists(dir / "t.jsonl"));
    EXPECT_FALSE(fs::exists(dir / "a.png"));
}

TEST_F(HostRun, ExitCodesAndOneLineMessages) {
    const struct {
        std::string args;
        int code;
        std::string err;  // all of stderr
    } cases[] = {
        {"--bogus", 2, "bamboo-climb: unknown option '--bogus' (see --help)\n"},
        {"--headless --frames", 2, "bamboo-climb: --frames needs a value (see --help)\n"},
        {"--headless --start nowhere", 2,
         "bamboo-climb: --start: unknown scene 'nowhere' (game, menu or card) (see --help)\n"},
        {"--headless --start card --frames 2 --script missing.txt", 2,
         "bamboo-climb: missing.txt: cannot read the script\n"},
        {"--headless --start card --frames 2 --trace no/such/dir/t.jsonl", 1,
         "bamboo-climb: no/such/dir/t.jsonl: cannot write the trace file\n"},
        {"--headless --start card --frames 2 --screenshot 1:no/such/dir/a.png", 1,
         "bamboo-climb: no/such/dir/a.png: cannot write the screenshot\n"},
        {"--headless --start card --frames 2 --dump-scene 1:no/such/dir/a.json", 1,
         "bamboo-climb: no/such/dir/a.json: cannot write the scene dump\n"},
        {"--headless --start card --frames 0", 0, ""},
    };
    for (const auto& c : cases) {
        Outcome r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args;
        EXPECT_EQ(r.err, c.err) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
    }
    Outcome help = run("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out.rfind("usage: bamboo-climb", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
}

// The window with no display to show it on ends at once with one line and exit code 1, before it
// opens the sound device; a user who names the invisible driver gets it.
TEST_F(HostRun, WithoutADisplayTheWindowSaysSoInOneLine) {
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";
    Outcome r = run("--save save.db --frames 5", noDisplay);
    if (r.code == 0) GTEST_SKIP() << "this machine has a display driver SDL can open";
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("bamboo-climb: no display to show the game on (", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;

    // (dummy rather than offscreen: the graphics libraries behind offscreen keep memory the leak
    // checker of the sanitizer build reports)
    Outcome asked = run("--save save.db --frames 5 --mute", noDisplay + " SDL_VIDEODRIVER=dummy");
    EXPECT_EQ(asked.code, 0) << asked.err;
    EXPECT_EQ(asked.err.find("no display"), std::string::npos) << asked.err;
}

// --preview draws one asset of each kind the game ships into a 540 x 960 picture, and names what it
// cannot draw.
TEST_F(HostRun, PreviewDrawsOneAssetOrSaysWhyNot) {
    for (const char* asset : {"publish/Ui_3.json", "publish/fmScene.json", "hero/renzhe#1", "zhudang#3",
                              "fruit/dj6.ExportJson#0", "map/a1.tmx", "chenghao/ch17.png"}) {
        SCOPED_TRACE(asset);
        fs::remove(dir / "p.png");
        Outcome r = run(std::string("--preview '") + asset + "' --out p.png");
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        SDL_Surface* shot = IMG_Load((dir / "p.png").string().c_str());
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->w, 540);
        EXPECT_EQ(shot->h, 960);
        SDL_FreeSurface(shot);
    }
    const struct {
        const char* asset;
        std::string err;
    } bad[] = {
        {"hero/renzhe#9", "bamboo-climb: armature \"renzhe\" has 4 movements, no movement 9\n"},
        {"hero/renzhe#x", "bamboo-climb: 'hero/renzhe#x': the movement after # is not an index\n"},
        {"ghost#0", "bamboo-climb: no armature \"ghost\" in the game's exports\n"},
        {"publish/none.json", "bamboo-climb: publish/none.json: not found\n"},
        {"music/die.mp3",
         "bamboo-climb: 'music/die.mp3': not a layout, scene file, chunk, image or ARMATURE#MOVEMENT\n"},
    };
    for (const auto& c : bad) {
        Outcome r = run(std::string("--preview '") + c.asset + "' --out p.png");
        EXPECT_EQ(r.code, 1) << c.asset;
        EXPECT_EQ(r.err, c.err) << c.asset;
    }
}

// --check-assets reads the --assets folders first, as the game does: a pickup tile stripped of its
// properties in the shared tileset is one line for every chunk cell that uses it, naming the file,
// the layer and the cell.
TEST_F(HostRun, CheckAssetsNamesTheFileLayerAndCellOfABadTile) {
    Outcome ok = run("--check-assets");
    EXPECT_EQ(ok.code, 0) << ok.out << ok.err;
    EXPECT_NE(ok.out.find(" assets ok\n"), std::string::npos) << ok.out;

    std::string pickups = readFile(test::sourceDir() / "assets/map/pickups.tsx");
    const auto tile = pickups.find("<tile id=\"0\"");
    ASSERT_NE(tile, std::string::npos);
    pickups.erase(tile, pickups.find("</tile>", tile) + 7 - tile);
    dir.write("mine/map/pickups.tsx", pickups);

    Outcome bad = run("--assets mine --check-assets");
    EXPECT_EQ(bad.code, 1);
    const auto out = lines(bad.out);
    ASSERT_FALSE(out.empty());
    for (const auto& l : out) {
        EXPECT_EQ(l.rfind("map/", 0), 0u) << l;
        EXPECT_NE(l.find(".tmx: layer \""), std::string::npos) << l;
        EXPECT_NE(l.find("\", cell ("), std::string::npos) << l;
        EXPECT_NE(l.find("has no properties"), std::string::npos) << l;
    }
}

}  // namespace

namespace {

// The game opens on its menu; the headless host answers the game's exit request with a trace line
// and goes on; the dump gives each button's bounds, so a script can tap it.
TEST_F(HostRun, TheMenuFirstAndTheExitRequestTraced) {
    dir.write("in.txt", "10 key back\n130 key back\n");
    Outcome r =
        run("--headless --save save.db --frames 140 --script in.txt --trace t.jsonl "
            "--dump-scene 139:menu.json");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<Json> hostCalls, scenes;
    for (const std::string& l : lines(readFile(dir / "t.jsonl"))) {
        Json e = Json::parse(l);
        if (e["event"] == "host") hostCalls.push_back(e);
        if (e["event"] == "scene") scenes.push_back(e);
    }
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0]["scene"], "MenuScene");
    ASSERT_EQ(hostCalls.size(), 2u);
    EXPECT_EQ(hostCalls[0], (Json{{"frame", 10}, {"event", "host"}, {"call", "callGameExit"}}));
    EXPECT_EQ(hostCalls[1]["frame"], 130);
    Json dump = Json::parse(readFile(dir / "menu.json"));
    // The play button, found by its tag: its bounds are its box in design points.
    std::function<const Json*(const Json&)> find = [&](const Json& n) -> const Json* {
        if (n.value("tag", -1) == 3 && n.value("kind", "") == "Button") return &n;
        if (n.contains("children"))
            for (const Json& c : n["children"])
                if (const Json* f = find(c)) return f;
        return nullptr;
    };
    const Json* play = find(dump["scene"]);
    ASSERT_NE(play, nullptr);
    const Json& b = (*play)["bounds"];
    EXPECT_LT(b[0].get<float>(), 270);
    EXPECT_GT(b[2].get<float>(), 270);
    EXPECT_LT(b[1].get<float>(), b[3].get<float>());
}

// The injected seed: a run of the game's own course with seeded random taps, played twice with
// --seed 7, writes the same trace (course, hero, sounds, save) byte for byte, with no virtual clock,
// so the wall clock counts for nothing; seeds 8 and 9 stack other courses.
TEST_F(HostRun, TheSameSeedPlaysTheSameGameAndAnotherSeedAnotherCourse) {
    std::mt19937 rng(11);
    std::string script = "40 tap 270 92\n70 tap 270 92\n";  // the first run's help
    for (int frame = 100; frame < 2400; frame += 10 + static_cast<int>(rng() % 50))
        script += std::to_string(frame) + " tap " + std::to_string(rng() % 540) + " " +
                  std::to_string(rng() % 960) + "\n";
    dir.write("in.txt", script);
    auto play = [&](const std::string& name, int seed) {
        Outcome r = run("--headless --start game --frames 2400 --script in.txt --save " + name +
                        ".db --trace " + name + ".jsonl --seed " + std::to_string(seed));
        EXPECT_EQ(r.code, 0) << r.err;
        return readFile(dir / (name + ".jsonl"));
    };
    auto course = [](const std::string& trace) {
        std::vector<std::pair<int, int>> chunks;
        for (const std::string& l : lines(trace)) {
            const Json e = Json::parse(l);
            if (e["event"] == "chunk") chunks.emplace_back(e["kind"], e["index"]);
        }
        return chunks;
    };
    const std::string first = play("first", 7), again = play("again", 7);
    const auto chunks = course(first);
    ASSERT_GE(chunks.size(), 5u);
    EXPECT_NE(first.find("\"event\":\"sound\""), std::string::npos) << "no sound was heard";
    EXPECT_TRUE(first == again) << "the same seed played another game";
    for (int other : {8, 9}) EXPECT_NE(course(play("seed" + std::to_string(other), other)), chunks) << other;
}

}  // namespace
