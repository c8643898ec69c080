// The store on a failing disk: every kind of write the game makes (one value, a purchase, a banked
// run) meets an I/O error, a full disk, a failed sync and a busy lock in turn. The game goes on with
// its progress in memory, says so in one line, leaves the file as it was, and writes through again
// once the disk works.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <cstdio>

#include <filesystem>
#include <map>

#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/store/KeyValueStore.h"
#include "tests/engine/store/FaultyDisk.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

using Fault = test::FaultyDisk::Fault;

// Every value in the file, read by another connection straight from the platform's VFS.
std::map<std::string, int> onDisk(const fs::path& file) {
    std::map<std::string, int> values;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, "unix") == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM entries", -1, &s, nullptr) == SQLITE_OK)
            while (sqlite3_step(s) == SQLITE_ROW)
                values[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))] = sqlite3_column_int(s, 1);
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return values;
}

class FailingDisk : public ::testing::Test {
protected:
    void SetUp() override {
        eng::log::setCapture(&problems);
        eng::Trace::get().capture(&trace);
        store.close();
    }
    void TearDown() override {
        store.close();
        eng::log::setCapture(nullptr);
        eng::Trace::get().capture(nullptr);
    }

    test::TempDir dir;
    const fs::path file = dir / "save.db";
    std::vector<std::string> problems;
    std::vector<eng::Trace::Json> trace;
    eng::KeyValueStore& store = eng::KeyValueStore::get();
    test::FaultyDisk disk;
};

// A byte entry as the file holds it ("" when it holds none).
std::string bytesOnDisk(const fs::path& file, const std::string& key) {
    std::string bytes;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, "unix") == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM entries WHERE key = ?1", -1, &s, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_type(s, 0) == SQLITE_BLOB)
                bytes.assign(static_cast<const char*>(sqlite3_column_blob(s, 0)),
                             static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return bytes;
}

// A banked run's replay: a few pages of bytes.
const std::string kReplay = [] {
    std::string bytes(12000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 256);
    return bytes;
}();

// The game's three kinds of write, as the player record makes them.
void bankRun(eng::KeyValueStore& s, int coins, int distance) {
    s.transaction([&] {
        s.setInteger("z_moneynum", s.getInteger("z_moneynum", 0) + coins);
        for (int i = 0; i < 8; ++i) s.setInteger("rank" + std::to_string(i), i == 0 ? distance : 0);
        s.setBytes("rankreplay0", kReplay);
    });
}
void buyItem(eng::KeyValueStore& s) {
    s.transaction([&] {
        s.setInteger("z_moneynum", s.getInteger("z_moneynum", 0) - 300);
        s.setInteger("propnum0", s.getInteger("propnum0", 3) + 1);
    });
}

TEST_F(FailingDisk, EveryWriteSurvivesEveryFaultAndCatchesUpWhenTheDiskWorks) {
    for (Fault fault : {Fault::WriteError, Fault::DiskFull, Fault::SyncError, Fault::BusyLock}) {
        SCOPED_TRACE(test::name(fault));
        store.close();
        for (const auto& p : fs::directory_iterator(dir.path())) fs::remove_all(p.path());
        problems.clear();
        ASSERT_TRUE(store.open(file.string()));
        store.setInteger("z_moneynum", 1000);
        store.setBool("z_isfirst", true);
        const auto before = onDisk(file);
        ASSERT_EQ(before.at("z_moneynum"), 1000);

        const int injectedBefore = disk.injected();
        disk.set(fault);
        store.setBool("teach2", true);  // one value
        buyItem(store);                 // a purchase
        bankRun(store, 55, 120);        // a banked run
        disk.set(Fault::None);

        EXPECT_GT(disk.injected(), injectedBefore) << "no fault reached the store";
        // The session goes on with the new values.
        EXPECT_TRUE(store.getBool("teach2", false));
        EXPECT_EQ(store.getInteger("z_moneynum", 0), 755);
        EXPECT_EQ(store.getInteger("propnum0", 0), 4);
        EXPECT_EQ(store.getInteger("rank0", 0), 120);
        EXPECT_EQ(store.getBytes("rankreplay0"), kReplay);
        // One line, naming the file; the file still holds exactly what it held.
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find(file.string()), std::string::npos) << problems[0];
        EXPECT_NE(problems[0].find("memory"), std::string::npos) << problems[0];
        EXPECT_EQ(onDisk(file), before);
        EXPECT_EQ(bytesOnDisk(file, "rankreplay0"), "");
        // Traced as kept in memory, not as written.
        ASSERT_FALSE(trace.empty());
        EXPECT_EQ(trace.back()["kept"], "memory");

        // The disk works again: the next write carries everything the file missed.
        store.setInteger("rank7", 0);
        EXPECT_EQ(trace.back().count("kept"), 0u);
        auto after = onDisk(file);
        EXPECT_EQ(after["teach2"], 1);
        EXPECT_EQ(after["z_moneynum"], 755);
        EXPECT_EQ(after["propnum0"], 4);
        EXPECT_EQ(after["rank0"], 120);
        EXPECT_EQ(bytesOnDisk(file, "rankreplay0"), kReplay);
        store.close();
        ASSERT_TRUE(store.open(file.string()));
        EXPECT_EQ(store.getInteger("z_moneynum", 0), 755);
        EXPECT_EQ(store.getBytes("rankreplay0"), kReplay);
        EXPECT_EQ(problems.size(), 1u) << problems.back();
        EXPECT_TRUE(fs::exists(file));
        for (const auto& p : fs::directory_iterator(dir.path()))
            EXPECT_EQ(p.path().string().find(".broken-"), std::string::npos) << p.path();
    }
    std::printf(
        "failing disk: 4 kinds of fault x 3 kinds of write, %d failed disk operations, nothing lost\n",
        disk.injected());
}

// Another program with the save open through the platform's own VFS, holding the write lock.
class OtherProgram {
public:
    OtherProgram(const fs::path& file, const char* begin) {
        ok_ = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, "unix") == SQLITE_OK &&
              sqlite3_exec(db_, begin, nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_exec(db_, "INSERT INTO entries(key, value) VALUES('other', 5)", nullptr, nullptr,
                           nullptr) == SQLITE_OK;
    }
    ~OtherProgram() { sqlite3_close_v2(db_); }
    bool holdsTheLock() const { return ok_; }
    // Commits its own change and lets the lock go.
    bool release() { return sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK; }

private:
    sqlite3* db_ = nullptr;
    bool ok_ = false;
};

// A real second connection holds the write lock while the game writes: each write gives up after a
// few milliseconds of waiting (it runs on the game's frame; the wait is what SQLite slept through the
// disk, not a stopwatch), keeps its values in memory and says so once; once the lock is free, the
// next write carries them through, beside what the other program wrote. A game that goes to the
// background or closes while its values are still in memory writes them then.
TEST_F(FailingDisk, AWriteMeetingAnotherProgramsLockGivesUpAtOnceAndWritesThroughLater) {
    enum class Then { Write, Background, Close };
    for (const char* begin : {"BEGIN IMMEDIATE", "BEGIN EXCLUSIVE"})
        for (const Then then : {Then::Write, Then::Background, Then::Close}) {
            SCOPED_TRACE(std::string(begin) + (then == Then::Close ? ", then the game closes"
                                               : then == Then::Background
                                                   ? ", then the game goes to the background"
                                                   : ", then a write"));
            store.close();
            for (const auto& p : fs::directory_iterator(dir.path())) fs::remove_all(p.path());
            problems.clear();
            ASSERT_TRUE(store.open(file.string()));
            store.setInteger("z_moneynum", 1000);
            const auto before = onDisk(file);

            OtherProgram other(file, begin);
            ASSERT_TRUE(other.holdsTheLock());
            const long long sleptBefore = disk.sleptMicroseconds();
            store.setBool("teach2", true);
            buyItem(store);
            bankRun(store, 55, 120);
            const long long waited = disk.sleptMicroseconds() - sleptBefore;

            // Three writes refused by the lock, none waiting more than a few milliseconds (a wait
            // of seconds would freeze the game for as long).
            EXPECT_GT(waited, 0) << "the writes did not meet the lock";
            EXPECT_LE(waited, 3 * eng::KeyValueStore::kWriteWaitMs * 1000);
            EXPECT_LE(eng::KeyValueStore::kWriteWaitMs, 16) << "longer than a frame";
            EXPECT_EQ(store.getInteger("z_moneynum", 0), 755);
            EXPECT_EQ(store.getInteger("rank0", 0), 120);
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_NE(problems[0].find(file.string()), std::string::npos) << problems[0];
            EXPECT_NE(problems[0].find("kept in memory"), std::string::npos) << problems[0];
            EXPECT_EQ(onDisk(file), before);
            ASSERT_FALSE(trace.empty());
            EXPECT_EQ(trace.back()["kept"], "memory");

            EXPECT_FALSE(store.writeUnsaved()) << "written through a held lock";
            ASSERT_TRUE(other.release());
            switch (then) {
                case Then::Close:
                    store.close();
                    break;
                case Then::Background:
                    EXPECT_TRUE(store.writeUnsaved());
                    EXPECT_TRUE(store.writeUnsaved()) << "nothing left to write";
                    break;
                case Then::Write:
                    store.setInteger("rank7", 0);
                    EXPECT_EQ(trace.back().count("kept"), 0u);
                    break;
            }
            auto after = onDisk(file);
            EXPECT_EQ(after["teach2"], 1);
            EXPECT_EQ(after["z_moneynum"], 755);
            EXPECT_EQ(after["propnum0"], 4);
            EXPECT_EQ(after["rank0"], 120);
            EXPECT_EQ(bytesOnDisk(file, "rankreplay0"), kReplay);
            EXPECT_EQ(after["other"], 5) << "the other program's write was lost";
            EXPECT_EQ(problems.size(), 1u) << problems.back();
        }
}

// A disk that cannot be read when the game starts is not a broken file: the save is left in place
// (not set aside), the session runs in memory, and the next start reads it whole.
TEST_F(FailingDisk, UnreadableDiskAtStartLeavesTheSaveInPlace) {
    ASSERT_TRUE(store.open(file.string()));
    store.setInteger("z_moneynum", 640);
    store.close();
    problems.clear();

    disk.set(Fault::ReadError);
    EXPECT_FALSE(store.open(file.string()));
    disk.set(Fault::None);
    EXPECT_TRUE(store.isOpen());
    EXPECT_FALSE(store.isPersistent());
    store.setInteger("z_moneynum", 1);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("left as it is"), std::string::npos) << problems[0];
    store.close();

    ASSERT_TRUE(store.open(file.string()));
    EXPECT_EQ(store.getInteger("z_moneynum", 0), 640);
    for (const auto& p : fs::directory_iterator(dir.path()))
        EXPECT_EQ(p.path().string().find(".broken-"), std::string::npos) << p.path();
}

}  // namespace
