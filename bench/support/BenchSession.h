// What the benchmarks share: a session on the game's own assets with a fresh save in the temp
// folder (named after the benchmark and the process, so benchmarks run side by side never share
// one), torn down with the director and the autorelease pool; and the process's resident memory.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/files/FileSystem.h"
#include "engine/store/KeyValueStore.h"

namespace bench {

class Session {
public:
    explicit Session(const std::string& name) {
        eng::FileSystem::get().setRoots({std::filesystem::path(BC_SOURCE_DIR) / "assets"});
        save_ = std::filesystem::temp_directory_path() /
                ("bc-bench-" + name + "-" + std::to_string(getpid()) + ".db");
        std::filesystem::remove(save_);
        eng::KeyValueStore::get().open(save_.string());
    }
    ~Session() {
        eng::Director::reset();
        eng::AutoreleasePool::instance().drain();
        eng::KeyValueStore::get().close();
        std::filesystem::remove(save_);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

private:
    std::filesystem::path save_;
};

// Resident memory in KiB, from /proc/self/statm.
inline long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace bench
