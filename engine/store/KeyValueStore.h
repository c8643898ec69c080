// The save store: integer, boolean and byte entries by key, kept in one SQLite database file.
//
// Every set is committed at once and is durable when it returns (WAL journal, synchronous FULL);
// transaction() groups several sets so that either all of them land or none do. A file that cannot
// be used as the store is renamed aside, never overwritten, and a fresh store starts; if no file can
// be created at all, the values live in memory for the session. A write the disk refuses (I/O error,
// full disk, busy lock) leaves the file as it was; the value stays in memory and goes to the file with
// the next write that succeeds, or at close. A write waits only a few milliseconds for a lock
// another program holds (kWriteWaitMs): it runs on the game's frame. docs/save-format.md describes the
// file. Depends on the base module (log, trace) and SQLite; knows nothing of the game's keys.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class KeyValueStore {
public:
    static KeyValueStore& get();

    // The format version kept in PRAGMA user_version. Byte entries did not change it: they are
    // BLOB values of the one entries table, so a game from before them opens the file as before
    // (it refuses any other table, and any higher version, by setting the file aside).
    static constexpr int kFormatVersion = 1;
    // How long the store waits for a lock another program holds on the file: when opening (before
    // the first frame) and when closing with values the file missed, and on each write (made on
    // the game's frame), in milliseconds.
    static constexpr int kOpenWaitMs = 2000;
    static constexpr int kWriteWaitMs = 5;

    // Opens (or creates) the store at `path`; "" means save.db in the user's data folder. Closes
    // a store that was open. Returns false only when the values can be kept in memory alone.
    bool open(const std::string& path);
    // save.db in the user's data folder (created if missing), or "" when there is none.
    static std::string defaultPath();
    // Writes the values the file missed, if it can now, and closes the file.
    void close();
    // Tries again, with a write's short wait, to write the values the file missed; true when the
    // file holds every value. For a host about to lose the process without warning (a phone app
    // going to the background may be killed there).
    bool writeUnsaved();
    // True between open() and close(), whether the values go to a file or to memory only.
    bool isOpen() const { return open_; }
    // True when the values are written to the file.
    bool isPersistent() const { return db_ != nullptr; }
    // The file in use (after "" was resolved).
    const std::string& path() const { return path_; }
    // How many commits have reached the file since the process started: a host that must copy the
    // file elsewhere after each save (the browser's storage) compares it with the count it last saw.
    std::uint64_t writeCount() const { return writes_; }

    int getInteger(const std::string& key, int def) const;
    // An integer entry reads as true when it is not 0.
    bool getBool(const std::string& key, bool def) const;
    void setInteger(const std::string& key, int value);
    // Stored as 1 or 0.
    void setBool(const std::string& key, bool value) { setInteger(key, value ? 1 : 0); }
    // Byte entries (a replay, say) live in the same table as the integers, as BLOB values, and
    // are committed and kept exactly like them. A key holds one value: an integer or bytes. A byte
    // entry reads as `def` through getInteger, an integer entry as "" here.
    std::string getBytes(const std::string& key) const;
    void setBytes(const std::string& key, const std::string& bytes);

    // Runs `body`; the sets it makes are committed together when it returns, in one SQLite
    // transaction (and traced then, in key order). Reads inside `body` see them. Nested calls join
    // the outer one. If `body` throws, none of its sets land.
    void transaction(const std::function<void()>& body);

    // The file name a broken store is moved to: "<path>.broken-YYYYMMDD-HHMMSS", with "-2", "-3" ...
    // appended if that name is taken.
    static std::string asideName(const std::string& path);

    ~KeyValueStore();

private:
    KeyValueStore() = default;
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    enum class Verdict { Ready, Broken, Busy, Failing, Unwritable };
    using Value = std::variant<int, std::string>;
    using Batch = std::map<std::string, Value>;
    const Value* find(const std::string& key) const;
    // Creates an empty store at path_, which does not exist.
    bool createFresh(std::string* why);
    // fresh: the file was just made by createFresh, so it is known to be ours and to hold nothing.
    Verdict openFile(std::string* why, bool fresh);
    Verdict checkAndLoad(std::string* why, bool fresh);
    // Whether the open file is a store of this game's format (Ready), and if not, why not.
    Verdict checkFile(std::string* why);
    // The verdict on a failed SQLite call (rc), with its message in why.
    Verdict failure(int rc, std::string* why) const;
    bool moveAside(std::string* asidePath);
    void closeDb();
    // Takes values into memory, writes them (with any the disk refused before) and traces them.
    void commit(const Batch& batch);
    bool writeAll(const Batch& values);
    void writeFailed();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    bool open_ = false;
    bool reportedWriteFailure_ = false;
    std::uint64_t writes_ = 0;
    std::string path_;
    Batch values_;
    // Sets made inside transaction(), not yet committed.
    Batch pending_;
    // Values in memory that the file has not taken (its disk failed); written with the next change.
    Batch unsaved_;
    int depth_ = 0;
};

}  // namespace eng
