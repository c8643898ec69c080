#include "platform/web/PageBridge.h"

#include <emscripten.h>

namespace host::web::page {

namespace {

// clang-format off
EM_JS(int, jsTraceWanted, (), {
    return Module.bcPage && Module.bcPage.traceWanted ? 1 : 0;
});
EM_JS(int, jsLaterMounted, (), {
    return Module.bcPage && Module.bcPage.laterMounted && Module.bcPage.laterMounted() ? 1 : 0;
});
EM_JS(void, jsCall, (const char* name, const char* text), {
    var page = Module.bcPage;
    var f = page && page[UTF8ToString(name)];
    if (typeof f === "function") f.call(page, text ? UTF8ToString(text) : undefined);
});
// clang-format on

}  // namespace

bool traceWanted() {
    return jsTraceWanted() != 0;
}

bool laterAssetsMounted() {
    return jsLaterMounted() != 0;
}

void trace(const std::string& json) {
    jsCall("trace", json.c_str());
}

void syncSaves() {
    jsCall("syncSaves", nullptr);
}

void askExit() {
    jsCall("askExit", nullptr);
}

void scene(const std::string& name) {
    jsCall("scene", name.c_str());
}

void panel(const std::string& name, bool shown) {
    jsCall(shown ? "panelShown" : "panelHidden", name.c_str());
}

void started() {
    jsCall("started", nullptr);
}

void failed(const std::string& why) {
    jsCall("failed", why.c_str());
}

}  // namespace host::web::page
