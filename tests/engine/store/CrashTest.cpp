// Kills a writer process at random moments and checks what each kill leaves behind.
//
// The child writes a deterministic series: write number i sets counter "c<i % 4>" to i, except every
// fifth write, which sets "t0".."t7" all to i in one transaction, with the byte entry "r" (a
// replay's size, spanning pages) made from i. After each write returns, the
// child reports i through a pipe. Values only grow, so after a kill each key must hold a value of
// its own series, no older than the last reported write and no newer than the one in flight.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <random>

#include "engine/base/Log.h"
#include "engine/store/KeyValueStore.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int kRounds = 50;
constexpr int kRoundSpan = 1'000'000;  // round r writes numbers r * span + 1 ...

bool isBatch(int i) {
    return i % 5 == 0;
}

std::string bytesOf(int i) {
    std::string bytes(9000, static_cast<char>(i % 251));
    std::memcpy(bytes.data(), &i, sizeof i);
    std::memcpy(bytes.data() + bytes.size() - sizeof i, &i, sizeof i);
    return bytes;
}

[[noreturn]] void writer(const std::string& path, int first, int out) {
    auto& store = eng::KeyValueStore::get();
    store.open(path);
    for (int i = first; i < first + kRoundSpan; ++i) {
        if (isBatch(i)) {
            store.transaction([&] {
                for (int k = 0; k < 8; ++k) store.setInteger("t" + std::to_string(k), i);
                store.setBytes("r", bytesOf(i));
            });
        } else {
            store.setInteger("c" + std::to_string(i % 4), i);
        }
        if (write(out, &i, sizeof i) != sizeof i) _exit(1);
    }
    _exit(0);
}

// A child process running `work` with the write end of a pipe; it dies with the test. The parent
// gets the child's pid and the read end.
struct Child {
    pid_t pid = -1;
    int reports = -1;
};

template <class Work>
Child startChild(Work work) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(fds[0]);
        work(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    if (pid < 0) close(fds[0]);
    return {pid, pid < 0 ? -1 : fds[0]};
}

// A save file in a fresh folder, the store closed, and the engine's problem lines captured.
class StoreCrash : public ::testing::Test {
protected:
    void SetUp() override {
        eng::log::setCapture(&problems);
        store.close();
    }
    void TearDown() override { eng::log::setCapture(nullptr); }

    test::TempDir dir;
    const std::string path = (dir / "save.db").string();
    std::vector<std::string> problems;
    eng::KeyValueStore& store = eng::KeyValueStore::get();
};

TEST_F(StoreCrash, KilledWriterNeverLeavesATornOrLostWrite) {
    std::mt19937 random(20261223);
    std::uniform_int_distribution<int> delayUs(0, 25000), shortDelayUs(0, 2000), writes(1, 20);
    // Per key: the newest write that returned in the child.
    std::map<std::string, int> reported;
    int roundsWithWrites = 0;

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int first = round * kRoundSpan + 1;
        const Child started = startChild([&](int out) { writer(path, first, out); });
        ASSERT_GE(started.pid, 0);
        const pid_t child = started.pid;

        int last = first - 1;
        auto take = [&] {
            int n = 0;
            if (read(started.reports, &n, sizeof n) != sizeof n) return false;
            last = n;
            if (isBatch(n))
                for (int k = 0; k < 8; ++k) reported["t" + std::to_string(k)] = n;
            else
                reported["c" + std::to_string(n % 4)] = n;
            return true;
        };
        // Even rounds kill after a plain delay, which may fall while the store opens; odd rounds
        // wait for a few writes first, so that most kills land mid-series however fast the disk is.
        if (round % 2 == 0) {
            usleep(static_cast<useconds_t>(delayUs(random)));
        } else {
            for (int w = writes(random); w > 0 && take(); --w) {
            }
            usleep(static_cast<useconds_t>(shortDelayUs(random)));
        }
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        while (take()) {
        }
        close(started.reports);
        if (last >= first) ++roundsWithWrites;
        const int inFlight = last + 1;

        ASSERT_TRUE(store.open(path));
        ASSERT_TRUE(store.isPersistent());
        for (int k = 0; k < 4; ++k) {
            std::string key = "c" + std::to_string(k);
            int v = store.getInteger(key, -1);
            if (v == -1) {
                EXPECT_EQ(reported.count(key), 0u) << key;
                continue;
            }
            EXPECT_EQ(v % 4, k) << key << " holds a value never written to it: " << v;
            EXPECT_FALSE(isBatch(v)) << key << " = " << v;
            EXPECT_GE(v, reported[key]) << key << " lost a write that returned";
            EXPECT_LE(v, inFlight) << key;
        }
        int t0 = store.getInteger("t0", -1);
        for (int k = 1; k < 8; ++k) EXPECT_EQ(store.getInteger("t" + std::to_string(k), -1), t0) << "torn";
        EXPECT_TRUE(store.getBytes("r") == (t0 == -1 ? std::string() : bytesOf(t0)))
            << "the byte entry is torn from its batch";
        if (t0 != -1) {
            EXPECT_TRUE(isBatch(t0)) << t0;
            EXPECT_GE(t0, reported["t0"]);
            EXPECT_LE(t0, inFlight);
        } else {
            EXPECT_EQ(reported.count("t0"), 0u);
        }
        store.close();
    }
    EXPECT_TRUE(problems.empty()) << problems.front();
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().string().find(".broken-"), std::string::npos) << entry.path();
    // Most kills must land mid-series, or the test proves little.
    EXPECT_GT(roundsWithWrites, kRounds / 2);
}

// The first save is made while the game may be killed at any moment: what is left is either no
// save at all or a whole one, never a file the next start has to refuse.
TEST_F(StoreCrash, KilledWhileCreatingTheFirstSaveLeavesNothingToRefuse) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> delayUs(0, 4000);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            std::filesystem::remove(entry.path());
        const Child started = startChild([&](int out) {
            store.open(path);
            store.setInteger("rank0", 1);
            char done = 1;
            if (write(out, &done, 1) != 1) _exit(1);
            pause();
        });
        ASSERT_GE(started.pid, 0);
        const pid_t child = started.pid;
        usleep(static_cast<useconds_t>(delayUs(random)));
        kill(child, SIGKILL);
        ASSERT_EQ(waitpid(child, nullptr, 0), child);
        char done = 0;
        const bool written = read(started.reports, &done, 1) == 1;
        close(started.reports);

        ASSERT_TRUE(store.open(path));
        if (written) {
            EXPECT_EQ(store.getInteger("rank0", 0), 1);
        }
        store.close();
        EXPECT_TRUE(problems.empty()) << problems.front();
        problems.clear();
    }
}

}  // namespace
