// Hands arbitrary bytes to the save store as the file it opens. Whatever the bytes, the store opens
// with at most one problem line; a file it refuses is set aside unchanged (never overwritten) and a
// fresh store starts; and a value written afterwards is there when the store opens again.
// The files live in /dev/shm when it exists, so the store's syncs cost nothing.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/store/KeyValueStore.h"

namespace {

namespace fs = std::filesystem;

fs::path dirPath;

fs::path folder() {
    if (dirPath.empty()) {
        fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        dirPath = base / ("bc-fuzz-store-" + std::to_string(getpid()));
        fs::create_directories(dirPath);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(dirPath, ec);
        });
    }
    return dirPath;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::vector<std::string> lines;  // keeps stderr quiet
    eng::log::setCapture(&lines);
    lines.clear();
    const fs::path dir = folder();
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    const fs::path file = dir / "save.db";
    const std::string input(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(file, std::ios::binary);
        out.write(input.data(), static_cast<std::streamsize>(input.size()));
    }

    auto& store = eng::KeyValueStore::get();
    if (!store.open(file.string()) || !store.isPersistent()) __builtin_trap();
    if (lines.size() > 1) __builtin_trap();
    // Reading any key is safe, whatever the file held.
    (void)store.getInteger("z_moneynum", 0);
    (void)store.getBool("z_isfirst", false);
    store.transaction([&] {
        store.setInteger("z_moneynum", 77);
        store.setInteger("rank0", 5);
    });
    store.close();
    if (lines.size() > 1) __builtin_trap();

    // A refused file went aside byte for byte.
    std::size_t aside = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.find(".broken-") == std::string::npos || name.find("-wal") != std::string::npos ||
            name.find("-shm") != std::string::npos || name.find("-journal") != std::string::npos)
            continue;
        ++aside;
        if (readFile(e.path()) != input) __builtin_trap();
    }
    if (aside != lines.size()) __builtin_trap();

    if (!store.open(file.string()) || store.getInteger("z_moneynum", 0) != 77 ||
        store.getInteger("rank0", 0) != 5)
        __builtin_trap();
    store.close();
    return 0;
}
