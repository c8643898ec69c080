// The threads of start-up, under ThreadSanitizer (which fails the run on any data race): images
// decoded on worker threads while the main thread builds scenes, draws and drops them, and the
// sound device searched for on a thread of its own. Every shipped image is loaded with the workers
// running, some taken at once (a decode in progress is waited for, a queued one decoded on the main
// thread), the cache emptied while decodes are queued, the workers stopped and started again; then
// the game's menu is launched and drawn with its images decoding behind it, while the sound device
// search fails on its thread and says so. Afterwards the pixels must be those of a decode on the
// spot, and the damaged image and the missing device must each be named once.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/files/FileSystem.h"
#include "engine/render/ImageDecoder.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/store/KeyValueStore.h"
#include "game/app/AppDelegate.h"

namespace fs = std::filesystem;

namespace {

std::uint64_t checksum(eng::Texture* t) {
    SDL_Surface* s = t ? t->surface() : nullptr;
    if (!s) return 0;
    std::uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w * 4; ++x) h = (h ^ row[x]) * 1099511628211ull;
    }
    return h;
}

}  // namespace

int main() {
    const fs::path shipped = fs::path(BC_SOURCE_DIR) / "assets";
    std::vector<std::string> problems;
    eng::log::setCapture(&problems);
    auto& decoder = eng::ImageDecoder::get();
    auto& cache = eng::TextureCache::get();
    int failures = 0;
    auto fail = [&](const std::string& what) {
        std::fprintf(stderr, "tsan_startup: %s\n", what.c_str());
        ++failures;
    };

    eng::FileSystem::get().setRoots({shipped});
    std::vector<std::string> images;
    for (const auto& e : fs::recursive_directory_iterator(shipped))
        if (e.path().extension() == ".png") images.push_back(e.path().lexically_relative(shipped).string());
    std::vector<std::uint64_t> expected;
    for (const std::string& image : images) expected.push_back(checksum(cache.load(image)));
    cache.clear();
    eng::AutoreleasePool::instance().drain();

    for (int round = 0; round < 4; ++round) {
        decoder.start(4);
        std::vector<eng::RefPtr<eng::Texture>> loaded;
        for (std::size_t i = 0; i < images.size(); ++i) {
            loaded.emplace_back(cache.load(images[i]));
            if (i % 7 == std::size_t(round)) loaded.back()->hasPixels();  // needed at once
            if (i % 11 == 0) cache.adoptDecoded();
        }
        if (round == 1) {
            // Emptied while decodes are queued: the queued ones are forgotten.
            loaded.clear();
            cache.clear();
            eng::AutoreleasePool::instance().drain();
            decoder.stop();
            continue;
        }
        if (round == 2) decoder.stop();  // the rest decode on the main thread
        for (std::size_t i = 0; i < images.size(); ++i)
            if (checksum(loaded[i].get()) != expected[i]) fail(images[i] + ": other pixels on a worker");
        decoder.stop();
        loaded.clear();
        cache.clear();
        eng::AutoreleasePool::instance().drain();
    }

    // A damaged image decoded on a worker: named once, by the main thread.
    const fs::path bad = fs::temp_directory_path() / "bc-tsan-startup";
    fs::create_directories(bad / "ui");
    {
        std::ifstream in(shipped / "ui/panel_shop.png", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(bad / "ui/panel_shop.png", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    eng::FileSystem::get().setRoots({bad, shipped});

    // The menu launched and drawn while its images decode; the sound device (a driver that does not
    // exist) is searched for meanwhile, and the search falls back to SDL's silent driver.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "no-such-driver");
    SDL_Init(SDL_INIT_EVENTS);
    problems.clear();
    eng::AudioEngine::get().initInBackground(true);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    {
        eng::Renderer renderer(sdl);
        auto& director = eng::Director::get();
        director.setFrameSize({540, 960});
        director.setRenderer(&renderer);
        const fs::path save = bad / "save.db";
        eng::KeyValueStore::get().open(save.string());
        decoder.start(4);
        AppDelegate app;
        if (!app.applicationDidFinishLaunching()) fail("the menu did not start");
        for (int i = 0; i < 30; ++i) director.mainLoop(1.0f / 60.0f);
        decoder.waitIdle();
        director.mainLoop(1.0f / 60.0f);
        if (eng::AudioEngine::get().hasDevice())
            fail("a sound device opened on a driver that does not exist");
        int image = 0, sound = 0;
        for (const std::string& p : problems) {
            image += p.rfind("ui/panel_shop.png: cannot decode image: ", 0) == 0;
            sound += p.rfind("audio: no sound device (", 0) == 0;
        }
        if (image != 1 || sound != 1 || problems.size() != 2)
            fail("the damaged image and the missing device were not named once each");
        decoder.stop();
        eng::Director::reset();
        eng::AutoreleasePool::instance().drain();
        cache.releaseGpu();
        eng::AudioEngine::get().shutdown();
        eng::KeyValueStore::get().close();
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    SDL_Quit();
    fs::remove_all(bad);
    eng::log::setCapture(nullptr);
    if (failures == 0) std::puts("tsan_startup: ok");
    return failures == 0 ? 0 : 1;
}
