// Every asset the game names, with what the game relies on in each: the run's skeletal animations
// (armature name, movements and their loop flags, bones it switches), images whose size it builds
// on, digit strips, UI layouts and scene files with the tags it looks widgets up by, fonts, course
// chunks and sounds. The run, the sound module, the preview tool and the asset check all read their
// names from here, so a file renamed here is renamed for all of them.
//
// Plain constant data only; nothing here loads a file.
#pragma once

#include <span>

namespace game_assets {

// [SECTION] Skeletal animations

// One export: its atlas page, frame list and export file, the armature the game builds from it and
// the movements it plays, one letter each in index order: 'L' loops, 'O' plays once. The export may
// hold more movements than these.
struct ArmatureFiles {
    const char* image;
    const char* plist;
    const char* exportJson;
    const char* armature;
    const char* loops;
    // Bones whose display the game switches; each must be keyed in the first movement.
    std::span<const char* const> keyedBones = {};
};

// The hero's skill overlays: fire, shield back, shield front.
inline constexpr const char* kHeroOverlayBones[] = {"Layer5", "Layer6", "Layer7"};

// Registered with the armature cache when a run starts, before it builds its hero, pickups,
// obstacles and effects.
inline constexpr ArmatureFiles kRunArmatures[] = {
    // On a wall, jumping, dying, circle-round.
    {"hero/renzhe0.png", "hero/renzhe0.plist", "hero/renzhe.ExportJson", "renzhe", "LOOL", kHeroOverlayBones},
    // Pickups: idle, collected.
    {"fruit/dj0/dj00.png", "fruit/dj0/dj00.plist", "fruit/dj0/dj0.ExportJson", "dj0", "LO"},
    {"fruit/dj1/dj10.png", "fruit/dj1/dj10.plist", "fruit/dj1/dj1.ExportJson", "dj1", "LO"},
    {"fruit/dj2/dj20.png", "fruit/dj2/dj20.plist", "fruit/dj2/dj2.ExportJson", "dj2", "LO"},
    {"fruit/dj3/dj30.png", "fruit/dj3/dj30.plist", "fruit/dj3/dj3.ExportJson", "dj3", "LO"},
    {"fruit/dj4/dj40.png", "fruit/dj4/dj40.plist", "fruit/dj4/dj4.ExportJson", "dj4", "LO"},
    {"fruit/dj5/dj50.png", "fruit/dj5/dj50.plist", "fruit/dj5/dj5.ExportJson", "dj5", "LO"},
    {"fruit/dj6/dj60.png", "fruit/dj6/dj60.plist", "fruit/dj6/dj6.ExportJson", "dj6", "LO"},
    // Obstacles: class c idles with 2c (loops) and smashes with 2c + 1 (once).
    {"zhudang/zhudang0.png", "zhudang/zhudang0.plist", "zhudang/zhudang.ExportJson", "zhudang",
     "LOLOLOLOLOLO"},
    // Double coins, frozen, new record, run start.
    {"effe/tx/tx0.png", "effe/tx/tx0.plist", "effe/tx/tx.ExportJson", "tx", "LLOO"},
};

// [SECTION] Images

// An image of a fixed size; a zero width or height is not fixed.
struct FixedImage {
    const char* file;
    float width, height;
};

// The obstacle contact boxes, one image for each pair of classes (0-1, 2-3, 4-5); the chunks are
// laid out for their sizes.
inline constexpr const char* kObstacleImages[] = {"zhudang/zd01.png", "zhudang/zd23.png", "zhudang/zd45.png"};
// The bamboo wall, drawn flush with each edge once per screen height.
inline constexpr const char* kBambooWall = "bg/m1.png";
// The backdrop's two planes, tiled three times each.
inline constexpr const char* kBackdropBack = "bg/m1_bk.png";
inline constexpr const char* kBackdropFront = "bg/m1_bk2.png";

inline constexpr FixedImage kFixedImages[] = {
    {kObstacleImages[0], 60, 44},
    {kObstacleImages[1], 90, 50},
    {kObstacleImages[2], 70, 90},
    // The backdrop planes, and the wall.
    {kBackdropBack, 540, 960},
    {kBackdropFront, 540, 960},
    {kBambooWall, 0, 960},
};

// Banners the run places digits to the right of.
inline constexpr const char* kComboBanner = "effe/combo.png";
inline constexpr const char* kLevelBanner = "effe/level.png";
inline constexpr const char* kBanners[] = {kComboBanner, kLevelBanner};

// The time bars: a frame, a fill no larger than the frame, and icons drawn frame-sized (all three
// are centred on the frame).
inline constexpr const char* kBarFrame = "bar/wb0.png";
inline constexpr const char* kBarFill = "bar/wb1.png";
inline constexpr const char* kBarIcons[] = {"bar/wb2.png", "bar/wb3.png", "bar/wb4.png", "bar/wb5.png",
                                            "bar/wb6.png"};

// Rank titles "chenghao/ch<N>.png", N = 0 .. kRankTitles - 1.
inline constexpr int kRankTitles = 18;

// Ten cells "0".."9" in one row, exactly this cell size; the number-label styles in this order.
struct DigitStrip {
    const char* file;
    float cellWidth, cellHeight;
};

inline constexpr DigitStrip kDigitStrips[] = {
    {"effe/combonum.png", 57, 58},   {"effe/levelnum.png", 57, 58}, {"number/shuzi.png", 8, 13},
    {"number/levshuzi.png", 29, 39}, {"num/number4.png", 45, 62},   {"qd/SZ_1.png", 20, 24},
    {"qd/SZ_2.png", 20, 24},
};

// [SECTION] Layouts and scene files

// What the game needs of a tagged node.
enum class Need {
    Node,      // only that it is there
    Button,    // a button widget
    Label,     // a bitmap-font label that takes a number
    Text,      // anything a number can be written into (a label widget or a TextBMFont component)
    Layout,    // a node carrying a UI layout; the children are looked up in its root widget
    Armature,  // a node carrying an armature of that name playing movements with those loop flags
};

// A direct child with this tag, and what must hang below it.
struct Tagged {
    int tag;
    Need need = Need::Node;
    std::span<const Tagged> children = {};
    const char* armature = nullptr;  // Need::Armature
    const char* loops = nullptr;     // Need::Armature, as in ArmatureFiles
};

struct TaggedFile {
    const char* file;
    std::span<const Tagged> tags;
};

namespace detail {
inline constexpr Tagged kSettings[] = {{13, Need::Button}, {14, Need::Button}, {15, Need::Button}};
inline constexpr Tagged kResults[] = {{29, Need::Label},   {30, Need::Label},   {31, Need::Label},
                                      {443, Need::Button}, {444, Need::Button}, {445, Need::Button},
                                      {28, Need::Button}};
inline constexpr Tagged kRanking[] = {
    {64, Need::Button}, {100}, {101}, {102}, {103}, {104}, {105}, {106}, {107}};
inline constexpr Tagged kHud[] = {{456, Need::Label},  {458, Need::Label},  {461, Need::Button},
                                  {462, Need::Button}, {463, Need::Button}, {464, Need::Button},
                                  {465, Need::Label},  {466, Need::Label}};
inline constexpr Tagged kPause[] = {{471, Need::Button}, {472, Need::Button}};
inline constexpr Tagged kFailure[] = {{599, Need::Button}};
inline constexpr Tagged kHelp[] = {{606, Need::Button}};
inline constexpr Tagged kBackKey[] = {{706, Need::Button}, {707, Need::Button}};

inline constexpr Tagged kMenuButtons[] = {
    {3, Need::Button}, {4, Need::Button}, {5, Need::Button}, {6, Need::Button}, {7, Need::Button}};
// Only a loop completion of the intro's movement 0 reveals the menu.
inline constexpr Tagged kMenu[] = {
    {10004, Need::Armature, {}, "intro", "L"},
    {10005},
    {10006, Need::Layout, kMenuButtons},
    {456, Need::Text},
    {465, Need::Text},
    {466, Need::Text},
};
inline constexpr Tagged kShopTop[] = {{69, Need::Button}, {72, Need::Button}, {68, Need::Label}};
inline constexpr Tagged kShopItem1[] = {{421, Need::Button}};
inline constexpr Tagged kShopItem2[] = {{437, Need::Button}};
inline constexpr Tagged kShopItems[] = {{412, Need::Node, kShopItem1},
                                        {430, Need::Node, kShopItem2},
                                        {438, Need::Button},
                                        {439, Need::Button},
                                        {441, Need::Label},
                                        {442, Need::Label}};
inline constexpr Tagged kShop[] = {{10005, Need::Layout, kShopTop}, {10007, Need::Layout, kShopItems}};
}  // namespace detail

inline constexpr const char* kHudLayout = "publish/Ui_8.json";
inline constexpr const char* kRankingLayout = "publish/Ui_4.json";
inline constexpr const char* kMenuScene = "publish/fmScene.json";
inline constexpr const char* kResultsLayout = "publish/Ui_3.json";
inline constexpr const char* kPauseLayout = "publish/Ui_9.json";
inline constexpr const char* kFailureLayout = "publish/Ui_10.json";
inline constexpr const char* kHelpLayout = "publish/Ui_11.json";
inline constexpr const char* kBackKeyLayout = "publish/Ui_12.json";
inline constexpr const char* kGameSceneFile = "publish/gameScene.json";

// Tags are direct children of the layout's root.
inline constexpr TaggedFile kLayouts[] = {
    {"publish/Ui_2.json", detail::kSettings},
    {kResultsLayout, detail::kResults},
    {kRankingLayout, detail::kRanking},
    {kHudLayout, detail::kHud},
    {kPauseLayout, detail::kPause},
    {kFailureLayout, detail::kFailure},
    {kHelpLayout, detail::kHelp},
    {kBackKeyLayout, detail::kBackKey},
};

// Tags are direct children of the scene file's root node.
inline constexpr TaggedFile kSceneFiles[] = {
    {kMenuScene, detail::kMenu},
    {"publish/shopScene.json", detail::kShop},
    {kGameSceneFile, {}},
};

// [SECTION] Fonts

inline constexpr const char* kFonts[] = {"fonts/num.fnt", "fonts/text.fnt", "fonts/small.fnt",
                                         "fonts/btn.fnt"};

// [SECTION] Course chunks (their files come from LayerMap::fileName)

inline constexpr float kChunkWidth = 540;
inline constexpr float kChunkMinHeight = 480;
// The classes that have animations: pickups 0..6, obstacles 0..5.
inline constexpr int kPickupClasses = 7;
inline constexpr int kObstacleClasses = 6;

// [SECTION] Sounds

inline constexpr const char* kMenuMusic = "music/menu.mp3";
inline constexpr const char* kButtonSound = "music/button.mp3";

// Played by id.
inline constexpr const char* kEffects[] = {
    "music/button.mp3",   "music/die.mp3",    "music/feileisheng.mp3", "music/fire.mp3",
    "music/footstep.mp3", "music/fruit.mp3",  "music/hit_shikuai.mp3", "music/iceIn.mp3",
    "music/jump_3.mp3",   "music/jump_4.mp3", "music/jump_5.mp3",      "music/land_3.mp3",
    "music/land_4.mp3",   "music/land_5.mp3", "music/shield.mp3",      "music/xinjilu.mp3",
    "music/zongjie.mp3",  "music/cmbVC.mp3",  "music/refuse.mp3",
};

// Preloaded at start; two names differ from the played ones and are kept as they are.
inline constexpr const char* kPreloadedEffects[] = {
    "music/button.mp3",    "music/die.mp3",    "music/feileisheng.mp3", "music/fire.mp3",
    "music/footsteps.mp3", "music/fruit.mp3",  "music/hit_shikuai.mp3", "music/iceIn.mp3",
    "music/jump_3.mp3",    "music/jump_4.mp3", "music/jump_5.mp3",      "music/land_3.mp3",
    "music/land_4.mp3",    "music/land_5.mp3", "music/shield.mp3",      "music/xingjilu.mp3",
    "music/zongjie.mp3",   "music/cmbVC.mp3",  "music/refuse.mp3",
};

}  // namespace game_assets
