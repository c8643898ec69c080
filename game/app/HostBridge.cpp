#include "game/app/HostBridge.h"

#include "engine/director/Application.h"

namespace {
HostBridge::Host* g_host = nullptr;         // non-owning
eng::Application* g_application = nullptr;  // non-owning
std::function<bool(bool)> g_lifecycleFilter;
}  // namespace

void HostBridge::setHost(Host* host) {
    g_host = host;
}

HostBridge::Host* HostBridge::getHost() {
    return g_host;
}

void HostBridge::setApplication(eng::Application* app) {
    g_application = app;
}

void HostBridge::callGameExit() {
    if (g_host) g_host->callGameExit();
}

void HostBridge::setLifecycleFilter(std::function<bool(bool background)> filter) {
    g_lifecycleFilter = std::move(filter);
}

void HostBridge::enterBackground() {
    if (g_lifecycleFilter && !g_lifecycleFilter(true)) return;
    if (g_application) g_application->applicationDidEnterBackground();
}

void HostBridge::enterForeground() {
    if (g_lifecycleFilter && !g_lifecycleFilter(false)) return;
    if (g_application) g_application->applicationWillEnterForeground();
}
