// The one owner of the services a host runs the game on. Each start builds one service and records
// how it ends; the runtime's end (or its destruction) ends them in the reverse order, so the order
// is stated once, by the order of the starts. The services keep their fronts (eng::Director::get(),
// GameData::getInstance(), ...): the runtime decides when they live, not how they are reached.
//
// runHost's order: the application's name, the trace, the renderer, the image decoder's workers,
// the host answering the game, the save store, the sound device, the application (launch runs its
// first scene). Its end, in reverse: the scenes and the application, the sound device, the store
// (the record GameData read from it is dropped with it), the host, the workers, the renderer's GPU
// textures, the trace.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/director/Application.h"
#include "game/app/HostBridge.h"
#include "platform/common/Host.h"
#include "platform/common/Options.h"

namespace eng {
class Renderer;
}

namespace host {

class Runtime {
public:
    // Names the application (engine/base/AppName.h).
    explicit Runtime(const std::string& appName = kAppName);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The trace file (none for an empty path); false when it cannot be written.
    bool startTrace(const std::string& path);
    // The director draws with `renderer` (owned by the caller, alive until end) on a frame of `size`.
    void startRenderer(eng::Renderer& renderer, eng::Size size);
    // Images decode on worker threads while the scene is built and its first frames run.
    void startImageDecoder();
    // The game's requests go to `answer` (non-owning).
    void startHost(HostBridge::Host* answer);
    // The save store, the sound device and the host's sound switch (unless --start card), then the
    // application (the game's, or the engine test card), reachable by the host's lifecycle calls.
    // Null when there is none.
    eng::Application* startApplication(const Options& options);

    // Ends every started service, the last started first. Idempotent.
    void end();

private:
    void started(std::function<void()> ender);

    std::vector<std::function<void()>> enders_;
    std::unique_ptr<eng::Application> app_;
};

}  // namespace host
