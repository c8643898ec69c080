#include "platform/common/Host.h"

#include <SDL_image.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/Trace.h"
#include "engine/director/Director.h"
#include "engine/files/FileSystem.h"
#include "engine/render/ImageDecoder.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/store/KeyValueStore.h"
#include "game/app/GameData.h"
#include "game/app/Race.h"
#include "game/app/RankReplays.h"
#include "game/app/ReplaySession.h"
#include "platform/common/FramePacer.h"
#include "platform/common/Runtime.h"
#include "platform/common/Script.h"

namespace host {

namespace fs = std::filesystem;

bool setAssetRoots(const Options& options, const char* argv0) {
    std::vector<fs::path> roots(options.assets.begin(), options.assets.end());
    // The game's own assets: next to the executable, or in the share folder of an installed one
    // (bin/bamboo-climb and share/bamboo-climb/assets, as the package puts them), else the source
    // checkout. An installed game reads only its own copy.
    std::error_code ec;
    fs::path exe = fs::canonical(fs::path(argv0), ec);
    if (ec) exe = fs::canonical("/proc/self/exe", ec);
    std::vector<fs::path> candidates;
    bool installed = false;
    if (!ec) {
        const fs::path share = exe.parent_path().parent_path() / "share" / "bamboo-climb";
        installed = exe.parent_path().filename() == "bin" && fs::is_directory(share, ec);
        if (installed) {
            candidates.push_back(share / "assets");
        } else {
            candidates.push_back(exe.parent_path() / "assets");
            candidates.push_back(exe.parent_path().parent_path().parent_path() / "assets");
        }
    }
    if (!installed) candidates.emplace_back(BC_ASSETS_DIR);
    bool found = false;
    for (const auto& c : candidates) {
        if (fs::is_directory(c, ec)) {
            roots.push_back(c);
            found = true;
            break;
        }
    }
    if (installed && !found)
        std::fprintf(stderr, "bamboo-climb: %s: the game's assets are missing (reinstall the game)\n",
                     candidates.front().c_str());
    eng::FileSystem::get().setRoots(std::move(roots));
    return found || !installed;
}

namespace {

bool writeScreenshot(Backend& backend, const std::string& path) {
    SDL_Surface* shot = backend.capture();
    if (!shot) {
        std::fprintf(stderr, "bamboo-climb: %s: cannot read the frame back\n", path.c_str());
        return false;
    }
    bool ok = IMG_SavePNG(shot, path.c_str()) == 0;
    SDL_FreeSurface(shot);
    if (!ok) std::fprintf(stderr, "bamboo-climb: %s: cannot write the screenshot\n", path.c_str());
    return ok;
}

bool writeSceneDump(std::int64_t frame, const std::string& path) {
    nlohmann::ordered_json out;
    out["frame"] = frame;
    eng::Scene* scene = eng::Director::get().getRunningScene();
    out["scene"] = scene ? scene->dumpTree() : nlohmann::ordered_json();
    std::ofstream file(path);
    file << out.dump(2) << "\n";
    if (!file) {
        std::fprintf(stderr, "bamboo-climb: %s: cannot write the scene dump\n", path.c_str());
        return false;
    }
    return true;
}

// How the window and the headless host answer the game: the window ends the game normally; the
// headless host writes the request into the trace, so tests see each one, and goes on.
class ExecutableHost : public HostBridge::Host {
public:
    explicit ExecutableHost(bool headless) : headless_(headless) {}
    void callGameExit() override {
        if (!headless_) {
            exitAsked_ = true;
            return;
        }
        auto& trace = eng::Trace::get();
        if (trace.enabled()) trace.emit("host", {{"call", "callGameExit"}});
    }
    bool exitAsked() const { return exitAsked_; }

private:
    bool headless_;
    bool exitAsked_ = false;
};

// --frame-times: one JSON line a frame, with its work on the frame thread (the input delivered to
// it, its logic and its drawing: from before its first script event to the end of its updates and
// drawing) and what it did: the trace events it emitted, but the per-frame `run` report, each as
// its name and its plain field values. The launch (the first scene built, before frame 0) is frame -1.
class FrameTimes {
public:
    using Clock = std::chrono::steady_clock;

    bool open(const std::string& path) {
        file_ = std::fopen(path.c_str(), "w");
        if (!file_) {
            std::fprintf(stderr, "bamboo-climb: %s: cannot write the frame times\n", path.c_str());
            return false;
        }
        eng::Trace::get().observe(&events_);
        return true;
    }
    ~FrameTimes() {
        if (!file_) return;
        eng::Trace::get().observe(nullptr);
        std::fclose(file_);
    }
    bool on() const { return file_ != nullptr; }
    void begin() {
        events_.clear();
        start_ = Clock::now();
    }
    void end(std::int64_t frame, std::int64_t drawNanos) {
        if (!file_) return;
        const auto work = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start_).count();
        nlohmann::ordered_json line;
        line["frame"] = frame;
        line["work_ms"] = std::round(static_cast<double>(work) / 1e3) / 1e3;
        line["draw_ms"] = std::round(static_cast<double>(drawNanos) / 1e3) / 1e3;
        auto did = nlohmann::ordered_json::array();
        for (const auto& e : events_) {
            const std::string name = e.value("event", "");
            if (name == "run") continue;
            std::string text = name;
            for (auto it = e.begin(); it != e.end(); ++it) {
                if (it.key() == "frame" || it.key() == "event" || it.value().is_structured()) continue;
                text += ' ';
                text += it.value().is_string() ? it.value().get<std::string>() : it.value().dump();
            }
            did.push_back(std::move(text));
        }
        line["did"] = std::move(did);
        const std::string text =
            line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
        std::fwrite(text.data(), 1, text.size(), file_);
        events_.clear();
    }

private:
    std::FILE* file_ = nullptr;
    std::vector<eng::Trace::Json> events_;
    Clock::time_point start_;
};

void deliver(const ScriptEvent& e) {
    using Phase = eng::EventDispatcher::Phase;
    auto& d = eng::Director::get();
    eng::Vec2 p{e.x, e.y};
    switch (e.kind) {
        case ScriptEvent::Kind::Down:
            d.handleTouch(Phase::Began, 0, p);
            break;
        case ScriptEvent::Kind::Move:
            d.handleTouch(Phase::Moved, 0, p);
            break;
        case ScriptEvent::Kind::Up:
            d.handleTouch(Phase::Ended, 0, p);
            break;
        case ScriptEvent::Kind::Tap:
            d.handleTouch(Phase::Began, 0, p);
            d.handleTouch(Phase::Ended, 0, p);
            break;
        case ScriptEvent::Kind::KeyBack:
            d.handleKey(true, eng::KeyCode::Back);
            d.handleKey(false, eng::KeyCode::Back);
            break;
        case ScriptEvent::Kind::Background:
            HostBridge::enterBackground();
            break;
        case ScriptEvent::Kind::Foreground:
            HostBridge::enterForeground();
            break;
    }
}

// A file the user named, read whole; false (said in one line naming it) when it cannot be read.
bool readWholeFile(const std::string& path, const char* what, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "bamboo-climb: %s: cannot read the %s\n", path.c_str(), what);
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

int runHost(const Options& options, Backend& backend, HostBridge::Host* answer,
            const FrameHook& beforeFrame) {
    std::vector<ScriptEvent> script;
    if (!options.script.empty()) {
        std::string text;
        if (!readWholeFile(options.script, "script", text)) return 2;
        std::string error;
        auto parsed = parseScript(text, options.script, error);
        if (!parsed) {
            std::fprintf(stderr, "bamboo-climb: %s\n", error.c_str());
            return 2;
        }
        script = std::move(*parsed);
    }
    // A replay is read whole and checked before anything starts.
    std::optional<replay::Run> played;
    if (!options.replay.empty()) {
        std::string bytes;
        if (!readWholeFile(options.replay, "replay", bytes)) return 2;
        std::string error;
        auto file = replay::decode(bytes, error);
        const auto wanted = static_cast<std::uint64_t>(options.replayRun);
        if (file && file->runs.size() < wanted) error = "the replay holds no run " + std::to_string(wanted);
        if (!file || file->runs.size() < wanted) {
            std::fprintf(stderr, "bamboo-climb: %s: %s\n", options.replay.c_str(), error.c_str());
            return 2;
        }
        played = file->runs[wanted - 1];
    }
    // Stand-ins for the ranked runs' replays, read whole and handed on as they are: the board
    // checks them when a play sign is tapped.
    if (!options.rankReplays.empty()) {
        std::vector<std::string> standIns(8);
        for (const FrameFile& f : options.rankReplays)
            if (!readWholeFile(f.path, "replay", standIns[static_cast<std::size_t>(f.frame - 1)])) return 2;
        rank_replays::setStandIns(std::move(standIns));
    }
    // A replay standing for the best run's is read whole and checked too; the race buttons race it.
    if (!options.bestReplay.empty()) {
        std::string bytes, error;
        if (!readWholeFile(options.bestReplay, "replay", bytes)) return 2;
        if (!replay::decode(bytes, error)) {
            std::fprintf(stderr, "bamboo-climb: %s: %s\n", options.bestReplay.c_str(), error.c_str());
            return 2;
        }
        race::setStandIn(std::move(bytes));
    }
    // The renderer outlives the runtime, which releases the textures on its device.
    eng::Renderer renderer(backend.renderer());
    // On a GPU renderer (the window) sprites draw only their images' visible spans: less fill to
    // blend, which under a driver drawing on the processor is most of the window's cost. The
    // software renderer (headless) has its own way and is not changed by it.
    renderer.setDrawsVisibleSpans(true);
    // Every service the game runs on, started in order here and ended in reverse at the end.
    Runtime runtime;
    if (!runtime.startTrace(options.trace)) return 1;
    eng::sys::setVirtualClock(options.clock);
    eng::sys::setRandomSeed(options.seed);

    std::multimap<std::int64_t, std::string> shots, dumps;
    for (const auto& s : options.screenshots) shots.emplace(s.frame, s.path);
    for (const auto& s : options.sceneDumps) dumps.emplace(s.frame, s.path);

    auto& director = eng::Director::get();
    runtime.startRenderer(renderer, backend.frameSize());
    eng::Trace::get().setFrame(0);

    FrameTimes times;
    if (!options.frameTimes.empty() && !times.open(options.frameTimes)) return 1;
    times.begin();
    runtime.startImageDecoder();

    ExecutableHost own(options.headless);
    runtime.startHost(answer ? answer : &own);
    auto& session = replay::Session::get();
    if (played)
        session.play(*played, options.replay);
    else if (!options.record.empty())
        session.record(options.record);
    Options started = options;
    if (played) started.start = "game";
    eng::Application* app = runtime.startApplication(started);
    int code = 0;
    if (!app || !app->applicationDidFinishLaunching()) {
        std::fprintf(stderr, "bamboo-climb: the game did not start\n");
        code = 1;
    }
    times.end(-1, 0);

    // A real-time host runs the frames that are due by the clock, drawing the last of them (or,
    // with none due, the last one again); headless runs one frame a pass, back to back.
    std::optional<FramePacer> pacer;
    if (backend.realTime())
        pacer.emplace([&backend] { return backend.now(); }, director.getAnimationInterval(), backend.vsync());
    bool away = director.isAnimationStopped();
    std::size_t next = 0;
    const float dt = static_cast<float>(director.getAnimationInterval());
    std::int64_t frame = 0;
    bool stop = false;
    auto more = [&] { return code == 0 && !stop && (!options.frames || frame < *options.frames); };
    while (more()) {
        // A minimised or hidden window shows nothing: no frame runs and nothing is drawn; the loop
        // sleeps in the event queue until the window's next event, and when the window is shown
        // again the frames start afresh (the time away is not made up).
        if (pacer && backend.hidden()) {
            backend.waitForEvents();
            eng::Trace::get().setFrame(frame);
            if (!backend.pollEvents(*app)) break;
            if (!backend.hidden()) {
                pacer->restart();
                away = director.isAnimationStopped();
            }
            continue;
        }
        const int due = pacer ? pacer->framesDue() : 1;
        // Input goes to the first frame that runs after it arrived.
        eng::Trace::get().setFrame(frame);
        if (!backend.pollEvents(*app) || own.exitAsked()) break;
        if (pacer && backend.hidden()) continue;  // minimised just now: not even this pass runs
        if (due == 0) director.drawScene();
        for (int i = 0; i < due && more() && !own.exitAsked(); ++i, ++frame) {
            eng::Trace::get().setFrame(frame);
            if (times.on()) times.begin();
            while (next < script.size() && script[next].frame == frame) deliver(script[next++]);
            if (beforeFrame && !beforeFrame(frame)) {
                stop = true;
                break;
            }
            const bool last = i == due - 1 || (options.frames && frame + 1 == *options.frames);
            director.setFrameSize(backend.frameSize());
            // Frame times count the drawing too: every frame is drawn then.
            director.setDrawsFrames((last && (!backend.drawsOnlyCapturedFrames() || times.on())) ||
                                    shots.count(frame) > 0);
            session.beginFrame();
            director.mainLoop(dt);
            session.endFrame();
            // Headless without a frame count, a replay ends with its run.
            if (played && !options.frames && !pacer && (session.ended() || !session.problem().empty()))
                stop = true;
            if (times.on()) times.end(frame, director.lastDrawNanos());
            for (auto [it, end] = shots.equal_range(frame); it != end; ++it)
                if (!writeScreenshot(backend, it->second)) code = 1;
            for (auto [it, end] = dumps.equal_range(frame); it != end; ++it)
                if (!writeSceneDump(frame, it->second)) code = 1;
            eng::sys::advanceFrame();
        }
        if (pacer) pacer->presenting();
        backend.present();
        if (!pacer) continue;
        // Back from the background: the time away is not made up.
        const bool stopped = director.isAnimationStopped();
        if (away && !stopped) pacer->restart();
        away = stopped;
        if (FramePacer::Nanos sleep = pacer->sleepTime(); sleep > 0) backend.sleepFor(sleep);
    }

    runtime.end();
    race::setStandIn("");
    // A replay watched inside the game that went out of step said so on screen; only --replay's is
    // the host's failure.
    if (session.writeFailed() || (played && !session.problem().empty())) code = code ? code : 1;
    session.stop();
    rank_replays::setStandIns({});
    return code;
}

int exportReplay(const Options& options) {
    const std::string save = options.save.empty() ? eng::KeyValueStore::defaultPath() : options.save;
    std::error_code ec;
    // Opening a store makes one where there is none: there is nothing to export then.
    if (save.empty() || !fs::exists(save, ec)) {
        std::fprintf(stderr, "bamboo-climb: %s: no save file\n", save.empty() ? "save.db" : save.c_str());
        return 1;
    }
    auto& store = eng::KeyValueStore::get();
    store.open(save);
    GameData::release();
    const int rank = static_cast<int>(options.exportRank);
    const std::string bytes = GameData::getInstance()->getRankReplay(rank - 1);
    GameData::release();
    store.close();
    if (bytes.empty()) {
        std::fprintf(stderr, "bamboo-climb: %s: ranked run %d has no replay\n", save.c_str(), rank);
        return 1;
    }
    // Written whole under a temporary name and renamed over FILE, as --record writes.
    const std::string temp = options.exportFile + ".tmp";
    bool ok = false;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        ok = static_cast<bool>(out);
    }
    if (ok) fs::rename(temp, options.exportFile, ec);
    if (!ok || ec) {
        fs::remove(temp, ec);
        std::fprintf(stderr, "bamboo-climb: %s: cannot write the replay\n", options.exportFile.c_str());
        return 1;
    }
    return 0;
}

int runHeadless(const Options& options, HostBridge::Host* answer) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "bamboo-climb: cannot start SDL: %s\n", SDL_GetError());
        return 1;
    }
    int code = 1;
    if (auto backend = createHeadlessBackend())
        code = runHost(options, *backend, answer);
    else
        std::fprintf(stderr, "bamboo-climb: cannot create the offscreen renderer: %s\n", SDL_GetError());
    SDL_Quit();
    return code;
}

}  // namespace host
