// bamboo-preview: draws assets the way the game shows them, with the game's own engine, into a
// 540 × 960 PNG, on a neutral grey. Items are drawn on top of each other in the order given:
//
//   layout:publish/Ui_3.json        a UI layout, centred on the screen
//   scene:publish/fmScene.json      a scene file (it registers the exports it names)
//   armature:NAME#MOVEMENT[@FRAME]  an armature of the game's exports at the screen centre, the
//                                   movement by name or index; with @FRAME it holds that frame
//   chunk:map/a1.tmx[@Y]            a course chunk on the backdrop between the bamboo walls, its
//                                   objects as the game makes them; @Y starts the view Y points up
//   image:PATH                      an image, centred
//
// The engine runs headless: the software renderer on an offscreen surface, a fresh director and
// scene, then `frames` frames of 1/60 s so animations advance. Every engine diagnostic raised while
// an item is built fails that item.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace preview {

constexpr int kWidth = 540, kHeight = 960;
constexpr int kMaxFrames = 100000;

struct Request {
    std::vector<std::filesystem::path> assets;  // --assets folders, searched before the game's own
    std::string out;
    std::vector<std::string> items;
    int frames = 1;
    bool listArmatures = false;
    bool help = false;
};

const char* usage();
// The command line without the program name; nullopt with `error` set when it is not usable.
std::optional<Request> parseArgs(const std::vector<std::string>& args, std::string& error);

// The asset roots: `extra` first, then the game's assets folder (next to the executable, or the
// source checkout's).
std::vector<std::filesystem::path> assetRoots(const std::vector<std::filesystem::path>& extra,
                                              const char* argv0);

// Registers the skeletal-animation exports the game uses (a run's and the menu intro's). False
// with `error` set ("FILE: PROBLEM") when one cannot be registered.
bool registerGameExports(std::string& error);

// Every movement of every armature registerGameExports makes known, each armature's in index
// order, with its duration in frames. Nullopt with `error` set.
struct MovementInfo {
    std::string armature, movement;
    int frames = 0;
};
std::optional<std::vector<MovementInfo>> armatureMovements(std::string& error);

// armatureMovements as lines "NAME#MOVEMENT FRAMES".
std::optional<std::vector<std::string>> listArmatureMovements(std::string& error);

// Draws the items through the asset roots already set (FileSystem) and returns the picture, a
// kWidth × kHeight RGBA32 surface the caller frees, or null with `error` set to one line naming the
// item ("ITEM: PROBLEM"). Resets the director before and after; captures the engine diagnostics
// while it runs.
SDL_Surface* render(const std::vector<std::string>& items, int frames, std::string& error);

// render() and then IMG_SavePNG. False with `error` set.
bool renderToPng(const std::vector<std::string>& items, int frames, const std::string& out,
                 std::string& error);

}  // namespace preview
