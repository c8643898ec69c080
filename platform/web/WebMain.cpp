// The web build's entry: the page (index.html) starts it with the options of its address
// (page.js turns ?start=game into --start game, ?mute into --mute). The functions below are what
// the page and its test call.
#include <SDL.h>
#include <emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/AppName.h"
#include "engine/director/Director.h"
#include "engine/files/FileSystem.h"
#include "engine/store/KeyValueStore.h"
#include "game/app/HostBridge.h"
#include "platform/common/Host.h"
#include "platform/web/PageBridge.h"
#include "platform/web/WebHost.h"

namespace {

host::web::WebHost& theHost() {
    static host::web::WebHost host;
    return host;
}

void tick() {
    theHost().tick();
}

}  // namespace

extern "C" {

// The page's visibility: 1 hidden (the background event), 0 shown again (the foreground event).
EMSCRIPTEN_KEEPALIVE void bc_web_set_hidden(int hidden) {
    if (auto* host = host::web::WebHost::get()) host->setHidden(hidden != 0);
}

// The player confirmed leaving: the frame loop stops and the save store is closed.
EMSCRIPTEN_KEEPALIVE void bc_web_quit() {
    if (auto* host = host::web::WebHost::get()) host->quit();
}

// The page has written the later pack's files into /assets: sounds load, runs may start.
EMSCRIPTEN_KEEPALIVE void bc_web_later_assets() {
    if (auto* host = host::web::WebHost::get()) host->laterAssetsArrived();
}

// The host's sound switch, as the Android activity's native setSoundOn.
EMSCRIPTEN_KEEPALIVE void bc_web_set_sound_on(int on) {
    HostBridge::setSoundOn(on != 0);
}

// The running scene's node tree, as the headless host's --dump-scene writes it ("null" if none).
EMSCRIPTEN_KEEPALIVE const char* bc_web_scene_dump() {
    static std::string text;
    eng::Scene* scene = eng::Director::get().getRunningScene();
    text = scene ? scene->dumpTree().dump() : "null";
    return text.c_str();
}

// A value of the save store (`def` when the key has none).
EMSCRIPTEN_KEEPALIVE int bc_web_store_value(const char* key, int def) {
    return eng::KeyValueStore::get().getInteger(key ? key : "", def);
}

// Writes a value to the save store as the game does (the browser test's probe of the saves).
EMSCRIPTEN_KEEPALIVE void bc_web_store_set(const char* key, int value) {
    if (key && *key) eng::KeyValueStore::get().setInteger(key, value);
}

}  // extern "C"

int main(int argc, char** argv) {
    eng::setAppName(host::kAppName);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = host::parseOptions(args, error);
    if (!options) {
        host::web::page::failed(error);
        return 2;
    }
    // The page mounts the browser's storage at /save and fills it before the game starts; the
    // assets are packed at /assets.
    if (options->save.empty()) options->save = "/save/save.db";
    eng::FileSystem::get().setRoots({"/assets"});
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        host::web::page::failed(std::string("cannot start SDL: ") + SDL_GetError());
        return 1;
    }
    if (!theHost().start(*options)) return 1;
    // The browser calls tick() before each repaint; main returns and the page keeps running.
    emscripten_set_main_loop(tick, 0, 0);
    return 0;
}
