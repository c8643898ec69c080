/*
 * Turns a relative asset path into a file under one of the roots and reads it whole. readText()
 * builds on readBytes(), which builds on resolve(), and resolve() first puts the path through
 * isSafeRelative(). Although const, resolve() fills two caches of followed links as it goes; both
 * are cleared whenever the roots change. Failures come back as nullopt, with a short reason from
 * the two readers.
 */
#include "engine/files/FileSystem.h"

#include <fstream>

namespace eng {

namespace fs = std::filesystem;

FileSystem& FileSystem::get() {
    static FileSystem instance;
    return instance;
}

bool FileSystem::isSafeRelative(const std::string& relative) {
    if (relative.empty() || relative.find('\0') != std::string::npos) return false;
    fs::path p(relative);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
    int depth = 0;
    // Counts how deep the normalised path goes below the root. "a/../b.png" becomes "b.png" with
    // depth 1 and passes; "a/../../x" becomes "../x" and drops to -1; "a/.." becomes "." with
    // depth 0, which names no file.
    for (const auto& part : p.lexically_normal()) {
        if (part == "..") {
            if (--depth < 0) return false;
        } else if (part != "." && !part.empty()) {
            ++depth;
        }
    }
    return depth > 0;
}

std::optional<fs::path> FileSystem::resolve(const std::string& relative) const {
    if (!isSafeRelative(relative)) return std::nullopt;
    // Keeps one slot per root, at the same index as in roots_.
    realRoots_.resize(roots_.size());
    for (std::size_t i = 0; i < roots_.size(); ++i) {
        const fs::path& root = roots_[i];
        std::error_code ec;
        fs::path candidate = root / fs::path(relative).lexically_normal();
        if (!fs::is_regular_file(candidate, ec)) continue;
        // A link inside the root may still point outside it; follow it and check. The file's
        // folder is followed once (folders stay put while the game runs), the file itself each time.
        fs::path real;
        if (fs::is_symlink(candidate, ec)) {
            real = fs::weakly_canonical(candidate, ec);
        } else {
            const std::string folder = candidate.parent_path().string();
            auto known = realFolders_.find(folder);
            if (known == realFolders_.end()) {
                fs::path realFolder = fs::weakly_canonical(candidate.parent_path(), ec);
                if (ec) continue;
                known = realFolders_.emplace(folder, std::move(realFolder)).first;
            }
            real = known->second / candidate.filename();
        }
        if (ec) continue;
        if (!realRoots_[i]) {
            fs::path realRoot = fs::weakly_canonical(root, ec);
            if (ec) continue;
            realRoots_[i] = std::move(realRoot);
        }
        // For a root /g/assets, the real path /g/assets/map/a1.tmx gives "map/a1.tmx" and is
        // accepted, while /g/other/x gives "../other/x" and the search moves on to the next root.
        auto rel = real.lexically_relative(*realRoots_[i]);
        if (rel.empty() || *rel.begin() == "..") continue;
        return candidate;
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> FileSystem::readBytes(const std::string& relative,
                                                               std::string* error) const {
    auto fail = [&](const char* why) -> std::optional<std::vector<std::uint8_t>> {
        if (error) *error = why;
        return std::nullopt;
    };
    // resolve() checks this too, but its nullopt could not tell a refused path from a missing
    // file.
    if (!isSafeRelative(relative)) return fail("path leaves the asset folder");
    auto path = resolve(relative);
    if (!path) return fail("not found");
    std::error_code ec;
    auto size = fs::file_size(*path, ec);
    if (ec) return fail("cannot read");
    // Checked before the buffer is allocated.
    if (size > kMaxFileSize) return fail("file is too large");
    std::ifstream in(*path, std::ios::binary);
    if (!in) return fail("cannot read");
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
    // An empty file skips the read and returns an empty vector, which counts as success.
    if (size > 0 && !in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size)))
        return fail("cannot read");
    return data;
}

std::optional<std::string> FileSystem::readText(const std::string& relative, std::string* error) const {
    auto bytes = readBytes(relative, error);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::string FileSystem::dirOf(const std::string& relative) {
    auto slash = relative.find_last_of('/');
    return slash == std::string::npos ? std::string() : relative.substr(0, slash + 1);
}

}  // namespace eng
