// The host switches sound from its own thread while the game plays: a second thread toggles
// setSoundOn as fast as it can while the main thread runs frames whose every update requests
// effects, the click and the menu music. Run under ThreadSanitizer, which fails the run on any
// data race. Afterwards the switch still works: muted, no sound is requested; on again, they are.
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Trace.h"
#include "engine/director/Director.h"
#include "engine/files/FileSystem.h"
#include "game/app/HostBridge.h"
#include "game/toolkit/Audio.h"

namespace {

int soundsIn(const std::vector<eng::Trace::Json>& trace) {
    int n = 0;
    for (const auto& e : trace)
        if (e.value("event", "") == "sound") ++n;
    return n;
}

void frames(int n) {
    for (int i = 0; i < n; ++i) eng::Director::get().mainLoop(1.0f / 60.0f);
}

}  // namespace

int main() {
    eng::FileSystem::get().setRoots({std::string(BC_SOURCE_DIR) + "/assets"});
    eng::AudioEngine::get().init(false);
    std::vector<eng::Trace::Json> trace;
    eng::Trace::get().capture(&trace);

    auto* scene = eng::Scene::create();
    scene->schedule(
        [](float) {
            Audio* audio = Audio::getInstance();
            audio->playEffect(5);
            audio->playBtnM();
            if (eng::Director::get().frameCount() % 30 == 0) audio->playBGM();
        },
        0, "sounds");
    eng::Director::get().runWithScene(scene);

    std::atomic<bool> done{false};
    std::thread host([&done] {
        for (unsigned i = 0; !done.load(); ++i) HostBridge::setSoundOn(i % 2 == 0);
    });
    frames(600);
    done = true;
    host.join();

    int failures = 0;
    trace.clear();
    HostBridge::setSoundOn(false);
    frames(10);
    if (soundsIn(trace) != 0) {
        std::fprintf(stderr, "tsan_sound_switch: muted, yet %d sounds were requested\n", soundsIn(trace));
        ++failures;
    }
    trace.clear();
    HostBridge::setSoundOn(true);
    frames(10);
    if (soundsIn(trace) != 20) {
        std::fprintf(stderr, "tsan_sound_switch: on again, %d sounds instead of 20\n", soundsIn(trace));
        ++failures;
    }
    eng::Trace::get().capture(nullptr);
    eng::Director::reset();
    eng::AudioEngine::get().shutdown();
    if (failures == 0) std::puts("tsan_sound_switch: ok");
    return failures == 0 ? 0 : 1;
}
