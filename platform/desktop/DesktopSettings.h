// What the desktop game remembers between starts besides the save: the sound switch and the
// window's place, size and fullscreen state. One small JSON file, "desktop.json", beside the save
// store:
//
//   {"sound": true, "window": {"x": 100, "y": 80, "width": 540, "height": 960, "fullscreen": false}}
//
// A missing file is a first start. A damaged one (not JSON, a wrong type, a size out of range) is
// said in one line naming the file and the problem, and the game starts with the defaults; the file
// is written anew when the game ends.
#pragma once

#include <optional>
#include <string>

namespace host {

struct WindowPlace {
    int x = 0, y = 0;           // the windowed place, in screen coordinates
    int width = 0, height = 0;  // the windowed size, in window units
    bool fullscreen = false;
};

struct DesktopSettings {
    std::optional<bool> soundOn;
    std::optional<WindowPlace> window;
};

// "desktop.json" in the folder of the save store `savePath` ("" when that has no folder).
std::string desktopSettingsPath(const std::string& savePath);

// The settings in `path`; defaults (and `problem` set to one line) when the file is damaged,
// defaults alone when it is missing.
DesktopSettings readDesktopSettings(const std::string& path, std::string* problem);
// Writes them through a temporary file renamed over `path`; false with `problem` set on failure.
bool writeDesktopSettings(const std::string& path, const DesktopSettings& settings, std::string* problem);

}  // namespace host
