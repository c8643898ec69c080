// Every asset the game names, with what the game relies on in each: the run's skeletal animations
// (armature name, movements and their loop flags, bones it switches), images whose size it builds
// on, digit strips, UI layouts and scene files with the tags it looks widgets up by, fonts, course
// chunks and sounds. The run, the sound module, the preview tool and the asset check all read their
// names from here, so a file renamed here is renamed for all of them; tools/check-assets fails on an
// asset path written anywhere else in game/. The tags of each screen are named here too, and both
// the screens and the asset check read them.
//
// Plain constant data only; nothing here loads a file.
#pragma once

#include <cstddef>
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

// Where the pickups' and the obstacles' exports stand in the list: pickup class c is entry
// kFirstPickupArmature + c.
inline constexpr int kHeroArmature = 0;
inline constexpr int kFirstPickupArmature = 1;
inline constexpr int kObstacleArmature = 8;
inline constexpr int kEffectsArmature = 9;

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

// The marks of the ranked distances on the walls: the best one's, drawn for each wall (left,
// right), and the others' (drawn for the right wall, mirrored for the left, as the wall is).
inline constexpr const char* kBestMarks[] = {"bg/mark_best_l.png", "bg/mark_best_r.png"};
inline constexpr const char* kRankMark = "bg/mark.png";
// The light a race's ghost is drawn in, behind it.
inline constexpr const char* kGhostGlow = "effe/ghost_glow.png";

inline constexpr FixedImage kFixedImages[] = {
    {kObstacleImages[0], 60, 44},
    {kObstacleImages[1], 90, 50},
    {kObstacleImages[2], 70, 90},
    // The backdrop planes, and the wall.
    {kBackdropBack, 540, 960},
    {kBackdropFront, 540, 960},
    {kBambooWall, 0, 960},
    // The marks: the middle line of each is the height it marks.
    {kBestMarks[0], 112, 56},
    {kBestMarks[1], 112, 56},
    {kRankMark, 48, 28},
    {kGhostGlow, 84, 108},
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

// The time-bar icon of each prop id (PropId): 0 and 1 share the double-coins icon.
inline constexpr const char* kBarIconOfProp[] = {kBarIcons[1], kBarIcons[1], kBarIcons[0],
                                                 kBarIcons[4], kBarIcons[3], kBarIcons[2]};

// Rank titles: the format with the title's number N = 0 .. kRankTitles - 1.
inline constexpr const char* kRankTitleFormat = "chenghao/ch%d.png";
inline constexpr int kRankTitles = 18;

// The play sign of a ranking row whose run has a replay (a button: normal and pressed).
inline constexpr const char* kWatchSign = "ui/btn_watch.png";
inline constexpr const char* kWatchSignPressed = "ui/btn_watch_on.png";
inline constexpr const char* kWatchImages[] = {kWatchSign, kWatchSignPressed};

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

// The tags each screen looks its widgets up by.
namespace tags {
struct Settings {
    static constexpr int kSoundOn = 13, kSoundOff = 14, kClose = 15;
};
struct Results {
    static constexpr int kDistance = 29, kBest = 30, kCoins = 31, kMenu = 443, kRank = 444, kAgain = 445,
                         kClose = 28, kNewRecord = 446;
    // Races the best run (shown only when it can be raced).
    static constexpr int kRace = 447;
};
struct Ranking {
    static constexpr int kClose = 64, kFirstRow = 100, kRows = 8;
    // Races the best run (shown only when it can be raced).
    static constexpr int kRace = 65;
};
struct Hud {
    static constexpr int kCoins = 456, kDistance = 458, kShop = 461, kPause = 462, kFire = 463, kShield = 464,
                         kStock0 = 465, kStock1 = 466;
    // The badges the two stocks sit on, by name.
    static constexpr const char* kStockBadges[] = {"fire stock badge", "shield stock badge"};
};
struct Pause {
    static constexpr int kContinue = 471, kMenu = 472;
};
struct Failure {
    static constexpr int kClose = 599;
};
struct Help {
    static constexpr int kClose = 606;
};
struct BackKey {
    static constexpr int kContinue = 706, kMenu = 707;
};
struct Watch {
    static constexpr int kClose = 801, kDistance = 802;
};
struct ReplayEnded {
    static constexpr int kDistance = 811, kCoins = 812, kAgain = 813, kClose = 814;
};
struct ReplayStopped {
    // The problem's line, in two halves.
    static constexpr int kLine = 821, kLine2 = 822, kClose = 823;
};
struct Demo {
    static constexpr int kTapToPlay = 831;
};
struct Race {
    static constexpr int kBest = 841;  // "BEST n": the best run's distance
};
struct Menu {
    static constexpr int kIntro = 10004, kTitle = 10005, kButtons = 10006;
    // In the buttons' layout.
    static constexpr int kPlay = 3, kRank = 4, kShop = 5, kSettings = 6, kHelp = 7;
    static constexpr int kCoins = 456, kStock0 = 465, kStock1 = 466;
};
struct Shop {
    static constexpr int kTopBar = 10005, kItemPanel = 10007;
    // In the top bar.
    static constexpr int kClose = 69, kStart = 72, kCoins = 68;
    // In the item panel; each buy button in its item's box.
    static constexpr int kItem1Box = 412, kBuyItem1 = 421, kItem0Box = 430, kBuyItem0 = 437;
    static constexpr int kInfo0 = 438, kInfo1 = 439, kStock1 = 441, kStock0 = 442;
};
}  // namespace tags

namespace detail {
using namespace tags;
inline constexpr Tagged kSettings[] = {{Settings::kSoundOn, Need::Button},
                                       {Settings::kSoundOff, Need::Button},
                                       {Settings::kClose, Need::Button}};
inline constexpr Tagged kResults[] = {
    {Results::kDistance, Need::Label}, {Results::kBest, Need::Label},  {Results::kCoins, Need::Label},
    {Results::kMenu, Need::Button},    {Results::kRank, Need::Button}, {Results::kAgain, Need::Button},
    {Results::kClose, Need::Button},   {Results::kNewRecord},          {Results::kRace, Need::Button}};
inline constexpr Tagged kRanking[] = {{Ranking::kClose, Need::Button}, {Ranking::kFirstRow},
                                      {Ranking::kFirstRow + 1},        {Ranking::kFirstRow + 2},
                                      {Ranking::kFirstRow + 3},        {Ranking::kFirstRow + 4},
                                      {Ranking::kFirstRow + 5},        {Ranking::kFirstRow + 6},
                                      {Ranking::kFirstRow + 7},        {Ranking::kRace, Need::Button}};
static_assert(Ranking::kRows == 8);
inline constexpr Tagged kHud[] = {{Hud::kCoins, Need::Label},  {Hud::kDistance, Need::Label},
                                  {Hud::kShop, Need::Button},  {Hud::kPause, Need::Button},
                                  {Hud::kFire, Need::Button},  {Hud::kShield, Need::Button},
                                  {Hud::kStock0, Need::Label}, {Hud::kStock1, Need::Label}};
inline constexpr Tagged kPause[] = {{Pause::kContinue, Need::Button}, {Pause::kMenu, Need::Button}};
inline constexpr Tagged kFailure[] = {{Failure::kClose, Need::Button}};
inline constexpr Tagged kHelp[] = {{Help::kClose, Need::Button}};
inline constexpr Tagged kBackKey[] = {{BackKey::kContinue, Need::Button}, {BackKey::kMenu, Need::Button}};

inline constexpr Tagged kWatch[] = {{Watch::kClose, Need::Button}, {Watch::kDistance, Need::Label}};
inline constexpr Tagged kReplayEnded[] = {{ReplayEnded::kDistance, Need::Label},
                                          {ReplayEnded::kCoins, Need::Label},
                                          {ReplayEnded::kAgain, Need::Button},
                                          {ReplayEnded::kClose, Need::Button}};
inline constexpr Tagged kReplayStopped[] = {{ReplayStopped::kLine, Need::Label},
                                            {ReplayStopped::kLine2, Need::Label},
                                            {ReplayStopped::kClose, Need::Button}};
inline constexpr Tagged kDemo[] = {{Demo::kTapToPlay, Need::Label}};
inline constexpr Tagged kRace[] = {{Race::kBest, Need::Label}};

inline constexpr Tagged kMenuButtons[] = {{Menu::kPlay, Need::Button},
                                          {Menu::kRank, Need::Button},
                                          {Menu::kShop, Need::Button},
                                          {Menu::kSettings, Need::Button},
                                          {Menu::kHelp, Need::Button}};
// Only a loop completion of the intro's movement 0 reveals the menu.
inline constexpr Tagged kMenu[] = {
    {Menu::kIntro, Need::Armature, {}, "intro", "L"},
    {Menu::kTitle},
    {Menu::kButtons, Need::Layout, kMenuButtons},
    {Menu::kCoins, Need::Text},
    {Menu::kStock0, Need::Text},
    {Menu::kStock1, Need::Text},
};
inline constexpr Tagged kShopTop[] = {
    {Shop::kClose, Need::Button}, {Shop::kStart, Need::Button}, {Shop::kCoins, Need::Label}};
inline constexpr Tagged kShopItem1[] = {{Shop::kBuyItem1, Need::Button}};
inline constexpr Tagged kShopItem2[] = {{Shop::kBuyItem0, Need::Button}};
inline constexpr Tagged kShopItems[] = {{Shop::kItem1Box, Need::Node, kShopItem1},
                                        {Shop::kItem0Box, Need::Node, kShopItem2},
                                        {Shop::kInfo0, Need::Button},
                                        {Shop::kInfo1, Need::Button},
                                        {Shop::kStock1, Need::Label},
                                        {Shop::kStock0, Need::Label}};
inline constexpr Tagged kShop[] = {{Shop::kTopBar, Need::Layout, kShopTop},
                                   {Shop::kItemPanel, Need::Layout, kShopItems}};
}  // namespace detail

inline constexpr const char* kSettingsLayout = "publish/Ui_2.json";
inline constexpr const char* kShopScene = "publish/shopScene.json";
inline constexpr const char* kHudLayout = "publish/Ui_8.json";
inline constexpr const char* kRankingLayout = "publish/Ui_4.json";
inline constexpr const char* kMenuScene = "publish/fmScene.json";
inline constexpr const char* kResultsLayout = "publish/Ui_3.json";
inline constexpr const char* kPauseLayout = "publish/Ui_9.json";
inline constexpr const char* kFailureLayout = "publish/Ui_10.json";
inline constexpr const char* kHelpLayout = "publish/Ui_11.json";
inline constexpr const char* kBackKeyLayout = "publish/Ui_12.json";
inline constexpr const char* kGameSceneFile = "publish/gameScene.json";
// A replay watched in the game scene: its close button, the panel at its end, the panel of a
// replay that cannot be played on; the idle menu's demo over its run.
inline constexpr const char* kWatchLayout = "publish/Ui_watch.json";
inline constexpr const char* kReplayEndedLayout = "publish/Ui_replay_end.json";
inline constexpr const char* kReplayStoppedLayout = "publish/Ui_replay_stop.json";
inline constexpr const char* kDemoLayout = "publish/Ui_demo.json";
// A race's plate over the HUD.
inline constexpr const char* kRaceLayout = "publish/Ui_race.json";

// Tags are direct children of the layout's root.
inline constexpr TaggedFile kLayouts[] = {
    {kSettingsLayout, detail::kSettings},
    {kResultsLayout, detail::kResults},
    {kRankingLayout, detail::kRanking},
    {kHudLayout, detail::kHud},
    {kPauseLayout, detail::kPause},
    {kFailureLayout, detail::kFailure},
    {kHelpLayout, detail::kHelp},
    {kBackKeyLayout, detail::kBackKey},
    {kWatchLayout, detail::kWatch},
    {kReplayEndedLayout, detail::kReplayEnded},
    {kReplayStoppedLayout, detail::kReplayStopped},
    {kDemoLayout, detail::kDemo},
    {kRaceLayout, detail::kRace},
};

// Tags are direct children of the scene file's root node.
inline constexpr TaggedFile kSceneFiles[] = {
    {kMenuScene, detail::kMenu},
    {kShopScene, detail::kShop},
    {kGameSceneFile, {}},
};

// [SECTION] Fonts

// Small text of the panels (the ranking board's line about a replay it cannot play, too).
inline constexpr const char* kSmallFont = "fonts/small.fnt";
inline constexpr const char* kFonts[] = {"fonts/num.fnt", "fonts/text.fnt", kSmallFont, "fonts/btn.fnt"};

// [SECTION] Course chunks

// Ten chunks of each kind (a, b, c), read by LayerMap::fileName(kind, index).
inline constexpr int kChunkKinds = 3;
inline constexpr int kChunksPerKind = 10;
inline constexpr const char* kChunkFiles[kChunkKinds][kChunksPerKind] = {
    {"map/a1.tmx", "map/a2.tmx", "map/a3.tmx", "map/a4.tmx", "map/a5.tmx", "map/a6.tmx", "map/a7.tmx",
     "map/a8.tmx", "map/a9.tmx", "map/a10.tmx"},
    {"map/b1.tmx", "map/b2.tmx", "map/b3.tmx", "map/b4.tmx", "map/b5.tmx", "map/b6.tmx", "map/b7.tmx",
     "map/b8.tmx", "map/b9.tmx", "map/b10.tmx"},
    {"map/c1.tmx", "map/c2.tmx", "map/c3.tmx", "map/c4.tmx", "map/c5.tmx", "map/c6.tmx", "map/c7.tmx",
     "map/c8.tmx", "map/c9.tmx", "map/c10.tmx"},
};

inline constexpr float kChunkWidth = 540;
inline constexpr float kChunkMinHeight = 480;
// The classes that have animations: pickups 0..6, obstacles 0..5.
inline constexpr int kPickupClasses = 7;
inline constexpr int kObstacleClasses = 6;

// [SECTION] Replays

// The idle menu's demo when the player has no replay of a best run yet: one run recorded with the
// game's own course (docs/formats/replay.md), started from a record that has seen the help.
inline constexpr const char* kDemoReplay = "replay/demo.bcr";

// [SECTION] Sounds

inline constexpr const char* kMenuMusic = "music/menu.mp3";
inline constexpr const char* kButtonSound = "music/button.mp3";

// Effect ids (Audio::playEffect); each plays entry id of kEffects.
struct Sound {
    static constexpr int kButton = 0, kDie = 1, kSprint = 2, kFire = 3, kFootstep = 4, kFruit = 5,
                         kObstacleHit = 6, kFrozen = 7, kJump = 8 /* 8..10 */, kLand = 11 /* 11..13 */,
                         kShield = 14, kNewRecord = 15, kResults = 16, kCombo = 17, kRefusal = 18;
    static constexpr int kVariants = 3;  // of the jump and the landing
};

// Played by id.
inline constexpr const char* kEffects[] = {
    "music/button.mp3",   "music/die.mp3",    "music/feileisheng.mp3", "music/fire.mp3",
    "music/footstep.mp3", "music/fruit.mp3",  "music/hit_shikuai.mp3", "music/iceIn.mp3",
    "music/jump_3.mp3",   "music/jump_4.mp3", "music/jump_5.mp3",      "music/land_3.mp3",
    "music/land_4.mp3",   "music/land_5.mp3", "music/shield.mp3",      "music/xinjilu.mp3",
    "music/zongjie.mp3",  "music/cmbVC.mp3",  "music/refuse.mp3",
};
static_assert(std::size(kEffects) == Sound::kRefusal + 1);

// Preloaded at start; two names differ from the played ones and are kept as they are.
inline constexpr const char* kPreloadedEffects[] = {
    "music/button.mp3",    "music/die.mp3",    "music/feileisheng.mp3", "music/fire.mp3",
    "music/footsteps.mp3", "music/fruit.mp3",  "music/hit_shikuai.mp3", "music/iceIn.mp3",
    "music/jump_3.mp3",    "music/jump_4.mp3", "music/jump_5.mp3",      "music/land_3.mp3",
    "music/land_4.mp3",    "music/land_5.mp3", "music/shield.mp3",      "music/xingjilu.mp3",
    "music/zongjie.mp3",   "music/cmbVC.mp3",  "music/refuse.mp3",
};

}  // namespace game_assets
