/*
 * Both forms of problem() build a line for emit(), which captures it or prints it if new. One
 * mutex guards the capture pointer and the set of printed lines.
 */
#include "engine/base/Log.h"

#include "engine/base/AppName.h"

#include <cstdio>
#include <mutex>
#include <set>

namespace eng::log {

namespace {
// Lines may come from another thread (the sound device's search at start-up).
std::mutex g_mutex;
std::vector<std::string>* g_capture = nullptr;
std::set<std::string>& seen() {
    static std::set<std::string> s;
    return s;
}

void emit(std::string line) {
    std::lock_guard lock(g_mutex);
    // Returning here leaves the line out of the seen set, so it can still be printed after the
    // capture ends.
    if (g_capture) {
        g_capture->push_back(std::move(line));
        return;
    }
    if (!seen().insert(line).second) return;
    if (appName().empty())
        std::fprintf(stderr, "%s\n", line.c_str());
    else
        std::fprintf(stderr, "%s: %s\n", appName().c_str(), line.c_str());
}
}  // namespace

void problem(std::string_view file, std::string_view what) {
    std::string line(file);
    line += ": ";
    line += what;
    emit(std::move(line));
}

void problem(std::string_view what) {
    emit(std::string(what));
}

void setCapture(std::vector<std::string>* lines) {
    std::lock_guard lock(g_mutex);
    // The vector stays the caller's and must outlive the capture; null ends it.
    g_capture = lines;
}
void resetSeen() {
    std::lock_guard lock(g_mutex);
    seen().clear();
}

}  // namespace eng::log
