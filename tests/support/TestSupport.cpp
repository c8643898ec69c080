/*
 * Gives engine tests a director without a window and throwaway files on disk. SetUp points
 * process-wide singletons (asset roots, log capture, trace capture) at the fixture's own members,
 * frames() steps the director, and events() filters what the trace gathered meanwhile. TearDown
 * takes those pointers back while the members still exist.
 */
#include "tests/support/TestSupport.h"

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <atomic>
#include <fstream>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/files/FileSystem.h"

namespace test {

std::string bytesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<nlohmann::json> traceOf(const std::filesystem::path& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    // A line that is not valid JSON, a blank one included, makes parse throw, which fails the
    // calling test.
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

namespace {
std::atomic<int> g_dirs{0};
}

TempDir::TempDir() {
    // The process id keeps parallel test processes apart, the counter keeps folders within one
    // process apart.
    path_ = std::filesystem::temp_directory_path() /
            ("bc-test-" + std::to_string(::getpid()) + "-" + std::to_string(g_dirs++));
    // Process ids are reused, so a folder left by a killed run may already have this name.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(const std::string& rel, const std::string& contents) const {
    auto full = path_ / rel;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << contents;
    return full;
}

std::filesystem::path sourceDir() {
    // The environment variable wins over the path compiled in.
    if (const char* env = std::getenv("BC_SOURCE_DIR")) return env;
    return BC_SOURCE_DIR;
}

void writePng(const std::filesystem::path& path, int w, int h, std::uint32_t rgba) {
    std::filesystem::create_directories(path.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(
        s, nullptr,
        SDL_MapRGBA(s->format, (rgba >> 24) & 255, (rgba >> 16) & 255, (rgba >> 8) & 255, rgba & 255));
    ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0);
    SDL_FreeSurface(s);
}

void EngineTest::SetUp() {
    eng::Director::reset();
    eng::FileSystem::get().setRoots({assets.path()});
    eng::log::setCapture(&problems);
    eng::Trace::get().capture(&trace);
    eng::Trace::get().setFrame(0);
    eng::Director::get().runWithScene(eng::Scene::create());
    // Drops the events of starting the scene, so a test sees only its own.
    trace.clear();
}

void EngineTest::TearDown() {
    eng::Director::reset();
    eng::Trace::get().capture(nullptr);
    eng::log::setCapture(nullptr);
    eng::FileSystem::get().setRoots({});
}

eng::Scene* EngineTest::scene() const {
    return eng::Director::get().getRunningScene();
}

void EngineTest::frames(int n) {
    for (int i = 0; i < n; ++i) {
        // Stamps the frame number first, so events raised inside mainLoop carry it.
        eng::Trace::get().setFrame(eng::Director::get().frameCount());
        eng::Director::get().mainLoop(1.0f / 60.0f);
    }
}

std::vector<eng::Trace::Json> EngineTest::events(const std::string& event) const {
    std::vector<eng::Trace::Json> out;
    for (const auto& e : trace)
        if (e.value("event", "") == event) out.push_back(e);
    return out;
}

}  // namespace test
