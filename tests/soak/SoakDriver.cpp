// The soak and lifecycle drivers: the game played headless from its menu through the host's own
// frame loop, by a seeded random player.
//
//   soak --minutes M [--report-every MINUTES] [--seed N] --save PATH
//     Taps random buttons of the running scene (found in its node tree by their bounds), taps
//     anywhere, multi-touch storms, the back key, background/foreground, skills, leaves runs for the
//     menu through the pause or back-key panel's menu button, and long idle stretches so that runs
//     die and are banked. Prints resident memory and live objects every report period; fails when
//     either keeps growing or the save is not what the game held.
//     With --record FILE, the game writes the replay of every run it plays (replays.sh plays each
//     back).
//   soak --lifecycle PAIRS --save PATH
//     A run started at once; PAIRS pairs in the middle of play, background/foreground and
//     pause/continue (the HUD's buttons) in turn: the hero's position, the prop timers, the combo
//     timer and every armature's movement and frame must be exactly as before each pair.
//
// The seed drives the player and is passed on to the game (the host's --seed), so one seed plays
// the same session every time.
//
// Exit code 0 when everything held, 1 with one line per failure.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/store/KeyValueStore.h"
#include "game/app/AppDelegate.h"
#include "game/app/GameData.h"
#include "game/app/GameScene.h"
#include "game/app/HostBridge.h"
#include "game/hud/LayerData.h"
#include "game/menu/LayerShop.h"
#include "game/menu/MenuScene.h"
#include "game/objects/ObjHero.h"
#include "game/objects/ObjIds.h"
#include "game/run/GameRun.h"
#include "platform/common/Host.h"
#include "platform/common/Options.h"

namespace {

std::string g_record;  // --record: the replay file of the soak's runs

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using Phase = eng::EventDispatcher::Phase;

constexpr std::int64_t kFramesPerMinute = 60 * 60;

long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

std::string sceneName() {
    eng::Scene* scene = eng::Director::get().getRunningScene();
    if (!scene) return "none";
    std::string name = scene->gameClassName();
    return name.empty() ? scene->kind() : name;
}

// Centres of the visible buttons of the running scene.
void findButtons(const Json& node, std::vector<eng::Vec2>& out) {
    if (node.contains("visible") && !node["visible"].get<bool>()) return;
    if (node.value("kind", "") == "Button" && node.contains("bounds")) {
        const auto& b = node["bounds"];
        const float l = b[0], bo = b[1], r = b[2], t = b[3];
        const eng::Vec2 c{(l + r) / 2, (bo + t) / 2};
        if (r > l && t > bo && c.x >= 0 && c.x <= 540 && c.y >= 0 && c.y <= 960) out.push_back(c);
    }
    if (node.contains("children"))
        for (const auto& child : node["children"]) findButtons(child, out);
}

std::vector<eng::Vec2> visibleButtons() {
    std::vector<eng::Vec2> out;
    if (eng::Scene* scene = eng::Director::get().getRunningScene()) findButtons(scene->dumpTree(), out);
    return out;
}

// The centre of the visible node with this tag in the running scene, if there is one.
bool findTagged(const Json& node, int tag, eng::Vec2& at) {
    if (node.contains("visible") && !node["visible"].get<bool>()) return false;
    if (node.value("tag", -1) == tag && node.contains("bounds")) {
        const auto& b = node["bounds"];
        at = {(b[0].get<float>() + b[2].get<float>()) / 2, (b[1].get<float>() + b[3].get<float>()) / 2};
        return true;
    }
    if (node.contains("children"))
        for (const auto& child : node["children"])
            if (findTagged(child, tag, at)) return true;
    return false;
}

GameRun* currentRun() {
    auto* scene = dynamic_cast<GameScene*>(eng::Director::get().getRunningScene());
    return scene ? scene->getGameLayer() : nullptr;
}

// Casts skill 0 (fire) or 1 (shield) in a running run, as the HUD's skill buttons do.
void castSkill(int which) {
    GameRun* run = currentRun();
    if (!run || !run->isStarted() || !run->getHero() || run->getHero()->getState() == HeroState::kDie) return;
    if (which == 0)
        run->castSkill0();
    else
        run->castSkill1();
}

struct SavedRecord {
    int coins = 0;
    std::array<int, 2> props{};
    std::array<int, 8> ranking{};
    bool operator==(const SavedRecord&) const = default;
};

SavedRecord record() {
    GameData* data = GameData::getInstance();
    SavedRecord r;
    r.coins = data->getMoneyNum();
    for (int i = 0; i < 2; ++i) r.props[static_cast<std::size_t>(i)] = data->getPropNum(i);
    for (int i = 0; i < 8; ++i) r.ranking[static_cast<std::size_t>(i)] = data->getLengthRank(i);
    return r;
}

std::string describe(const SavedRecord& r) {
    std::ostringstream s;
    s << "coins " << r.coins << ", items " << r.props[0] << " " << r.props[1] << ", ranking";
    for (int v : r.ranking) s << " " << v;
    return s.str();
}

host::Options headlessOptions(const std::string& save, const std::string& start, unsigned seed) {
    host::Options options;
    options.headless = true;
    options.save = save;
    options.start = start;
    options.mute = false;
    options.seed = seed;
    return options;
}

// Taps `at` as a finger does: down and up in the same frame.
void tap(eng::Vec2 at) {
    eng::Director::get().handleTouch(Phase::Began, 0, at);
    eng::Director::get().handleTouch(Phase::Ended, 0, at);
}

// Taps the HUD's skill button 0 (fire) or 1 (shield), where one shows: the player's way to cast,
// which a recording of the run keeps and a watched replay does not take.
void tapSkill(int which) {
    eng::Scene* scene = eng::Director::get().getRunningScene();
    eng::Vec2 at;
    if (scene &&
        findTagged(scene->dumpTree(), which == 0 ? LayerData::Tag::kFire : LayerData::Tag::kShield, at))
        tap(at);
}

// ---- soak

struct Touch {
    int id;
    std::int64_t upAt;
    eng::Vec2 at;
};

int soak(std::int64_t minutes, std::int64_t reportMinutes, unsigned seed, const std::string& save) {
    std::mt19937 rng(seed);
    auto chance = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto point = [&] { return eng::Vec2{uniform(0, 540), uniform(0, 960)}; };

    const std::int64_t total = minutes * kFramesPerMinute;
    const std::int64_t every = std::max<std::int64_t>(1, reportMinutes * kFramesPerMinute);
    // The pause and back-key panels' menu buttons (tags of their layouts).
    constexpr int kPauseMenuTag = 472, kBackKeyMenuTag = 707;
    std::int64_t nextAction = 150, foregroundAt = -1, leaveAt = -1;
    std::vector<Touch> touches;
    const void* lastScenePtr = nullptr;
    long menus = 0, sceneChanges = 0, runs = 0, taps = 0, buttons = 0, storms = 0, backs = 0, aways = 0;
    struct Sample {
        std::int64_t minute;
        long rssKb, live;
    };
    std::vector<Sample> samples;
    auto& director = eng::Director::get();

    GameRun* lastRun = nullptr;
    bool wasDead = false;
    long deaths = 0, menuRuns = 0, shopRuns = 0;
    enum class From { Run, Menu, Shop } from = From::Run;
    auto hook = [&](std::int64_t frame) -> bool {
        const std::string scene = sceneName();
        if (eng::Director::get().getRunningScene() != lastScenePtr) {
            ++sceneChanges;
            lastScenePtr = eng::Director::get().getRunningScene();
        }
        GameRun* run = currentRun();
        const bool started = run && run->isStarted();
        constexpr int kDead = 4;
        const bool dead = started && run->getHero() && run->getHero()->getState() == kDead;
        if (started && !dead && (run != lastRun || wasDead)) {
            ++runs;
            if (run != lastRun && from == From::Menu) ++menuRuns;
            if (run != lastRun && from == From::Shop) ++shopRuns;
            from = From::Run;
        }
        if (auto* menu = dynamic_cast<MenuScene*>(eng::Director::get().getRunningScene()))
            from = menu->getShopLayer() && menu->getShopLayer()->isVisibleInTree() ? From::Shop : From::Menu;
        lastRun = started ? run : nullptr;
        if (dead && !wasDead) ++deaths;
        wasDead = dead;
        if (frame % every == 0 && frame > 0) {
            samples.push_back({frame / kFramesPerMinute, residentKb(), eng::Ref::liveCount()});
            std::printf("soak: %4lld min  rss %7ld kB  live objects %6ld  scene %s  runs %ld  deaths %ld\n",
                        static_cast<long long>(frame / kFramesPerMinute), samples.back().rssKb,
                        samples.back().live, scene.c_str(), runs, deaths);
            std::fflush(stdout);
        }
        if (frame >= total) {
            if (foregroundAt >= 0) HostBridge::enterForeground();
            return false;
        }
        for (auto it = touches.begin(); it != touches.end();) {
            if (it->upAt == frame) {
                director.handleTouch(Phase::Ended, it->id, it->at);
                it = touches.erase(it);
            } else {
                it->at = {std::clamp(it->at.x + uniform(-20, 20), 0.f, 540.f),
                          std::clamp(it->at.y + uniform(-20, 20), 0.f, 960.f)};
                director.handleTouch(Phase::Moved, it->id, it->at);
                ++it;
            }
        }
        if (foregroundAt == frame) {
            HostBridge::enterForeground();
            foregroundAt = -1;
        }
        if (leaveAt == frame) {
            // The panel opened to leave the run: its menu button, if it showed (no panel opens over
            // a dying hero or during a fade).
            leaveAt = -1;
            eng::Vec2 at;
            const Json tree = director.getRunningScene()->dumpTree();
            if (findTagged(tree, kPauseMenuTag, at) || findTagged(tree, kBackKeyMenuTag, at)) {
                tap(at);
                ++menus;
            }
        }
        if (frame < nextAction || foregroundAt >= 0 || leaveAt >= 0) return true;

        const int pick = static_cast<int>(rng() % 100);
        std::int64_t wait = 5 + rng() % 40;
        if (pick < 40) {
            auto found = visibleButtons();
            if (!found.empty()) {
                tap(found[rng() % found.size()]);
                ++buttons;
            }
        } else if (pick < 60) {
            const eng::Vec2 p = point();
            director.handleTouch(Phase::Began, 0, p);
            if (chance(70))
                director.handleTouch(Phase::Ended, 0, p);
            else
                touches.push_back({0, frame + 1 + static_cast<std::int64_t>(rng() % 30), p});
            ++taps;
        } else if (pick < 68 && touches.empty()) {
            // A storm: up to five fingers down together, moving, lifted at different frames.
            const int fingers = 2 + static_cast<int>(rng() % 4);
            for (int id = 0; id < fingers; ++id) {
                const eng::Vec2 p = point();
                director.handleTouch(Phase::Began, id, p);
                touches.push_back({id, frame + 1 + static_cast<std::int64_t>(rng() % 40), p});
            }
            ++storms;
        } else if (pick < 74) {
            director.handleKey(true, eng::KeyCode::Back);
            director.handleKey(false, eng::KeyCode::Back);
            ++backs;
        } else if (pick < 79) {
            HostBridge::enterBackground();
            foregroundAt = frame + 1 + static_cast<std::int64_t>(rng() % 120);
            ++aways;
        } else if (pick < 83) {
            tapSkill(static_cast<int>(rng() % 2));
        } else if (pick < 86) {
            // Back to the menu from a run, as a player leaves: the HUD's pause button or the back
            // key opens a panel, and a moment later its menu button is pressed.
            if (currentRun() && !director.isInTransition()) {
                eng::Vec2 pause;
                if (chance(50) &&
                    findTagged(director.getRunningScene()->dumpTree(), LayerData::Tag::kPause, pause)) {
                    tap(pause);
                } else {
                    director.handleKey(true, eng::KeyCode::Back);
                    director.handleKey(false, eng::KeyCode::Back);
                }
                leaveAt = frame + 1 + static_cast<std::int64_t>(rng() % 30);
            }
        } else {
            // Hands off for a while: the hero climbs into what kills it, and the run is banked.
            wait = 60 + rng() % 900;
        }
        nextAction = frame + wait;
        return true;
    };

    host::Options options = headlessOptions(save, "menu", seed);
    options.record = g_record;
    auto backend = host::createHeadlessBackend();
    if (!backend) return 1;
    SavedRecord held;
    bool captured = false;
    // The record the game holds, read just before the host shuts the store; while a replay is
    // watched the record in memory is the replay's, so the player's is the last one seen before.
    auto wrapped = [&](std::int64_t frame) {
        const bool go = hook(frame);
        if (!GameData::getInstance()->playingBack()) {
            held = record();
            captured = true;
        }
        return go;
    };
    const int code = host::runHost(options, *backend, nullptr, wrapped);
    int failures = 0;
    if (code != 0) {
        std::printf("soak: the host ended with code %d\n", code);
        ++failures;
    }
    std::printf(
        "soak: %lld min played: %ld scene changes, %ld runs, %ld button presses, %ld taps, %ld storms, "
        "%ld back keys, %ld background/foreground pairs, %ld deaths, %ld returns to the menu\n",
        static_cast<long long>(minutes), sceneChanges, runs, buttons, taps, storms, backs, aways, deaths,
        menus);

    // Flat: after the first period (caches warm), nothing may keep growing. The later half of the
    // samples may not exceed the earlier ones by more than a margin.
    if (samples.size() >= 3) {
        const std::size_t half = samples.size() / 2;
        long liveEarly = 0, liveLate = 0, rssEarly = 0, rssLate = 0;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            auto [live, rss] = i < half ? std::tie(liveEarly, rssEarly) : std::tie(liveLate, rssLate);
            live = std::max(live, samples[i].live);
            rss = std::max(rss, samples[i].rssKb);
        }
        if (liveLate > liveEarly + liveEarly / 4 + 500) {
            std::printf("soak: live objects grow: %ld at most in the first half, %ld in the second\n",
                        liveEarly, liveLate);
            ++failures;
        }
        if (rssLate > rssEarly + rssEarly / 4 + 64 * 1024) {
            std::printf(
                "soak: resident memory grows: %ld kB at most in the first half, %ld kB in the second\n",
                rssEarly, rssLate);
            ++failures;
        }
    }
    std::printf("soak: runs started from the menu %ld, from the shop %ld\n", menuRuns, shopRuns);
    if (runs == 0) {
        std::printf("soak: no run was played\n");
        ++failures;
    }

    // The save at the end holds exactly what the game held, opens as it is, and is sound.
    if (!captured) {
        std::printf("soak: the game's record was not read before the end\n");
        ++failures;
    } else {
        eng::KeyValueStore::get().open(save);
        GameData::getInstance()->reload();
        const SavedRecord stored = record();
        eng::KeyValueStore::get().close();
        if (!(stored == held)) {
            std::printf("soak: the save holds %s; the game held %s\n", describe(stored).c_str(),
                        describe(held).c_str());
            ++failures;
        }
        if (!std::is_sorted(stored.ranking.begin(), stored.ranking.end(), std::greater<>()) ||
            stored.coins < 0 || stored.props[0] < 0 || stored.props[1] < 0) {
            std::printf("soak: the save is unsound: %s\n", describe(stored).c_str());
            ++failures;
        }
        for (const auto& entry : fs::directory_iterator(fs::path(save).parent_path()))
            if (entry.path().filename().string().find(".broken") != std::string::npos) {
                std::printf("soak: the save was set aside: %s\n", entry.path().c_str());
                ++failures;
            }
        std::printf("soak: save at the end: %s\n", describe(stored).c_str());
    }
    std::printf(failures ? "soak: FAILED\n" : "soak: ok\n");
    return failures ? 1 : 0;
}

// ---- lifecycle

// Everything a pair must leave exactly as it was.
std::string runState() {
    GameRun* run = currentRun();
    if (!run || !run->getHero()) return {};
    Json out;
    const eng::Vec2 hero = run->getHero()->getPosition();
    out["hero"] = {hero.x, hero.y, run->getHero()->getState()};
    for (int i = 0; i < 6; ++i) out["props"].push_back(run->getPropTime(i));
    out["combo"] = {run->getComboTime(), run->getComboCount()};
    out["height"] = run->getPathHeight();
    std::vector<eng::Node*> stack{eng::Director::get().getRunningScene()};
    while (!stack.empty()) {
        eng::Node* node = stack.back();
        stack.pop_back();
        if (auto* armature = dynamic_cast<eng::Armature*>(node))
            if (eng::ArmatureAnimation* a = armature->getAnimation())
                out["armatures"].push_back({a->getCurrentMovementID(), a->getCurrentFrame(), a->isPlaying()});
        for (eng::Node* child : node->getChildren()) stack.push_back(child);
    }
    out["scene"] = eng::Director::get().getRunningScene()->dumpTree();
    return out.dump();
}

// Pairs in the middle of a run, alternately: background then foreground 1-8 frames later, and the
// HUD's pause button then the pause panel's continue button 1-20 frames later. Each must give the
// run back exactly as it was.
int lifecycle(int pairs, unsigned seed, const std::string& save) {
    constexpr int kContinueTag = 471;
    std::mt19937 rng(seed);
    int done = 0, failures = 0, withTimers = 0, pauses = 0;
    std::int64_t nextPair = 200, resumeAt = -1;
    bool paused = false;
    const std::int64_t frameLimit = 2000 + std::int64_t{pairs} * 300;
    GameScene* restarted = nullptr;
    std::string before;
    auto& director = eng::Director::get();
    auto hook = [&](std::int64_t frame) -> bool {
        if (resumeAt == frame) {
            resumeAt = -1;
            if (paused) {
                eng::Vec2 at;
                if (!findTagged(director.getRunningScene()->dumpTree(), kContinueTag, at)) {
                    std::printf("lifecycle: pair %d at frame %lld: the pause panel has no continue button\n",
                                done, static_cast<long long>(frame));
                    return false;
                }
                tap(at);
                ++pauses;
            } else {
                HostBridge::enterForeground();
            }
            const std::string after = runState();
            if (after != before) {
                if (++failures <= 3)
                    std::printf(
                        "lifecycle: pair %d (%s) at frame %lld changed the run:\n  before %s\n  after  %s\n",
                        done, paused ? "pause" : "background", static_cast<long long>(frame),
                        before.substr(0, 600).c_str(), after.substr(0, 600).c_str());
            }
            ++done;
            nextPair = frame + 3 + static_cast<std::int64_t>(rng() % 30);
            if (done >= pairs) return false;
        }
        if (resumeAt >= 0) return true;
        if (frame > frameLimit) {
            std::printf("lifecycle: only %d pairs in %lld frames\n", done, static_cast<long long>(frame));
            return false;
        }
        // A run that has ended starts again (its failure panel would hold the pairs up).
        if (GameRun* run = currentRun();
            run && run->getHero() && run->getHero()->getState() == HeroState::kDie) {
            auto* game = static_cast<GameScene*>(director.getRunningScene());
            if (game != restarted) {
                restarted = game;
                game->gotoMySelf(0);
            }
            return true;
        }
        // A fresh save opens the first run on the help page: its button starts the run.
        if (GameRun* run = currentRun(); run && !run->isStarted()) {
            if (frame % 30 == 0) tap({270, 92});
            return true;
        }
        // Keep the hero climbing between pairs.
        if (rng() % 25 == 0) tap({270, 480});
        // Skills now and then, so that their timers run across pairs.
        if (rng() % 90 == 0) castSkill(static_cast<int>(rng() % 2));
        if (frame >= nextPair) {
            before = runState();
            if (before.empty()) {  // between runs: wait for the next one
                nextPair = frame + 10;
                return true;
            }
            GameRun* run = currentRun();
            bool timerRunning = false;
            for (int i = 0; i < 6; ++i) timerRunning = timerRunning || run->getPropTime(i) > 0;
            paused = done % 2 == 1;
            if (paused) {
                eng::Vec2 pause;
                if (findTagged(director.getRunningScene()->dumpTree(), LayerData::Tag::kPause, pause))
                    tap(pause);
                if (currentRun()) {  // no panel (a dying hero, a fade): try again later
                    nextPair = frame + 10;
                    return true;
                }
                resumeAt = frame + 1 + static_cast<std::int64_t>(rng() % 20);
            } else {
                HostBridge::enterBackground();
                resumeAt = frame + 1 + static_cast<std::int64_t>(rng() % 8);
            }
            if (timerRunning) ++withTimers;  // counted once the pair has begun
        }
        return true;
    };
    host::Options options = headlessOptions(save, "game", seed);
    auto backend = host::createHeadlessBackend();
    if (!backend) return 1;
    const int code = host::runHost(options, *backend, nullptr, hook);
    std::printf(
        "lifecycle: %d pairs in runs (%d background/foreground, %d pause/continue; %d with a prop timer "
        "running), %d changed the run\n",
        done, done - pauses, pauses, withTimers, failures);
    if (code != 0 || done < pairs) {
        std::printf("lifecycle: the host ended early (code %d)\n", code);
        ++failures;
    }
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::int64_t minutes = -1, reportMinutes = 30;
    int pairs = -1;
    unsigned seed = 1;
    std::string save;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--minutes")
            minutes = std::atoll(value.c_str());
        else if (key == "--report-every")
            reportMinutes = std::atoll(value.c_str());
        else if (key == "--seed")
            seed = static_cast<unsigned>(std::atoll(value.c_str()));
        else if (key == "--lifecycle")
            pairs = std::atoi(value.c_str());
        else if (key == "--save")
            save = value;
        else if (key == "--record")
            g_record = value;
        else {
            std::fprintf(stderr, "soak: unknown option %s\n", key.c_str());
            return 2;
        }
    }
    if (save.empty() || (minutes <= 0 && pairs <= 0)) {
        std::fprintf(
            stderr,
            "usage: soak --minutes M [--report-every MINUTES] [--seed N] [--record FILE] --save PATH\n"
            "       soak --lifecycle PAIRS [--seed N] --save PATH\n");
        return 2;
    }
    host::setAssetRoots(host::Options{}, argv[0]);
    return pairs > 0 ? lifecycle(pairs, seed, save) : soak(minutes, reportMinutes, seed, save);
}
