// The desktop's keys and pad as the game hears them: the game plays headless from the menu, and a
// table of steps, each in a place of the game (the menu, the first-run help, the run, the pause and
// back-key panels, the failure panel, the results), sends one key or pad button through SDL's own
// queue (SDL_PushEvent, and a virtual game controller plugged in while the game runs) into the
// desktop's input and checks in the trace what reached the game: a touch on a given button, a jump,
// the back key, the exit request, or nothing. A second table plays a whole loop from the pad alone.
// The mouse's hover and the cursor hiding in a run are checked on the way.
#include "platform/desktop/DesktopInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/base/Trace.h"
#include "engine/director/Director.h"
#include "engine/files/FileSystem.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/WidgetQuery.h"
#include "game/app/GameData.h"
#include "platform/common/Host.h"
#include "tests/support/CourseFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using Json = eng::Trace::Json;

// Where a step acts; it waits (at most kWaitFrames) until the game is there.
enum class Where { Menu, Help, Run, Pause, BackKey, Failure, Results };
// What reaches the game.
enum class Reach {
    Nothing,  // no touch, no key, no request
    Button,   // a touch that presses the button `tag`
    Jump,     // a touch on no button: the hero jumps (or turns back)
    BackKey,  // the back key, pressed and released
    Exit,     // the back key, and the game asks its host to exit
};

struct Input {
    enum Kind { Key, Pad } kind;
    int code;  // SDL_Keycode or SDL_GameControllerButton
    std::uint16_t mods = 0;
};
Input key(SDL_Keycode k, std::uint16_t mods = 0) {
    return {Input::Key, static_cast<int>(k), mods};
}
Input pad(SDL_GameControllerButton b) {
    return {Input::Pad, static_cast<int>(b)};
}

struct Step {
    Where where;
    Input input;
    Reach reach;
    int tag = 0;  // the button, for Reach::Button
    const char* what = "";
};

constexpr int kPlay = 3, kPause = 462, kPauseContinue = 471, kBackContinue = 706, kHelpClose = 606,
              kFailureClose = 599, kPlayAgain = 445;

const Step kSteps[] = {
    {Where::Menu, key(SDLK_SPACE), Reach::Nothing, 0, "Space in the menu"},
    {Where::Menu, key(SDLK_w), Reach::Nothing, 0, "W in the menu"},
    {Where::Menu, key(SDLK_p), Reach::Nothing, 0, "P in the menu"},
    {Where::Menu, key(SDLK_a), Reach::Nothing, 0, "a letter in the menu"},
    {Where::Menu, key(SDLK_F11), Reach::Nothing, 0, "F11: the window's fullscreen"},
    {Where::Menu, key(SDLK_RETURN, KMOD_LALT), Reach::Nothing, 0, "Alt+Return: the window's fullscreen"},
    {Where::Menu, key(SDLK_ESCAPE), Reach::Exit, 0, "Escape in the menu"},
    {Where::Menu, pad(SDL_CONTROLLER_BUTTON_B), Reach::Exit, 0, "pad B in the menu"},
    {Where::Menu, pad(SDL_CONTROLLER_BUTTON_X), Reach::Nothing, 0, "pad X in the menu"},
    {Where::Menu, key(SDLK_RETURN), Reach::Button, kPlay, "Return presses play"},
    {Where::Help, key(SDLK_SPACE), Reach::Nothing, 0, "Space over the first-run help: it covers all"},
    {Where::Help, key(SDLK_KP_ENTER), Reach::Button, kHelpClose, "keypad Enter closes the help"},
    {Where::Run, key(SDLK_SPACE), Reach::Jump, 0, "Space jumps"},
    {Where::Run, key(SDLK_UP), Reach::Jump, 0, "Up jumps"},
    {Where::Run, key(SDLK_w), Reach::Jump, 0, "W jumps"},
    {Where::Run, key(SDLK_RETURN), Reach::Nothing, 0, "Return in the run: no panel, no main button"},
    {Where::Run, key(SDLK_x), Reach::Nothing, 0, "another key in the run"},
    {Where::Run, key(SDLK_p), Reach::Button, kPause, "P pauses"},
    {Where::Pause, key(SDLK_SPACE), Reach::Nothing, 0, "Space over the pause panel"},
    {Where::Pause, key(SDLK_p), Reach::Button, kPauseContinue, "P resumes"},
    {Where::Run, key(SDLK_p), Reach::Button, kPause, "P pauses again"},
    {Where::Pause, key(SDLK_RETURN), Reach::Button, kPauseContinue, "Return continues"},
    {Where::Run, key(SDLK_ESCAPE), Reach::BackKey, 0, "Escape opens the back-key panel"},
    {Where::BackKey, key(SDLK_p), Reach::Nothing, 0, "P over the back-key panel"},
    {Where::BackKey, key(SDLK_SPACE), Reach::Nothing, 0, "Space over the back-key panel"},
    {Where::BackKey, key(SDLK_RETURN), Reach::Button, kBackContinue, "Return continues"},
    // The pad is plugged in here, while the game runs.
    {Where::Run, pad(SDL_CONTROLLER_BUTTON_A), Reach::Jump, 0, "pad A jumps"},
    {Where::Run, pad(SDL_CONTROLLER_BUTTON_START), Reach::Button, kPause, "pad Start pauses"},
    {Where::Pause, pad(SDL_CONTROLLER_BUTTON_A), Reach::Button, kPauseContinue, "pad A continues"},
    {Where::Run, pad(SDL_CONTROLLER_BUTTON_B), Reach::BackKey, 0, "pad B is the back key"},
    {Where::BackKey, pad(SDL_CONTROLLER_BUTTON_Y), Reach::Nothing, 0, "pad Y over the back-key panel"},
    {Where::BackKey, pad(SDL_CONTROLLER_BUTTON_A), Reach::Button, kBackContinue, "pad A continues"},
    {Where::Failure, key(SDLK_SPACE), Reach::Nothing, 0, "Space over the failure panel: it covers all"},
    {Where::Failure, key(SDLK_p), Reach::Nothing, 0, "P over the failure panel: it covers the pause button"},
    {Where::Failure, pad(SDL_CONTROLLER_BUTTON_A), Reach::Button, kFailureClose, "pad A: to the results"},
    {Where::Results, key(SDLK_SPACE), Reach::Nothing, 0, "Space over the results: they cover all"},
    {Where::Results, key(SDLK_RETURN), Reach::Button, kPlayAgain, "Return plays again"},
    {Where::Run, key(SDLK_SPACE), Reach::Jump, 0, "the new run jumps"},
};

// The course: the opening chunk a1 is ten screens with nothing on them but a rock on each wall near
// its top, where the run ends whatever the steps before did; the other chunks are one screen each
// with harmful pickups up the middle.
void writeCourse(const test::TempDir& dir) {
    constexpr int kColumns = 27, kOpeningRows = 480;
    enum Gid : std::uint32_t { kHarmful = 1, kRock };
    auto chunk = [](int rows, const std::vector<coursetest::Cell>& cells) {
        coursetest::ChunkDesign design;
        design.width = kColumns;
        design.height = rows;
        design.tileW = design.tileH = 20;
        design.tiles = {coursetest::tile("0", "0", "harmful"), coursetest::tile("1", "0", "rock")};
        const std::vector<std::uint32_t> empty(static_cast<std::size_t>(kColumns * rows), 0);
        design.layers = {empty, empty, empty};
        for (const coursetest::Cell& c : cells)
            design.layers[2][static_cast<std::size_t>(c.y * kColumns + c.x)] = c.gid;
        return coursetest::chunkXml(design);
    };
    const std::vector<coursetest::Cell> opening = {{1, 10, kRock}, {23, 10, kRock}};
    std::vector<coursetest::Cell> harmful;
    for (int y = 0; y < 48; y += 8) harmful.push_back({13, y, kHarmful});
    for (const char kind : {'a', 'b', 'c'})
        for (int i = 1; i <= 10; ++i)
            dir.write("course/map/" + std::string(1, kind) + std::to_string(i) + ".tmx",
                      kind == 'a' && i == 1 ? chunk(kOpeningRows, opening) : chunk(48, harmful));
}

constexpr int kWaitFrames = 6000;   // the hero meets the opening's rocks well before this
constexpr int kSettleFrames = 40;   // a panel has popped in, a fade has ended
constexpr int kObserveFrames = 20;  // what a step's input makes happen

// Follows the game through its trace: the running scene, the open panels, whether the run has begun.
struct Tracker {
    std::string scene;
    std::set<std::string> panels;
    bool started = false;

    void see(const Json& e) {
        const std::string name = e.value("event", "");
        if (name == "scene") {
            scene = e.value("scene", "");
            if (scene == "GameScene" && e.value("how", "") == "replace") {
                started = false;
                panels.clear();
            }
        } else if (name == "panel") {
            if (e.value("show", false))
                panels.insert(e.value("name", ""));
            else
                panels.erase(e.value("name", ""));
        } else if (name == "run" && e.value("started", false)) {
            started = true;
        }
    }
    bool at(Where w) const {
        auto open = [&](const char* p) { return panels.count(p) > 0; };
        switch (w) {
            case Where::Menu:
                return scene == "MenuScene" &&
                       eng::ui::topmostWithRole(eng::Director::get().getRunningScene(),
                                                eng::ui::Widget::kMainButton) != nullptr;
            case Where::Help:
                return scene == "GameScene" && open("help");
            case Where::Run:
                return scene == "GameScene" && started && panels.empty();
            case Where::Pause:
                return scene == "Scene" && open("pause");
            case Where::BackKey:
                return scene == "Scene" && open("backkey");
            case Where::Failure:
                return scene == "GameScene" && open("failure") && !open("results");
            case Where::Results:
                return scene == "GameScene" && open("results");
        }
        return false;
    }
};

class DesktopInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    }
    void TearDown() override {
        if (joystick_) SDL_JoystickClose(joystick_);
        if (padIndex_ >= 0) SDL_JoystickDetachVirtual(padIndex_);
        SDL_Quit();
    }

    // Hands what is queued to the desktop's input, as the window does at the top of a pass.
    void drain() {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            input_.handle(
                e,
                [](int x, int y) {
                    return eng::Director::get().pixelsToDesign({float(x), float(y)});
                },
                now_);
    }
    void pushKey(const Input& in) {
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.sym = in.code;
            e.key.keysym.mod = in.mods;
            SDL_PushEvent(&e);
        }
    }
    // A pad plugged in now; its first button works in the same pass.
    void plugPad() {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "virtual pad";
        padIndex_ = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(padIndex_, 0) << SDL_GetError();
        joystick_ = SDL_JoystickOpen(padIndex_);
        ASSERT_NE(joystick_, nullptr) << SDL_GetError();
        drain();
        ASSERT_EQ(input_.padCount(), 1u);
    }
    void pressPad(const Input& in) {
        for (Uint8 state : {1, 0}) {
            ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick_, in.code, state), 0) << SDL_GetError();
            SDL_JoystickUpdate();
        }
    }

    void play(const Step* steps, std::size_t count);

    host::DesktopInput input_;
    std::uint64_t now_ = 0;
    SDL_Joystick* joystick_ = nullptr;
    int padIndex_ = -1;
};

std::string describe(const std::vector<Json>& events) {
    std::string out;
    for (const Json& e : events) {
        const std::string name = e.value("event", "");
        if (name != "run") out += "\n  " + e.dump();
    }
    return out;
}

// Plays the game headless from the menu through `steps`, each checked as it goes.
void DesktopInputTest::play(const Step* steps, std::size_t count) {
    test::TempDir dir;
    host::Options options;
    options.headless = true;
    options.save = (dir / "save.db").string();
    options.seed = 7;
    options.clock = 1000;
    options.mute = true;

    std::vector<Json> events;
    eng::Trace::get().observe(&events);
    Tracker tracker;
    std::size_t step = 0, seen = 0;
    int waited = 0, settle = 0, observed = -1;
    std::vector<Json> window;  // the events since the step's input
    bool hoverChecked = false, cursorChecked = false;

    auto hook = [&](std::int64_t) {
        // What the last frame did.
        for (; seen < events.size(); ++seen) {
            tracker.see(events[seen]);
            if (observed >= 0) window.push_back(events[seen]);
        }
        now_ += 16;
        input_.tick(now_);
        if (step == count) return false;
        const Step& s = steps[step];
        SCOPED_TRACE(s.what);
        if (observed >= 0) {
            if (++observed < kObserveFrames) return true;
            int touches = 0, keys = 0, exits = 0, heroes = 0;
            std::vector<int> buttons;
            for (const Json& e : window) {
                const std::string name = e.value("event", "");
                if (name == "touch" && e.value("phase", "") == "began") ++touches;
                if (name == "key") ++keys;
                if (name == "host") ++exits;
                if (name == "hero") ++heroes;
                if (name == "button" && e.value("phase", "") == "ended") buttons.push_back(e.value("tag", 0));
            }
            const std::string got = describe(window);
            switch (s.reach) {
                case Reach::Nothing:
                    EXPECT_EQ(touches + keys + exits, 0) << got;
                    break;
                case Reach::Button:
                    EXPECT_EQ(touches, 1) << got;
                    EXPECT_EQ(buttons, std::vector<int>{s.tag}) << got;
                    break;
                case Reach::Jump:
                    EXPECT_EQ(touches, 1) << got;
                    EXPECT_TRUE(buttons.empty()) << got;
                    EXPECT_GT(heroes, 0) << got;
                    break;
                case Reach::BackKey:
                case Reach::Exit:
                    EXPECT_EQ(keys, 2) << got;
                    EXPECT_EQ(touches, 0) << got;
                    EXPECT_EQ(exits, s.reach == Reach::Exit ? 1 : 0) << got;
                    break;
            }
            observed = -1;
            window.clear();
            ++step;
            settle = 0;
            waited = 0;
            return true;
        }
        if (!tracker.at(s.where) || eng::Director::get().isInTransition()) {
            settle = 0;
            if (++waited > kWaitFrames) {
                std::string open;
                for (const auto& p : tracker.panels) open += " " + p;
                ADD_FAILURE() << "never got there (scene " << tracker.scene << ", panels" << open
                              << ", started " << tracker.started << ")";
                return false;
            }
            return true;
        }
        if (++settle < kSettleFrames) return true;

        // On the way: the mouse lights up the play button, and the cursor hides in a run.
        eng::Scene* scene = eng::Director::get().getRunningScene();
        if (s.where == Where::Menu && !hoverChecked) {
            hoverChecked = true;
            eng::ui::Widget* play = eng::ui::topmostWithRole(scene, eng::ui::Widget::kMainButton);
            const eng::Vec2 c = play->convertToWorldSpace(
                {play->getContentSize().width / 2, play->getContentSize().height / 2});
            SDL_Event e{};
            e.type = SDL_MOUSEMOTION;
            e.motion.x = static_cast<int>(c.x);
            e.motion.y = static_cast<int>(960 - c.y);
            SDL_PushEvent(&e);
            drain();
            EXPECT_EQ(input_.hovered(), play);
            EXPECT_TRUE(play->isHovered());
            EXPECT_NE(dynamic_cast<eng::ui::Button*>(play), nullptr);
            e.motion.x = 2;
            e.motion.y = 2;
            SDL_PushEvent(&e);
            drain();
            EXPECT_FALSE(play->isHovered());
        }
        if (s.where == Where::Run && !cursorChecked) {
            cursorChecked = true;
            SDL_Event e{};
            e.type = SDL_MOUSEMOTION;
            e.motion.x = 2;
            e.motion.y = 2;
            SDL_PushEvent(&e);
            drain();
            EXPECT_FALSE(input_.cursorHidden()) << "hidden right after a move";
            input_.tick(now_ + host::DesktopInput::kCursorHideMs - 1);
            EXPECT_FALSE(input_.cursorHidden()) << "hidden too soon";
            input_.tick(now_ + host::DesktopInput::kCursorHideMs);
            EXPECT_TRUE(input_.cursorHidden());
            e.motion.x = 3;
            SDL_PushEvent(&e);
            drain();
            EXPECT_FALSE(input_.cursorHidden());
        }
        if (s.input.kind == Input::Pad && padIndex_ < 0) plugPad();
        if (s.input.kind == Input::Key)
            pushKey(s.input);
        else
            pressPad(s.input);
        drain();
        observed = 0;
        return true;
    };

    writeCourse(dir);
    // The player record is read once a process: this session's fresh save is the one it holds.
    ASSERT_TRUE(eng::KeyValueStore::get().open(options.save));
    GameData* record = GameData::getInstance();
    record->readMoneyNum();
    record->readPropNum();
    record->readLengthRank();
    record->readTeachbool();
    record->readIsFirst();
    eng::FileSystem::get().setRoots({dir / "course", test::sourceDir() / "assets"});
    auto backend = host::createHeadlessBackend();
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(host::runHost(options, *backend, nullptr, hook), 0);
    eng::Trace::get().observe(nullptr);
    EXPECT_EQ(step, count) << "stopped at: " << (step < count ? steps[step].what : "");

    // Pulled out, the pad is closed.
    if (padIndex_ >= 0) {
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        ASSERT_EQ(SDL_JoystickDetachVirtual(padIndex_), 0);
        padIndex_ = -1;
        drain();
        EXPECT_EQ(input_.padCount(), 0u);
    }
}

TEST_F(DesktopInputTest, EachKeyAndPadButtonReachesTheGameAsTheTableSays) {
    play(kSteps, std::size(kSteps));
}

// A whole loop from a pad alone: play, got it, jumps, a pause and the back-key panel, the results
// and play again.
const Step kPadLoop[] = {
    {Where::Menu, pad(SDL_CONTROLLER_BUTTON_A), Reach::Button, kPlay, "A presses play"},
    {Where::Help, pad(SDL_CONTROLLER_BUTTON_A), Reach::Button, kHelpClose, "A closes the help"},
    {Where::Run, pad(SDL_CONTROLLER_BUTTON_A), Reach::Jump, 0, "A jumps"},
    {Where::Run, pad(SDL_CONTROLLER_BUTTON_A), Reach::Jump, 0, "A jumps again"},
    {Where::Run, pad(SDL_CONTROLLER_BUTTON_START), Reach::Button, kPause, "Start pauses"},
    {Where::Pause, pad(SDL_CONTROLLER_BUTTON_START), Reach::Button, kPauseContinue, "Start resumes"},
    {Where::Run, pad(SDL_CONTROLLER_BUTTON_B), Reach::BackKey, 0, "B opens the back-key panel"},
    {Where::BackKey, pad(SDL_CONTROLLER_BUTTON_A), Reach::Button, kBackContinue, "A continues"},
    {Where::Failure, pad(SDL_CONTROLLER_BUTTON_A), Reach::Button, kFailureClose, "A: to the results"},
    {Where::Results, pad(SDL_CONTROLLER_BUTTON_A), Reach::Button, kPlayAgain, "A plays again"},
    {Where::Run, pad(SDL_CONTROLLER_BUTTON_A), Reach::Jump, 0, "A jumps in the new run"},
};

TEST_F(DesktopInputTest, AWholeLoopPlaysFromAPadAlone) {
    play(kPadLoop, std::size(kPadLoop));
}

TEST(DesktopKeys, TheMapOfKeysAndPadButtons) {
    using A = host::DesktopAction;
    const struct {
        SDL_Keycode key;
        std::uint16_t mods;
        A action;
    } keys[] = {
        {SDLK_SPACE, 0, A::Jump},
        {SDLK_UP, 0, A::Jump},
        {SDLK_w, 0, A::Jump},
        {SDLK_w, KMOD_LSHIFT, A::Jump},
        {SDLK_p, 0, A::Pause},
        {SDLK_RETURN, 0, A::MainButton},
        {SDLK_KP_ENTER, 0, A::MainButton},
        {SDLK_RETURN, KMOD_RALT, A::Fullscreen},
        {SDLK_F11, 0, A::Fullscreen},
        {SDLK_ESCAPE, 0, A::Back},
        {SDLK_AC_BACK, 0, A::Back},
        {SDLK_DOWN, 0, A::None},
        {SDLK_s, 0, A::None},
        {SDLK_F10, 0, A::None},
        {SDLK_TAB, 0, A::None},
        {SDLK_LALT, KMOD_LALT, A::None},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(SDL_GetKeyName(k.key));
        EXPECT_EQ(host::keyAction(k.key, k.mods), k.action);
    }
    EXPECT_EQ(host::padAction(SDL_CONTROLLER_BUTTON_A), A::JumpOrMain);
    EXPECT_EQ(host::padAction(SDL_CONTROLLER_BUTTON_START), A::Pause);
    EXPECT_EQ(host::padAction(SDL_CONTROLLER_BUTTON_B), A::Back);
    for (auto b : {SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_BACK,
                   SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_GUIDE})
        EXPECT_EQ(host::padAction(static_cast<std::uint8_t>(b)), A::None);
}

}  // namespace
