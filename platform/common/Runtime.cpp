/*
 * Pairs the start of a service with a closure that undoes it and keeps these closures in a list,
 * which end() runs from the back. The order in which a host calls the start methods therefore also
 * fixes the shutdown order, and a new service needs its closure recorded right where it starts.
 */
#include "platform/common/Runtime.h"

#include "engine/audio/AudioEngine.h"
#include "engine/base/AppName.h"
#include "engine/base/Trace.h"
#include "engine/director/Director.h"
#include "engine/render/ImageDecoder.h"
#include "engine/render/TextureCache.h"
#include "engine/store/KeyValueStore.h"
#include "game/app/GameData.h"
#include "platform/common/Host.h"

namespace host {

Runtime::Runtime(const std::string& appName) {
    eng::setAppName(appName);
}

Runtime::~Runtime() {
    end();
}

void Runtime::started(std::function<void()> ender) {
    enders_.push_back(std::move(ender));
}

void Runtime::end() {
    while (!enders_.empty()) {
        // Taken off the list before it runs, so a nested or later end() cannot run it a second
        // time.
        std::function<void()> ender = std::move(enders_.back());
        enders_.pop_back();
        ender();
    }
}

bool Runtime::startTrace(const std::string& path) {
    // A failed open records no closure; an empty path opens nothing but still records the close.
    if (!path.empty() && !eng::Trace::get().open(path)) return false;
    started([] { eng::Trace::get().close(); });
    return true;
}

void Runtime::startRenderer(eng::Renderer& renderer, eng::Size size) {
    auto& director = eng::Director::get();
    director.setFrameSize(size);
    director.setRenderer(&renderer);
    // The textures on the renderer's device go before the renderer does.
    started([] { eng::TextureCache::get().releaseGpu(); });
}

void Runtime::startImageDecoder() {
    eng::ImageDecoder::get().start(eng::ImageDecoder::suitableThreads());
    started([] { eng::ImageDecoder::get().stop(); });
}

void Runtime::startHost(HostBridge::Host* answer) {
    HostBridge::setHost(answer);
    started([] { HostBridge::setHost(nullptr); });
}

eng::Application* Runtime::startApplication(const Options& options) {
    if (options.start != "card") {
        startGameServices(options);
        started([] {
            // What the record read from the store goes with it; a later store is read afresh.
            GameData::release();
            eng::KeyValueStore::get().close();
        });
        // Recorded after the store's closure, so the sound device shuts down before the store
        // closes.
        started([] { eng::AudioEngine::get().shutdown(); });
    }
    app_ = createApplicationOnly(options);
    HostBridge::setApplication(app_.get());
    started([this] {
        // The scenes first: they hold the layers that use the application's services.
        eng::Director::reset();
        // Cleared before app_ is freed, so the bridge is not left with a pointer to a destroyed
        // application.
        HostBridge::setApplication(nullptr);
        app_.reset();
    });
    return app_.get();
}

}  // namespace host
