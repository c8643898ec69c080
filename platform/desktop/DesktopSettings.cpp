#include "platform/desktop/DesktopSettings.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

namespace host {

namespace fs = std::filesystem;

namespace {

// Window sizes and places beyond these are no screen's.
constexpr int kMaxSize = 32768;
constexpr int kMaxPlace = 1 << 20;

bool readInt(const nlohmann::json& object, const char* key, int low, int high, int* out, std::string* why) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) {
        *why = std::string("\"window\": \"") + key + "\" is not a whole number";
        return false;
    }
    const auto v = it->get<long long>();
    if (v < low || v > high) {
        *why = std::string("\"window\": \"") + key + "\" is out of range (" + std::to_string(v) + ")";
        return false;
    }
    *out = static_cast<int>(v);
    return true;
}

bool parse(const std::string& text, DesktopSettings* out, std::string* why) {
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        *why = "not JSON";
        return false;
    }
    if (!json.is_object()) {
        *why = "not a JSON object";
        return false;
    }
    DesktopSettings s;
    if (auto it = json.find("sound"); it != json.end()) {
        if (!it->is_boolean()) {
            *why = "\"sound\" is not true or false";
            return false;
        }
        s.soundOn = it->get<bool>();
    }
    if (auto it = json.find("window"); it != json.end()) {
        if (!it->is_object()) {
            *why = "\"window\" is not an object";
            return false;
        }
        WindowPlace w;
        if (!readInt(*it, "x", -kMaxPlace, kMaxPlace, &w.x, why) ||
            !readInt(*it, "y", -kMaxPlace, kMaxPlace, &w.y, why) ||
            !readInt(*it, "width", 1, kMaxSize, &w.width, why) ||
            !readInt(*it, "height", 1, kMaxSize, &w.height, why))
            return false;
        auto f = it->find("fullscreen");
        if (f != it->end()) {
            if (!f->is_boolean()) {
                *why = "\"window\": \"fullscreen\" is not true or false";
                return false;
            }
            w.fullscreen = f->get<bool>();
        }
        s.window = w;
    }
    *out = s;
    return true;
}

}  // namespace

std::string desktopSettingsPath(const std::string& savePath) {
    if (savePath.empty()) return "";
    return (fs::path(savePath).parent_path() / "desktop.json").string();
}

DesktopSettings readDesktopSettings(const std::string& path, std::string* problem) {
    DesktopSettings settings;
    if (path.empty()) return settings;
    std::error_code ec;
    if (!fs::exists(path, ec)) return settings;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // Far more than the file ever holds: a bigger one is not ours.
    constexpr std::streamsize kMaxBytes = 64 * 1024;
    if (in) text << in.rdbuf();
    std::string why;
    if (!in && !in.eof()) {
        why = "cannot be read";
    } else if (static_cast<std::streamsize>(text.str().size()) > kMaxBytes) {
        why = "too large to be the game's settings";
    } else if (!parse(text.str(), &settings, &why)) {
        settings = {};
    } else {
        return settings;
    }
    if (problem) *problem = "bamboo-climb: " + path + ": " + why + "; the window and the sound start as new";
    return {};
}

bool writeDesktopSettings(const std::string& path, const DesktopSettings& settings, std::string* problem) {
    if (path.empty()) return true;
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    if (settings.soundOn) out["sound"] = *settings.soundOn;
    if (settings.window) {
        const WindowPlace& w = *settings.window;
        out["window"] = {
            {"x", w.x}, {"y", w.y}, {"width", w.width}, {"height", w.height}, {"fullscreen", w.fullscreen}};
    }
    const std::string temp = path + ".new";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file << out.dump(2) << "\n";
        file.flush();
        if (!file) {
            if (problem) *problem = "bamboo-climb: " + path + ": cannot write the window and sound settings";
            std::error_code ec;
            fs::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        if (problem)
            *problem = "bamboo-climb: " + path + ": cannot write the window and sound settings (" +
                       ec.message() + ")";
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace host
