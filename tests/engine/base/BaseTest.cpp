// Lifetime (Ref, RefPtr, RefVector, the autorelease pool, the creation convention), the
// diagnostics channel, the trace and the clock and random seam.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/AppName.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/JsonText.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/base/RefVector.h"
#include "engine/base/Trace.h"
#include "engine/director/Director.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace eng;

// Counts its own destruction; init() succeeds or fails as asked.
class Probe : public Ref {
public:
    Probe() = default;
    // The counter goes up before the callback runs, so onDestroy sees this object already counted.
    // Both are optional: a probe whose init() never ran has no counter.
    ~Probe() override {
        if (destroyed) ++*destroyed;
        if (onDestroy) onDestroy();
    }
    // The counter is stored before the result is returned, so a probe whose initialisation fails
    // still reports its destruction.
    bool init(int* counter, bool ok) {
        destroyed = counter;
        return ok;
    }
    static Probe* create(int* counter, bool ok = true) { return createWith<Probe>(counter, ok); }

    // Points at an int the test owns. That int must outlive the probe, because the destructor
    // writes through it.
    int* destroyed = nullptr;
    // Runs inside the destructor, which lets a test look at a list or create objects in the middle
    // of a release.
    std::function<void()> onDestroy;
};

// The pool is shared by the whole process, so it is emptied on both sides of each test; leftovers
// would upset the checks on its size.
class Lifetime : public ::testing::Test {
protected:
    void SetUp() override { AutoreleasePool::instance().drain(); }
    void TearDown() override { AutoreleasePool::instance().drain(); }
    // A member rather than a local, so that it still exists when the drain in TearDown destroys
    // probes pointing at it. Tests with local counters must see their probes destroyed before they
    // return.
    int gone = 0;
};

// The single reference after create() is the pool's, so one drain brings the count to zero. Live
// objects are compared with a starting value because other Refs may exist already.
TEST_F(Lifetime, CreateHandsBackAnAutoreleasedObjectThatTheDrainFrees) {
    const long live = Ref::liveCount();
    Probe* p = Probe::create(&gone);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->referenceCount(), 1);
    EXPECT_EQ(AutoreleasePool::instance().size(), 1u);
    EXPECT_EQ(Ref::liveCount(), live + 1);
    AutoreleasePool::instance().drain();
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(Ref::liveCount(), live);
    EXPECT_EQ(AutoreleasePool::instance().size(), 0u);
}

// A null result alone would not show a leak, so the counter, the pool size and the live count are
// checked too. The later drain would expose a pointer left behind in the pool.
TEST_F(Lifetime, AFailedInitialisationDestroysTheHalfBuiltObject) {
    const long live = Ref::liveCount();
    EXPECT_EQ(Probe::create(&gone, false), nullptr);
    EXPECT_EQ(gone, 1) << "destroyed at once, not left to the pool";
    EXPECT_EQ(AutoreleasePool::instance().size(), 0u);
    EXPECT_EQ(Ref::liveCount(), live);
    AutoreleasePool::instance().drain();
    EXPECT_EQ(gone, 1) << "and not released a second time";
}

TEST_F(Lifetime, RefPtrHoldsOneReferenceWhateverIsDoneWithIt) {
    // Two references here: the pool's and the pointer's. The drain takes the first away, and from
    // then on the counts show RefPtr holders alone.
    RefPtr<Probe> a = Probe::create(&gone);
    EXPECT_EQ(a->referenceCount(), 2);
    AutoreleasePool::instance().drain();
    EXPECT_EQ(a->referenceCount(), 1);
    {
        RefPtr<Probe> b = a;  // copy
        EXPECT_EQ(a->referenceCount(), 2);
        RefPtr<Probe> c = std::move(b);  // move: no new reference
        EXPECT_FALSE(b);
        EXPECT_EQ(a->referenceCount(), 2);
        // c already holds this object, so the reference gained and the one given up must cancel
        // out: a and c make 2 before and after.
        c = a;  // self-equal assignment
        EXPECT_EQ(a->referenceCount(), 2);
        RefPtr<Ref> base = c;  // to a base class
        EXPECT_EQ(a->referenceCount(), 3);
    }
    EXPECT_EQ(a->referenceCount(), 1);
    EXPECT_EQ(gone, 0);
    a = nullptr;
    EXPECT_EQ(gone, 1);
    a.reset();  // on null: nothing
    EXPECT_EQ(gone, 1);
}

// Each probe has its own counter, so the test can tell which element was released and when.
TEST_F(Lifetime, RefVectorHoldsEachElementUntilItLeavesTheList) {
    int goneA = 0, goneB = 0, goneC = 0;
    Probe* a = Probe::create(&goneA);
    Probe* b = Probe::create(&goneB);
    Probe* c = Probe::create(&goneC);
    {
        RefVector<Probe> list;
        list.pushBack(a);
        list.pushBack(c);
        // The list is a, c at this point; inserting at index 1 makes it a, b, c.
        list.insert(1, b);
        AutoreleasePool::instance().drain();
        EXPECT_EQ(goneA + goneB + goneC, 0) << "the list keeps them past the frame";
        ASSERT_EQ(list.size(), 3u);
        EXPECT_EQ(list[1], b);
        {
            // With the pool drained, the count of 2 is the list and its copy. Erasing a from the
            // list leaves the copy's reference, which then travels to moved and ends with this
            // block.
            RefVector<Probe> copy = list;  // a second holder
            EXPECT_EQ(a->referenceCount(), 2);
            EXPECT_TRUE(list.eraseObject(a));
            EXPECT_FALSE(list.eraseObject(a));
            EXPECT_EQ(goneA, 0) << "the copy still holds it";
            RefVector<Probe> moved = std::move(copy);
            EXPECT_TRUE(copy.empty());
            EXPECT_EQ(moved.size(), 3u);
        }
        EXPECT_EQ(goneA, 1);
        // The list is b, c by now and is the last holder of c, so erasing it destroys it at once.
        list.eraseIf([&](Probe* p) { return p == c; });
        EXPECT_EQ(goneC, 1);
        EXPECT_EQ(list.size(), 1u);
        EXPECT_TRUE(list.contains(b));
    }
    EXPECT_EQ(goneB, 1) << "the list going away releases what it holds";
}

// After the drain the list is the sole holder, so clear() runs the destructor and its callback. A
// list still showing its elements then would expose an object being destroyed. The final count
// proves that the callback ran.
TEST_F(Lifetime, ClearEmptiesTheListBeforeReleasing) {
    RefVector<Probe> list;
    int count = 0;
    Probe* p = Probe::create(&count);
    p->onDestroy = [&] { EXPECT_TRUE(list.empty()); };
    list.pushBack(p);
    AutoreleasePool::instance().drain();
    list.clear();
    EXPECT_EQ(count, 1);
}

// The first probe's destructor puts a new one into the pool during the drain. It must survive
// until the next drain, so a chain of such objects costs one drain per link instead of keeping a
// single drain going.
TEST_F(Lifetime, ObjectsAutoreleasedWhileDrainingWaitForTheNextDrain) {
    int first = 0, second = 0;
    Probe* p = Probe::create(&first);
    p->onDestroy = [&] { Probe::create(&second); };
    AutoreleasePool::instance().drain();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(AutoreleasePool::instance().size(), 1u);
    AutoreleasePool::instance().drain();
    EXPECT_EQ(second, 1);
}

// The director drains the pool once a frame.
class FramePool : public test::EngineTest {};

// Both probes share one counter. The frame frees the unheld one, while the other drops from 2
// references to the 1 that kept holds, so the count is 1 and not 2.
TEST_F(FramePool, EachFrameDrainsThePool) {
    int gone = 0;
    Probe::create(&gone);
    RefPtr<Probe> kept = Probe::create(&gone);
    frames(1);
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(kept->referenceCount(), 1);
    EXPECT_EQ(AutoreleasePool::instance().size(), 0u);
}

// ---- diagnostics

TEST(Log, OneLinePerProblemOnStderrPrintedOnce) {
    // The prefix is the application's, as its host names it.
    eng::setAppName("bamboo-climb");
    log::setCapture(nullptr);
    // Forgets the lines already printed in this process; an earlier test reporting the same
    // problem would otherwise suppress it here.
    log::resetSeen();
    ::testing::internal::CaptureStderr();
    // Five calls give three lines. The file is part of what makes a problem new, so the same text
    // for a2.tmx is printed as well.
    log::problem("map/a1.tmx", "not found");
    log::problem("map/a1.tmx", "not found");
    log::problem("map/a2.tmx", "not found");
    log::problem("no renderer");
    log::problem("no renderer");
    std::string once = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(once,
              "bamboo-climb: map/a1.tmx: not found\n"
              "bamboo-climb: map/a2.tmx: not found\n"
              "bamboo-climb: no renderer\n");

    log::resetSeen();
    ::testing::internal::CaptureStderr();
    log::problem("map/a1.tmx", "not found");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "bamboo-climb: map/a1.tmx: not found\n");

    // Another host, another name; none, no prefix.
    for (const auto& [name, line] : {std::pair{"other-game", "other-game: map/a1.tmx: not found\n"},
                                     std::pair{"", "map/a1.tmx: not found\n"}}) {
        eng::setAppName(name);
        // Needed on each pass, since the same problem was printed just before and would be dropped
        // as a repeat.
        log::resetSeen();
        ::testing::internal::CaptureStderr();
        log::problem("map/a1.tmx", "not found");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), line);
    }
    eng::setAppName("bamboo-climb");

    std::vector<std::string> lines;
    log::setCapture(&lines);
    ::testing::internal::CaptureStderr();
    // This problem was already printed in the loop above, yet both calls are captured: dropping
    // repeats applies to stderr alone, and so does the name prefix.
    log::problem("map/a1.tmx", "not found");
    log::problem("map/a1.tmx", "not found");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "captured lines stay off stderr";
    EXPECT_EQ(lines, (std::vector<std::string>{"map/a1.tmx: not found", "map/a1.tmx: not found"}));
    log::setCapture(nullptr);
    log::resetSeen();
}

// ---- trace

class TraceTest : public ::testing::Test {
protected:
    // The trace and the log outlive the test, while the vectors they were given are locals of the
    // test bodies. Detaching them here keeps later output from writing into dead vectors.
    void TearDown() override {
        Trace::get().close();
        Trace::get().capture(nullptr);
        Trace::get().setFrame(0);
        log::setCapture(nullptr);
    }
    // Parses each line by itself, so an object spread over two lines or an empty line fails the
    // test.
    static std::vector<nlohmann::json> readLines(const std::filesystem::path& path) {
        std::vector<nlohmann::json> out;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
            EXPECT_FALSE(line.empty());
            out.push_back(nlohmann::json::parse(line));  // throws (fails) on a broken line
        }
        return out;
    }
    test::TempDir dir;
};

TEST_F(TraceTest, WritesOneJsonObjectALineWithFrameAndEventFirst) {
    EXPECT_FALSE(Trace::get().enabled());
    Trace::get().emit("lost", {{"x", 1}});  // nobody listens: nothing happens
    ASSERT_TRUE(Trace::get().open((dir / "t.jsonl").string()));
    EXPECT_TRUE(Trace::get().enabled());
    // An event carries the frame set at the moment it is emitted: 7 for the first, 8 for the three
    // after the next call.
    Trace::get().setFrame(7);
    Trace::get().emit("scene", {{"scene", "MenuScene"}});
    Trace::get().setFrame(8);
    Trace::get().emit("touch", {{"phase", "began"}, {"x", 1.5}, {"y", 2}});
    Trace::get().emit("bare");
    // The line break must be escaped in the file, or this event would take up two lines and break
    // the count of four.
    Trace::get().emit("quote", {{"text", "a \"b\"\nc"}});
    Trace::get().close();
    Trace::get().emit("after close");

    auto lines = readLines(dir / "t.jsonl");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], (nlohmann::json{{"frame", 7}, {"event", "scene"}, {"scene", "MenuScene"}}));
    EXPECT_EQ(lines[1],
              (nlohmann::json{{"frame", 8}, {"event", "touch"}, {"phase", "began"}, {"x", 1.5}, {"y", 2}}));
    EXPECT_EQ(lines[2], (nlohmann::json{{"frame", 8}, {"event", "bare"}}));
    EXPECT_EQ(lines[3]["text"], "a \"b\"\nc");
    for (const auto& l : lines) {
        EXPECT_TRUE(l["frame"].is_number_integer());
        EXPECT_TRUE(l["event"].is_string());
    }
    // The key order of the file: frame, event, then the fields.
    std::ifstream in(dir / "t.jsonl");
    std::string first;
    // Read as raw text because nlohmann::json sorts its keys, so the comparisons above cannot see
    // the order.
    std::getline(in, first);
    EXPECT_EQ(first, R"({"frame":7,"event":"scene","scene":"MenuScene"})");
}

// Capturing is enough for events to be recorded; no file is open here. The caller's "frame" and
// "event" lose to the real ones, and its other field stays.
TEST_F(TraceTest, FieldsCannotOverwriteFrameOrEvent) {
    std::vector<Trace::Json> events;
    Trace::get().capture(&events);
    Trace::get().setFrame(3);
    Trace::get().emit("store", {{"frame", "x"}, {"event", 5}, {"key", "rank0"}});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["frame"], 3);
    EXPECT_EQ(events[0]["event"], "store");
    EXPECT_EQ(events[0]["key"], "rank0");
}

TEST_F(TraceTest, AnUnwritableFileIsOneProblemLine) {
    std::vector<std::string> problems;
    log::setCapture(&problems);
    const std::string path = (dir / "missing-folder" / "t.jsonl").string();
    EXPECT_FALSE(Trace::get().open(path));
    EXPECT_FALSE(Trace::get().enabled());
    ASSERT_EQ(problems.size(), 1u);
    // rfind with position 0 can match at the start alone, so this checks that the line begins with
    // the path.
    EXPECT_EQ(problems[0].rfind(path + ": ", 0), 0u) << problems[0];
}

// ---- clock and random seam

class ClockTest : public ::testing::Test {
protected:
    void TearDown() override {
        sys::setVirtualClock(std::nullopt);
        sys::setRandomSeed(std::nullopt);
    }
};

TEST_F(ClockTest, VirtualClockIsStartPlusFramesOverSixtyInWholeSeconds) {
    sys::setVirtualClock(1'700'000'000);
    const struct {
        int frames;
        std::time_t want;
    } cases[] = {{0, 1'700'000'000},   {59, 1'700'000'000},  {60, 1'700'000'001},
                 {119, 1'700'000'001}, {120, 1'700'000'002}, {3600, 1'700'000'060}};
    // Carries on from case to case, as the clock's frame count does; the cases must therefore stay
    // in ascending order.
    int ran = 0;
    for (const auto& c : cases) {
        for (; ran < c.frames; ++ran) sys::advanceFrame();
        EXPECT_EQ(sys::time(), c.want) << c.frames << " frames";
    }
    sys::setVirtualClock(5);  // a new start counts its frames afresh
    EXPECT_EQ(sys::time(), 5);
    sys::setVirtualClock(std::nullopt);
    // The real clock may tick between calls, so the result is held between two readings instead of
    // compared with one.
    const std::time_t before = std::time(nullptr);
    const std::time_t now = sys::time();
    EXPECT_GE(now, before);
    EXPECT_LE(now, std::time(nullptr));
}

// The game's seed: the wall clock's seconds for a player; with an injected seed, a value of that seed
// and the seconds of play alone, the same whatever the wall clock, repeating within a second (as the
// clock's does), new each second, and unrelated between seeds (the low 32 bits, all srand48 keeps,
// differ too).
TEST_F(ClockTest, AnInjectedSeedAndTheSecondsOfPlayMakeTheRandomSeed) {
    sys::setVirtualClock(std::nullopt);
    const std::time_t before = std::time(nullptr);
    EXPECT_GE(sys::randomSeed(), before);
    EXPECT_LE(sys::randomSeed(), std::time(nullptr));

    // seconds of play -> seed, for two seeds
    auto seeds = [](std::int64_t seed, int seconds) {
        // Without this restart the second run would begin at second 20 and could not be compared
        // with the first.
        sys::setVirtualClock(std::nullopt);  // frames from 0
        sys::setRandomSeed(seed);
        std::vector<long> out;
        for (int s = 0; s < seconds; ++s)
            for (int f = 0; f < 60; ++f) {
                // The value of a second's first frame is recorded, and the other 59 frames must
                // repeat it.
                const long value = sys::randomSeed();
                if (f == 0)
                    out.push_back(value);
                else
                    EXPECT_EQ(value, out.back()) << "seed " << seed << ", second " << s << ", frame " << f;
                sys::advanceFrame();
            }
        return out;
    };
    const std::vector<long> one = seeds(1, 20), again = seeds(1, 20), two = seeds(2, 20);
    EXPECT_EQ(one, again);
    std::set<std::uint32_t> low;
    for (const std::vector<long>* list : {&one, &two})
        for (long value : *list) {
            EXPECT_GE(value, 0);
            low.insert(static_cast<std::uint32_t>(value));
        }
    // Two seeds over 20 seconds each give 40 values; a set of 40 means that no low half occurs
    // twice.
    EXPECT_EQ(low.size(), 40u) << "seeds repeat across seconds or seeds";

    // On a virtual clock the seconds are the clock's; the seed still decides.
    sys::setVirtualClock(1'700'000'000);
    sys::setRandomSeed(1);
    const long atStart = sys::randomSeed();
    sys::setRandomSeed(2);
    EXPECT_NE(sys::randomSeed(), atStart);
    sys::setRandomSeed(std::nullopt);
    EXPECT_EQ(sys::randomSeed(), 1'700'000'000);
}

// The POSIX 48-bit generator written out: X' = (a X + c) mod 2^48, srand48 puts the seed's low 32
// bits above 0x330E, lrand48 gives the top 31 bits.
struct Posix48 {
    std::uint64_t x;
    // The mask drops everything above 32 bits, so 0x1234567890 counts as 0x34567890. Seed 1 gives
    // the state 0x1330e.
    explicit Posix48(long seed) : x(((std::uint64_t(seed) & 0xffffffffu) << 16) | 0x330e) {}
    long next() {
        // The product can pass 64 bits, but unsigned wrapping keeps the low 48 bits right, and
        // those are all the mask keeps. Shifting 48 bits by 17 then leaves 31, so a draw is never
        // negative.
        x = (0x5deece66dULL * x + 0xb) & ((1ULL << 48) - 1);
        return static_cast<long>(x >> 17);
    }
};

TEST_F(ClockTest, RandomIsThePosixGeneratorAndSharesItsState) {
    for (long seed : {0L, 1L, 1'700'000'000L, -1L, 0x1234567890L}) {
        Posix48 want(seed);
        sys::srand48(seed);
        for (int i = 0; i < 50; ++i) {
            long got = sys::lrand48();
            ASSERT_EQ(got, want.next()) << "seed " << seed << " draw " << i;
            ASSERT_GE(got, 0);
            ASSERT_LT(got, 1L << 31);
        }
    }
    // The seam is the process-wide generator, not a copy of it.
    Posix48 want(42);
    ::srand48(42);
    // One sequence is drawn through both names: the second call continues where the first stopped,
    // which two separate states would not do. The seeding below is checked in the other direction.
    EXPECT_EQ(sys::lrand48(), want.next());
    EXPECT_EQ(::lrand48(), want.next());
    sys::srand48(7);
    EXPECT_EQ(::lrand48(), Posix48(7).next());
}

}  // namespace

// The one nesting guard every JSON reader parses through.
TEST(JsonText, NestingIsCountedOutsideStringsOnlyAndDeepInputIsRefusedBeforeParsing) {
    struct Case {
        std::string text;
        int depth;
    };
    const Case cases[] = {
        {"1", 0},
        {"[[{}]]", 3},
        {R"(["[[[[", "{{"])", 1},
        {R"(["\"[[[", "\\", [2]])", 2},  // an escaped quote does not end the string
        {std::string(5000, '['), 5000},
        {"]]]", 0},
    };
    // The text need not be valid JSON: unclosed brackets count as they open, and stray closing
    // ones leave the depth at 0.
    for (const auto& c : cases) EXPECT_EQ(eng::json::nestingDepth(c.text), c.depth) << c.text;

    std::string why;
    // The limit itself is allowed: two levels pass with a limit of 2, three are refused.
    EXPECT_TRUE(eng::json::parse("[[1]]", 2, &why));
    EXPECT_FALSE(eng::json::parse("[[[1]]]", 2, &why));
    EXPECT_EQ(why, "nested deeper than 2 levels");
    // Deep enough to exhaust the stack if it reached the parser.
    EXPECT_FALSE(eng::json::parse(std::string(200000, '[') + std::string(200000, ']'), 64, &why));
    // One level deep, so it passes the guard and fails in the parser, which gives the other
    // reason.
    EXPECT_FALSE(eng::json::parse("{\"a\":", 64, &why));
    EXPECT_EQ(why, "not valid JSON");
}
