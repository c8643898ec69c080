/*
 * Drives the key-value store through real files in a temporary folder: a test sets values, closes
 * and reopens the store, then reads the file with plain SQLite to see what landed. The store is
 * one object shared by the whole process, so each test must leave it closed, with the log and
 * trace captures detached. The damage tests share one path: a small function builds the file, the
 * store opens it, and the test checks the surviving values, the files set aside and the logged
 * lines. Reading values back only after a reopen is what shows that they came from the file.
 */
#include "engine/store/KeyValueStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>

#include <algorithm>
#include <climits>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <stdexcept>

#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file byte for byte. A file that cannot be opened gives an empty string, the same
// as an empty file.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs SQL on a database file outside the store, as a player with the sqlite3 shell would.
void sql(const fs::path& file, const std::string& statements) {
    sqlite3* db = nullptr;
    // sqlite3_open creates a missing file, which the damage cases rely on to build their
    // databases. A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    // sqlite3_exec runs every statement in the string and stops at the first error. The message
    // belongs to SQLite and goes back through sqlite3_free, which accepts null.
    EXPECT_EQ(sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

// Gives the first column of the first row as text, so integers compare as strings such as "1". A
// failed open, a bad query, no row and a NULL all give "", so a non-empty expected value also
// proves that the query ran.
std::string sqlValue(const fs::path& file, const std::string& query) {
    sqlite3* db = nullptr;
    std::string out;
    // Read-only, so a check can neither create the file nor change it.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, query.c_str(), -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            if (const unsigned char* t = sqlite3_column_text(s, 0)) out = reinterpret_cast<const char*>(t);
        // The column text dies with the statement, which is why it was copied into the result
        // first.
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return out;
}

// Counts each set-aside database once: its -wal and -shm companions carry the same marker in their
// names and are skipped. Folder order is unspecified, so callers expecting several files must not
// rely on positions.
std::vector<fs::path> asideFiles(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".broken-") != std::string::npos &&
            e.path().filename().string().find("-wal") == std::string::npos &&
            e.path().filename().string().find("-shm") == std::string::npos)
            found.push_back(e.path());
    return found;
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::log::setCapture(&problems);
        eng::Trace::get().capture(&trace);
    }
    // The captures point at vectors inside this fixture, so they must be detached before it is
    // destroyed. The store closes first, while anything it logs still has somewhere to go.
    void TearDown() override {
        store().close();
        eng::log::setCapture(nullptr);
        eng::Trace::get().capture(nullptr);
    }
    static eng::KeyValueStore& store() { return eng::KeyValueStore::get(); }
    // A failed open ends only this helper, not the test that called it.
    void reopen() {
        store().close();
        ASSERT_TRUE(store().open(file.string()));
    }

    // Members are built in order of declaration, and the save's path is made from the folder, so
    // the folder has to come first.
    test::TempDir dir;
    fs::path file = dir / "save.db";
    std::vector<std::string> problems;
    std::vector<eng::Trace::Json> trace;
};

TEST_F(StoreTest, FreshStoreKeepsValuesAcrossReopenInTheDocumentedSchema) {
    ASSERT_TRUE(store().open(file.string()));
    EXPECT_TRUE(store().isPersistent());
    // Nothing is stored yet, so each read must return the default it was given; using 0 and 3,
    // false and true shows that the answer is not a fixed value.
    EXPECT_EQ(store().getInteger("z_moneynum", 0), 0);
    EXPECT_EQ(store().getInteger("propnum0", 3), 3);
    EXPECT_FALSE(store().getBool("z_isfirst", false));
    EXPECT_TRUE(store().getBool("teach0", true));

    // A key full of quotes and SQL. It survives only if keys reach SQLite as bound data and not as
    // part of the statement text.
    const std::string odd = "it's \"odd\"'); DROP TABLE entries; --";
    store().setInteger("z_moneynum", 1250);
    store().setInteger("min", INT_MIN);
    store().setInteger("max", INT_MAX);
    store().setBool("z_isfirst", true);
    store().setBool("teach3", false);
    store().setInteger(odd, 7);
    store().setInteger("z_moneynum", 950);  // overwrite
    reopen();

    EXPECT_EQ(store().getInteger("z_moneynum", 0), 950);
    EXPECT_EQ(store().getInteger("min", 0), INT_MIN);
    EXPECT_EQ(store().getInteger("max", 0), INT_MAX);
    EXPECT_TRUE(store().getBool("z_isfirst", false));
    EXPECT_FALSE(store().getBool("teach3", true));
    EXPECT_EQ(store().getInteger(odd, 0), 7);
    EXPECT_TRUE(store().getBool(odd, false));  // any non-zero integer reads as true
    EXPECT_TRUE(problems.empty());

    // Seven sets give seven events, the overwrite included, while the table ends with six rows
    // because z_moneynum was set twice.
    ASSERT_EQ(trace.size(), 7u);
    EXPECT_EQ(trace[0]["event"], "store");
    EXPECT_EQ(trace[0]["key"], "z_moneynum");
    EXPECT_EQ(trace[0]["value"], 1250);
    EXPECT_EQ(trace[3]["value"], 1);  // booleans as 0 and 1

    store().close();
    EXPECT_EQ(sqlValue(file, "PRAGMA user_version"), "1");
    // SQLite keeps the CREATE statement as it was written, so this compares the exact text: even a
    // change of spacing fails.
    EXPECT_EQ(sqlValue(file, "SELECT sql FROM sqlite_master WHERE name = 'entries'"),
              "CREATE TABLE entries(key TEXT PRIMARY KEY, value INTEGER NOT NULL)");
    EXPECT_EQ(sqlValue(file, "SELECT value FROM entries WHERE key = 'z_isfirst'"), "1");
    EXPECT_EQ(sqlValue(file, "SELECT count(*) FROM entries"), "6");
}

TEST_F(StoreTest, TransactionLandsWholeOrNotAtAll) {
    ASSERT_TRUE(store().open(file.string()));
    // The store outlives each test and its counter may already have moved, so later checks compare
    // against this starting value.
    const std::uint64_t writes = store().writeCount();
    store().transaction([] {
        for (int i = 0; i < 8; ++i) store().setInteger("rank" + std::to_string(i), 100 - i);
        // Nested calls join the outer batch; reads see the sets made so far.
        store().transaction([] { store().setInteger("z_moneynum", 5); });
        EXPECT_EQ(store().getInteger("rank7", 0), 93);
        EXPECT_EQ(store().getInteger("z_moneynum", 0), 5);
    });
    // The exception must come out of transaction() unchanged, and both sets made before it must
    // vanish.
    EXPECT_THROW(store().transaction([] {
        store().setInteger("rank0", -1);
        store().setInteger("lost", 1);
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    // Read before the reopen: the running session must also be back at 100, not just the file.
    EXPECT_EQ(store().getInteger("rank0", 0), 100);
    EXPECT_EQ(store().writeCount(), writes + 1);  // one write for the batch, none for the lost one
    reopen();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(store().getInteger("rank" + std::to_string(i), 0), 100 - i);
    EXPECT_EQ(store().getInteger("z_moneynum", 0), 5);
    // Getting back the unusual default -9 shows that the key is absent, not stored as 0.
    EXPECT_EQ(store().getInteger("lost", -9), -9);
    // Traced when they land: the thrown-away batch never shows.
    ASSERT_EQ(trace.size(), 9u);
    // Events keep the order of the sets: rank0 to rank7 fill positions 0 to 7, and the nested set,
    // made last, is at 8.
    EXPECT_EQ(trace[0]["key"], "rank0");
    EXPECT_EQ(trace[8]["key"], "z_moneynum");
}

// Byte entries (the ranked runs' replays) go into the same table as the integers, in the same
// batches, and leave the file exactly as readable to a game from before them.
TEST_F(StoreTest, ByteEntriesLandWithTheIntegersAndKeepTheSchemaOlderGamesRead) {
    ASSERT_TRUE(store().open(file.string()));
    std::string binary(70000, '\0');  // bigger than a page, with every byte value
    // 131 is odd, so it shares no factor with 256 and each run of 256 bytes holds every value
    // once, zero included: 0, 131, 6 (262 - 256), 137 and so on.
    for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 131 % 256);
    const std::uint64_t writes = store().writeCount();
    store().transaction([&] {
        store().setInteger("rank0", 300);
        store().setBytes("rankreplay0", binary);
        store().setBytes("empty", "");
        // Reads inside see the set made so far, as for integers.
        EXPECT_EQ(store().getBytes("rankreplay0"), binary);
    });
    EXPECT_EQ(store().writeCount(), writes + 1);  // one commit, which a host copying the file sees
    EXPECT_THROW(store().transaction([&] {
        store().setInteger("rank0", 1);
        store().setBytes("rankreplay0", "lost");
        store().setBytes("rankreplay1", "lost too");
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    EXPECT_EQ(store().getBytes("rankreplay0"), binary);
    store().setBytes("lone", "abc");
    // The thrown-away batch adds nothing to the count: one write for the first batch and one for
    // this lone set.
    EXPECT_EQ(store().writeCount(), writes + 2);
    // One key holds one value: a later set of the other kind replaces it.
    store().setInteger("swap", 5);
    // The two keys cover both directions: integer then bytes here, bytes then integer below.
    store().setBytes("swap", "now bytes");
    store().setBytes("back", "x");
    store().setInteger("back", 9);
    reopen();

    EXPECT_EQ(store().getInteger("rank0", 0), 300);
    EXPECT_EQ(store().getBytes("rankreplay0"), binary);
    // A missing key and an empty entry both read as "", so only the length query on the file
    // further down can tell that "empty" was really stored.
    EXPECT_EQ(store().getBytes("rankreplay1"), "");
    EXPECT_EQ(store().getBytes("empty"), "");
    EXPECT_EQ(store().getBytes("lone"), "abc");
    EXPECT_EQ(store().getBytes("swap"), "now bytes");
    EXPECT_EQ(store().getInteger("swap", -1), -1);  // bytes are no integer
    EXPECT_EQ(store().getBytes("back"), "");        // nor an integer bytes
    EXPECT_EQ(store().getInteger("back", -1), 9);
    EXPECT_TRUE(problems.empty()) << problems.front();
    // Bytes are traced by their size.
    const auto replayEvent = std::find_if(
        trace.begin(), trace.end(), [](const eng::Trace::Json& e) { return e["key"] == "rankreplay0"; });
    ASSERT_NE(replayEvent, trace.end());
    EXPECT_EQ((*replayEvent)["bytes"], binary.size());
    // The event carries the size in place of the content, so 70000 bytes never end up in the
    // trace.
    EXPECT_EQ(replayEvent->count("value"), 0u);
    store().close();

    // What a game from before byte entries demands of the file, or sets it aside: version 1, the
    // entries table with its two columns and its key index, and nothing else.
    EXPECT_EQ(sqlValue(file, "PRAGMA user_version"), "1");
    // SQLite makes sqlite_autoindex_entries_1 by itself for the text primary key; it is the sole
    // index allowed here.
    EXPECT_EQ(sqlValue(file, "SELECT group_concat(type || ' ' || name, ', ') FROM sqlite_master"),
              "table entries, index sqlite_autoindex_entries_1");
    // Each column reads as name, type, not-null flag, key position: "key TEXT 0 1" is a nullable
    // column that is the primary key, "value INTEGER 1 0" a required one outside the key.
    EXPECT_EQ(sqlValue(file,
                       "SELECT group_concat(name || ' ' || type || ' ' || \"notnull\" || ' ' || pk, ', ') "
                       "FROM pragma_table_info('entries')"),
              "key TEXT 0 1, value INTEGER 1 0");
    // SQLite's INTEGER affinity leaves blobs as they are, which lets bytes live in this column
    // without a schema change.
    EXPECT_EQ(sqlValue(file, "SELECT typeof(value) FROM entries WHERE key = 'rankreplay0'"), "blob");
    EXPECT_EQ(sqlValue(file, "SELECT length(value) FROM entries WHERE key = 'empty'"), "0");
    EXPECT_EQ(sqlValue(file, "SELECT count(*) FROM entries WHERE value IS NULL"), "0");
}

// One way to spoil a save. The reason is a piece of text the logged line must contain; "" is found
// in any line, so those cases leave the wording open.
struct BrokenCase {
    const char* name;
    std::function<void(const test::TempDir&, const fs::path&)> make;
    const char* reason;
};

TEST_F(StoreTest, UnusableFileIsRenamedAsideAndAFreshStoreStarts) {
    // Builds a valid save of 3000 rows. The page size must be set before the first table is
    // created, and fixing it at 4096 is what puts the later cuts exactly on page boundaries. One
    // transaction around the inserts avoids 3000 separate commits.
    auto manyPages = [](const fs::path& f) {
        std::string many;
        for (int i = 0; i < 3000; ++i)
            many += "INSERT INTO entries VALUES('key" + std::to_string(i) + "', 1);";
        sql(f,
            "PRAGMA page_size = 4096;"
            "CREATE TABLE entries(key TEXT PRIMARY KEY, value INTEGER NOT NULL); PRAGMA user_version = 1;"
            "BEGIN;" +
                many + "COMMIT;");
    };
    auto truncated = [&](const test::TempDir&, const fs::path& f) {
        manyPages(f);
        // Half the pages go, while the header and schema at the front stay intact, so the file
        // still looks like a database at first sight.
        fs::resize_file(f, fs::file_size(f) / 2);
    };
    std::vector<BrokenCase> cases = {
        {"text file", [](const test::TempDir& d, const fs::path&) { d.write("save.db", "coins=100\n"); },
         "not a database"},
        // A save cut down to nothing: the player is told, even though no bytes are left to keep.
        {"empty file", [](const test::TempDir& d, const fs::path&) { d.write("save.db", ""); }, "empty"},
        {"empty database",
         [](const test::TempDir&, const fs::path& f) { sql(f, "PRAGMA page_size = 4096; VACUUM;"); },
         "empty"},
        {"garbage after a valid header",
         [](const test::TempDir& d, const fs::path&) {
             // The explicit length 16 keeps the zero byte that ends SQLite's header string. With
             // 4080 filler bytes the file is 4096 bytes long.
             d.write("save.db", std::string("SQLite format 3\0", 16) + std::string(4080, '\x7f'));
         },
         ""},
        {"truncated", truncated, ""},
        {"another program's database",
         [](const test::TempDir&, const fs::path& f) {
             sql(f, "CREATE TABLE scores(name TEXT, points INT);");
         },
         "another schema"},
        {"entries with other columns",
         [](const test::TempDir&, const fs::path& f) {
             sql(f, "CREATE TABLE entries(key TEXT PRIMARY KEY, value TEXT); PRAGMA user_version = 1;");
         },
         "another schema"},
        {"our table without a version",
         [](const test::TempDir&, const fs::path& f) {
             // The table itself is right, but user_version stays at SQLite's default of 0.
             sql(f, "CREATE TABLE entries(key TEXT PRIMARY KEY, value INTEGER NOT NULL);");
         },
         "another schema"},
        {"newer format",
         [](const test::TempDir&, const fs::path& f) {
             // The table matches ours exactly; the version number alone makes the file unusable.
             sql(f,
                 "CREATE TABLE entries(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                 "INSERT INTO entries VALUES('z_moneynum', 9); PRAGMA user_version = 2;");
         },
         "newer version"},
        {"a folder", [](const test::TempDir&, const fs::path& f) { fs::create_directories(f / "inner"); },
         "not a regular file"},
        {"random bytes",
         [](const test::TempDir& d, const fs::path&) {
             // A fixed seed gives the same bytes on every run, so a failure can be repeated.
             std::mt19937 random(5);
             std::string bytes(8192, '\0');
             for (char& c : bytes) c = static_cast<char>(random());
             d.write("save.db", bytes);
         },
         ""},
        // A link to nothing: without setting it aside, every later session would fail to make its
        // store through it and keep progress in memory only.
        {"a dangling link",
         [](const test::TempDir& d, const fs::path& f) { fs::create_symlink(d / "gone.db", f); }, "link"},
        {"a link to a folder",
         [](const test::TempDir& d, const fs::path& f) {
             fs::create_directories(d / "elsewhere");
             fs::create_directory_symlink(d / "elsewhere", f);
         },
         "not a regular file"},
        {"duplicate keys (no key index)",
         [](const test::TempDir&, const fs::path& f) {
             // The table is first made without a key, which lets z_moneynum in twice. The stored
             // CREATE text is then rewritten to claim a primary key, so the schema reads as ours
             // although no index stands behind it.
             sql(f,
                 "CREATE TABLE entries(key TEXT, value INTEGER NOT NULL);"
                 "INSERT INTO entries VALUES('z_moneynum', 1), ('z_moneynum', 2); PRAGMA user_version = 1;"
                 "PRAGMA writable_schema = ON;"
                 "UPDATE sqlite_master SET sql = 'CREATE TABLE entries(key TEXT PRIMARY KEY, value INTEGER "
                 "NOT NULL)' WHERE name = 'entries';");
         },
         ""},
        {"a view named entries",
         [](const test::TempDir&, const fs::path& f) {
             sql(f,
                 "CREATE VIEW entries AS SELECT 'z_moneynum' AS key, 5 AS value; PRAGMA user_version = 1;");
         },
         "another schema"},
        // Found by fuzzing: a key changed in the table but not in its index. A quick check passes
        // it, and writes then land on the wrong row.
        {"an index that disagrees with its table",
         [](const test::TempDir&, const fs::path& f) {
             fs::copy_file(test::sourceDir() / "fuzz/seed/store/index-disagrees-with-table.db", f);
         },
         "damaged"},
        {"header only",
         [](const test::TempDir& d, const fs::path&) {
             // Just the 16-byte header string, far short of SQLite's 100-byte header.
             d.write("save.db", std::string("SQLite format 3\0", 16));
         },
         ""},
    };
    // A save of many pages, cut at each page boundary in turn.
    test::TempDir source;
    // Kept in a folder of its own, because the loop below empties the test's folder before each
    // case.
    const fs::path whole = source / "whole.db";
    manyPages(whole);
    const auto wholeSize = fs::file_size(whole);
    // The cases hold raw pointers into these strings, so the list is finished and constant before
    // any pointer is taken; adding to it later could move the strings.
    const std::vector<std::string> pageNames = [&] {
        std::vector<std::string> names;
        // The full size is left out, since that would be no cut: a file of 12288 bytes gives cuts
        // at 4096 and 8192.
        for (std::uintmax_t at = 4096; at < wholeSize; at += 4096)
            names.push_back("cut after page " + std::to_string(at / 4096));
        return names;
    }();
    for (std::size_t i = 0; i < pageNames.size(); ++i) {
        const std::uintmax_t at = 4096 * (i + 1);
        // The path and the cut are captured by value because the function runs after this loop,
        // when the local cut position is gone.
        cases.push_back({pageNames[i].c_str(),
                         [whole, at](const test::TempDir&, const fs::path& f) {
                             fs::copy_file(whole, f);
                             fs::resize_file(f, at);
                         },
                         ""});
    }
    // Guards against a source file so small that the page cuts would test next to nothing.
    ASSERT_GE(pageNames.size(), 10u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store().close();
        for (const auto& p : fs::directory_iterator(dir.path())) fs::remove_all(p.path());
        problems.clear();
        c.make(dir, file);
        // is_regular_file follows links, so a folder, a dangling link and a link to a folder leave
        // this empty, and the content comparison below is skipped for them.
        std::string before = fs::is_regular_file(file) ? readFile(file) : "";

        EXPECT_TRUE(store().open(file.string()));
        EXPECT_TRUE(store().isPersistent());
        // No value may be carried over, not even the readable 9 in the newer-format case.
        EXPECT_EQ(store().getInteger("z_moneynum", -1), -1);
        store().setInteger("z_moneynum", 42);
        // A second open shows that the fresh store is itself accepted: the counts below still
        // expect one file aside and one logged line.
        reopen();
        EXPECT_EQ(store().getInteger("z_moneynum", 0), 42);

        auto aside = asideFiles(dir.path());
        ASSERT_EQ(aside.size(), 1u);
        if (!before.empty()) {
            EXPECT_EQ(readFile(aside[0]), before);  // never overwritten
        }
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find(file.string()), std::string::npos) << problems[0];
        EXPECT_NE(problems[0].find("renamed to " + aside[0].string()), std::string::npos) << problems[0];
        EXPECT_NE(problems[0].find(c.reason), std::string::npos) << problems[0];
    }
    std::printf("damaged saves: %zu unusable files set aside, none overwritten\n", cases.size());
}

// Damage the store can live with: the good values are kept, nothing is set aside, nothing said.
TEST_F(StoreTest, DamageBesideAGoodSaveKeepsWhatCanBeKept) {
    auto good = [](const fs::path& f) {
        sql(f,
            "CREATE TABLE entries(key TEXT PRIMARY KEY, value INTEGER NOT NULL); PRAGMA user_version = 1;"
            "INSERT INTO entries VALUES('z_moneynum', 1250), ('propnum0', 4), ('rank0', 212);");
    };
    struct Case {
        const char* name;
        std::function<void(const test::TempDir&, const fs::path&)> make;
        std::map<std::string, int> expected;  // read with default -1
    };
    const std::map<std::string, int> plain = {{"z_moneynum", 1250}, {"propnum0", 4}, {"rank0", 212}};
    const std::vector<Case> cases = {
        {"a stray write-ahead log",
         [](const test::TempDir& d, const fs::path&) { d.write("save.db-wal", "junk"); }, plain},
        {"a stray rollback journal",
         [](const test::TempDir& d, const fs::path&) { d.write("save.db-journal", std::string(600, 'j')); },
         plain},
        {"a stray shared-memory file",
         [](const test::TempDir& d, const fs::path&) { d.write("save.db-shm", std::string(32768, '\xff')); },
         plain},
        {"a value beyond 32 bits",
         [](const test::TempDir&, const fs::path& f) {
             // The values are 2^40 and its negative. Their low 32 bits are all zero, so cutting
             // them down would read as 0; the expected result is the nearest int limit.
             sql(f,
                 "UPDATE entries SET value = 1099511627776 WHERE key = 'z_moneynum';"
                 "UPDATE entries SET value = -1099511627776 WHERE key = 'rank0';");
         },
         {{"z_moneynum", INT_MAX}, {"propnum0", 4}, {"rank0", INT_MIN}}},
        {"a text value",
         [](const test::TempDir&, const fs::path& f) {
             // INTEGER affinity cannot convert this word, so SQLite stores it as text. It must
             // read as 0 and not as the default -1, since the key does exist.
             sql(f, "UPDATE entries SET value = 'lots' WHERE key = 'propnum0';");
         },
         {{"z_moneynum", 1250}, {"propnum0", 0}, {"rank0", 212}}},
        {"unknown keys and a null key",
         [](const test::TempDir&, const fs::path& f) {
             // SQLite allows NULL in a text primary key, so the row goes in. Keys differ by case,
             // so Z_MONEYNUM must not disturb z_moneynum.
             sql(f, "INSERT INTO entries VALUES('from_the_future', 9), (NULL, 3), ('Z_MONEYNUM', 1);");
         },
         {{"z_moneynum", 1250}, {"from_the_future", 9}, {"Z_MONEYNUM", 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store().close();
        for (const auto& p : fs::directory_iterator(dir.path())) fs::remove_all(p.path());
        problems.clear();
        good(file);
        c.make(dir, file);
        ASSERT_TRUE(store().open(file.string()));
        // No expected value is -1, so a missing key cannot pass for a kept one.
        for (const auto& [key, value] : c.expected) EXPECT_EQ(store().getInteger(key, -1), value) << key;
        store().setInteger("z_isfirst", 1);
        reopen();
        EXPECT_EQ(store().getInteger("z_isfirst", 0), 1);
        EXPECT_TRUE(asideFiles(dir.path()).empty());
        EXPECT_TRUE(problems.empty()) << problems.front();
    }
    std::printf("damaged saves: %zu kinds of damage beside a good save, its values kept\n", cases.size());
}

// Files the player cannot read or write: set aside like any other unusable file (a read-only save
// would refuse every write). Permissions do not bind root, so as root the cases run in a child
// process that has become an ordinary user.
TEST_F(StoreTest, SaveWithoutPermissionsIsSetAside) {
    const bool root = geteuid() == 0;
    if (root) fs::permissions(dir.path(), fs::perms::all);
    for (auto perms : {fs::perms::owner_read, fs::perms::owner_write, fs::perms::none}) {
        SCOPED_TRACE(static_cast<int>(perms));
        store().close();
        for (const auto& p : fs::directory_iterator(dir.path())) fs::remove_all(p.path());
        problems.clear();
        // Counts failed checks instead of using the test macros, because a child process can hand
        // back only its exit status. The file is created inside, by the user who runs the checks,
        // so that user owns it and may change its permissions.
        auto attempt = [&] {
            int failures = 0;
            auto check = [&](bool ok) { failures += ok ? 0 : 1; };
            check(store().open(file.string()));
            store().setInteger("z_moneynum", 5);
            store().close();
            fs::permissions(file, perms);
            check(store().open(file.string()));
            check(store().isPersistent());
            check(store().getInteger("z_moneynum", -1) == -1);
            // Renaming needs write permission on the folder, not on the file, so even a file with
            // no permissions can be moved aside.
            check(asideFiles(dir.path()).size() == 1u);
            check(problems.size() == 1u);
            store().close();
            return failures;
        };
        if (!root) {
            EXPECT_EQ(attempt(), 0) << (problems.empty() ? "" : problems.front());
        } else {
            // The child needs to create and rename files here after it stops being root, so the
            // folder is handed to that user first.
            ASSERT_EQ(chown(dir.path().c_str(), 65534, 65534), 0);
            // The store was closed above, so no open SQLite connection crosses the fork, which
            // SQLite does not support.
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // The group changes first: once the user id is dropped, the process may no longer
                // change its group. At most six checks can fail, so 100 cannot be mistaken for a
                // count.
                if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
                // _exit skips destructors and exit handlers, so the child's copy of the fixture
                // does not remove the folder the parent still uses.
                _exit(attempt());
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            // The exit status means something only after a normal exit; a child killed by a signal
            // stops the test here.
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0) << "checks failed in the child (100: could not drop root)";
            ASSERT_EQ(chown(dir.path().c_str(), 0, 0), 0);
        }
        for (const auto& p : fs::directory_iterator(dir.path()))
            fs::permissions(p.path(), fs::perms::owner_all);
    }
}

TEST_F(StoreTest, AsideNamesNeverCollide) {
    for (int i = 0; i < 3; ++i) {
        store().close();
        dir.write("save.db", "broken " + std::to_string(i));
        ASSERT_TRUE(store().open(file.string()));
    }
    store().close();
    auto aside = asideFiles(dir.path());
    ASSERT_EQ(aside.size(), 3u);
    // A set ignores the folder's order. With three files counted, three different contents mean
    // that no earlier file was replaced.
    std::set<std::string> contents;
    for (const auto& a : aside) contents.insert(readFile(a));
    EXPECT_EQ(contents, (std::set<std::string>{"broken 0", "broken 1", "broken 2"}));
}

TEST_F(StoreTest, WriteAheadLogMovesAsideWithTheBrokenFile) {
    // Left beside the fresh store, an old log would be replayed into it.
    dir.write("save.db", "not sqlite at all");
    dir.write("save.db-wal", "old log");
    ASSERT_TRUE(store().open(file.string()));
    store().setInteger("rank0", 1);
    reopen();
    EXPECT_EQ(store().getInteger("rank0", 0), 1);
    store().close();
    auto aside = asideFiles(dir.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(aside[0]), "not sqlite at all");
    // The log takes the database's new name plus "-wal", so the pair still belongs together.
    EXPECT_EQ(readFile(aside[0].string() + "-wal"), "old log");
}

TEST_F(StoreTest, UncreatableFileKeepsValuesInMemoryAndSaysSoOnce) {
    dir.write("plain", "x");
    // "plain" is a regular file, so nothing can be created beneath it, whatever the user's
    // permissions.
    const fs::path impossible = dir / "plain" / "save.db";
    // False here means that there is no file behind the store, not that it is unusable: it is open
    // and takes values.
    EXPECT_FALSE(store().open(impossible.string()));
    EXPECT_TRUE(store().isOpen());
    EXPECT_FALSE(store().isPersistent());
    const std::uint64_t writes = store().writeCount();
    store().setInteger("z_moneynum", 3);
    store().transaction([] { store().setBool("teach1", true); });
    EXPECT_EQ(store().writeCount(), writes);  // nothing reached a file
    EXPECT_EQ(store().getInteger("z_moneynum", 0), 3);
    EXPECT_TRUE(store().getBool("teach1", false));
    // The one line comes from the whole session; the two later writes add none.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("memory"), std::string::npos) << problems[0];
    EXPECT_EQ(trace.size(), 2u);
}

TEST_F(StoreTest, EmptyPathUsesTheUserDataFolder) {
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied at once, because changing the variable may invalidate the pointer that getenv
    // returned.
    std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    // EXPECT and not ASSERT, so a failure still reaches the lines that restore the environment.
    EXPECT_TRUE(store().open(""));
    // An unset variable is not the same as an empty one, so the two cases are restored
    // differently.
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(fs::path(store().path()).filename(), "save.db");
    // rfind from position 0 tests for a prefix. The added slash keeps a neighbouring folder whose
    // name merely begins the same way from matching.
    EXPECT_EQ(store().path().rfind(dir.path().string() + "/", 0), 0u) << store().path();
    EXPECT_TRUE(store().isPersistent());
}

}  // namespace
