// Shared test helpers: a headless director with a running scene, temporary folders, captured
// diagnostics and trace, and small image fixtures.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/base/Trace.h"
#include "engine/scene/Scene.h"

namespace test {

// A folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& rel) const { return path_ / rel; }
    // Writes a file (creating its folders) and returns its full path.
    std::filesystem::path write(const std::string& rel, const std::string& contents) const;

private:
    std::filesystem::path path_;
};

// The repository checkout (for committed fixtures and assets).
std::filesystem::path sourceDir();

// A file's bytes, as they are ("" when it cannot be read).
std::string bytesOf(const std::filesystem::path& path);
// A JSON-lines trace file, one event a line.
std::vector<nlohmann::json> traceOf(const std::filesystem::path& path);

// Writes a w × h PNG filled with `rgba` (0xRRGGBBAA) to `path`.
void writePng(const std::filesystem::path& path, int w, int h, std::uint32_t rgba);

// A fresh director running an empty scene, the asset roots set to a temporary folder, the
// diagnostics and the trace captured. Frames run with no renderer unless a test attaches one.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    eng::Scene* scene() const;
    // Runs n frames of 1/60 s.
    void frames(int n);
    // Trace events named `event`.
    std::vector<eng::Trace::Json> events(const std::string& event) const;

    TempDir assets;
    std::vector<std::string> problems;
    std::vector<eng::Trace::Json> trace;
};

}  // namespace test
