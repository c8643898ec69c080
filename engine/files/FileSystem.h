// Finds asset files by relative path ("map/a1.tmx") in an ordered list of roots.
//
// The --assets folders come first, the game's own assets/ folder last, so a test or a modder can
// shadow single files. A path that is absolute or climbs out of its root ("../x", "a/../../x") is
// refused. Missing files are reported by the caller, which knows what the file was for.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace eng {

class FileSystem {
public:
    static FileSystem& get();

    void setRoots(std::vector<std::filesystem::path> roots) {
        roots_ = std::move(roots);
        realRoots_.clear();
        realFolders_.clear();
    }
    void addRoot(std::filesystem::path root) {
        roots_.push_back(std::move(root));
        realRoots_.clear();
        realFolders_.clear();
    }
    const std::vector<std::filesystem::path>& roots() const { return roots_; }

    // True when `relative` is a path that may be looked up at all.
    static bool isSafeRelative(const std::string& relative);
    // The first existing regular file for `relative`, or nullopt.
    std::optional<std::filesystem::path> resolve(const std::string& relative) const;
    bool exists(const std::string& relative) const { return resolve(relative).has_value(); }

    // Whole file contents. On failure returns nullopt and sets `error` (if given) to a short reason
    // ("not found", "path leaves the asset folder", "cannot read").
    std::optional<std::vector<std::uint8_t>> readBytes(const std::string& relative,
                                                       std::string* error = nullptr) const;
    std::optional<std::string> readText(const std::string& relative, std::string* error = nullptr) const;

    // Joins a folder of a relative path with a file name: dirOf("fruit/dj0/a.plist") = "fruit/dj0/".
    static std::string dirOf(const std::string& relative);

    // Files larger than this are refused as a guard against absurd inputs (64 MiB).
    static constexpr std::uintmax_t kMaxFileSize = 64u << 20;

private:
    std::vector<std::filesystem::path> roots_;
    // Each root with its links followed, found at the first lookup after the roots are set (a
    // root that cannot be followed yet is looked at again at the next lookup).
    mutable std::vector<std::optional<std::filesystem::path>> realRoots_;
    // Folders files were found in, with their links followed, by their path as looked up.
    mutable std::map<std::string, std::filesystem::path> realFolders_;
};

}  // namespace eng
