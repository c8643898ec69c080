#include "engine/store/KeyValueStore.h"

#include <SDL2/SDL_error.h>
#include <SDL2/SDL_filesystem.h>
#include <SDL2/SDL_stdinc.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <set>
#include <utility>
#include <variant>
#include <vector>

#include "engine/base/AppName.h"
#include "engine/base/Log.h"
#include "engine/base/Trace.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

// Files SQLite keeps beside the database while it runs or after a crash. They belong to the file
// they sit next to, so they move with it.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

bool isBusy(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool isDiskFault(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_IOERR || primary == SQLITE_NOMEM || primary == SQLITE_FULL;
}

// Runs `sql` and hands each row to `row` (which may be empty). Returns the SQLite result code.
template <class Row>
int query(sqlite3* db, const char* sql, Row&& row) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) row(stmt);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

std::string text(sqlite3_stmt* stmt, int column) {
    const unsigned char* t = sqlite3_column_text(stmt, column);
    return t ? reinterpret_cast<const char*>(t) : "";
}

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Makes a rename in `file`'s folder durable.
void syncFolder(const std::string& file) {
    std::string folder = fs::path(file).parent_path().string();
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    fsync(fd);
    ::close(fd);
}

// Moves `from` to `to` unless `to` exists. Falls back to a plain rename on file systems that cannot
// refuse to replace, and where the C library has no such rename (the web build's, whose one process
// owns its file system).
bool renameNew(const std::string& from, const std::string& to, std::string* why) {
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    int err = errno;
#else
    int err = ENOSYS;
#endif
    if (err == EINVAL || err == ENOSYS) {
        std::error_code ec;
        if (fs::exists(fs::symlink_status(to, ec)))
            err = EEXIST;
        else if (std::rename(from.c_str(), to.c_str()) == 0)
            return true;
        else
            err = errno;
    }
    *why = std::strerror(err);
    return false;
}

}  // namespace

std::string KeyValueStore::defaultPath() {
    // The application's folder, named by the host (org and application alike).
    const std::string app = appName().empty() ? std::string("engine") : appName();
    char* folder = SDL_GetPrefPath(app.c_str(), app.c_str());
    if (!folder) return "";
    std::string path = std::string(folder) + "save.db";
    SDL_free(folder);
    return path;
}

KeyValueStore& KeyValueStore::get() {
    static KeyValueStore store;
    return store;
}

KeyValueStore::~KeyValueStore() {
    closeDb();
}

std::string KeyValueStore::asideName(const std::string& path) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base = path + ".broken-" + stamp;
    std::string name = base;
    std::error_code ec;
    for (int n = 2; fs::exists(fs::symlink_status(name, ec)); ++n) name = base + "-" + std::to_string(n);
    return name;
}

bool KeyValueStore::open(const std::string& requested) {
    close();
    open_ = true;
    path_ = requested.empty() ? defaultPath() : requested;
    if (path_.empty()) {
        log::problem("save store", std::string("no user data folder (") + SDL_GetError() +
                                       "); progress is kept in memory only this session");
        return false;
    }

    std::error_code ec;
    auto status = fs::status(path_, ec);
    // A link to nothing is a file of the path too: it is set aside like any other unusable file
    // (creating a store through it would fail, and so would every later session).
    bool dangling = !fs::exists(status) && fs::is_symlink(fs::symlink_status(path_, ec));
    bool existed = fs::exists(status) || dangling;
    std::string why;
    Verdict verdict;
    if (dangling) {
        why = "a link to a file that does not exist";
        verdict = Verdict::Broken;
    } else if (existed && !fs::is_regular_file(status)) {
        why = "not a regular file";
        verdict = Verdict::Broken;
    } else if (!existed && !createFresh(&why)) {
        verdict = Verdict::Unwritable;
    } else {
        verdict = openFile(&why, !existed);
        if (verdict == Verdict::Broken && !existed) verdict = Verdict::Unwritable;
    }

    switch (verdict) {
        case Verdict::Ready:
            return true;
        case Verdict::Busy:
            closeDb();
            log::problem(path_, "is in use by another program (" + why +
                                    "); progress is kept in memory only this session");
            return false;
        case Verdict::Failing:
            closeDb();
            log::problem(path_,
                         "cannot be read (" + why +
                             "); the file is left as it is and progress is kept in memory only this session");
            return false;
        case Verdict::Unwritable:
            closeDb();
            log::problem(path_, "cannot be created or written (" + why +
                                    "); progress is kept in memory only this session");
            return false;
        case Verdict::Broken:
            break;
    }

    closeDb();
    std::string what = "cannot be used as the save store (" + why + ")";
    std::string aside;
    if (!moveAside(&aside)) {
        log::problem(path_, what + " and cannot be renamed aside; progress is kept in memory only");
        return false;
    }
    std::string freshWhy;
    if (!createFresh(&freshWhy) || openFile(&freshWhy, true) != Verdict::Ready) {
        closeDb();
        log::problem(path_, what + "; renamed to " + aside + ", but a fresh store cannot be created (" +
                                freshWhy + "); progress is kept in memory only");
        return false;
    }
    log::problem(path_, what + "; renamed to " + aside + ", starting a fresh store");
    return true;
}

bool KeyValueStore::createFresh(std::string* why) {
    // Made complete under a temporary name and then moved into place, so that a game killed while
    // making its first save leaves no half-made file under the real name.
    const std::string temp = path_ + ".creating";
    auto removeTemp = [&] {
        std::error_code ec;
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(temp + suffix, ec);
    };
    removeTemp();  // left by a game killed while creating
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const std::string schema =
        "PRAGMA synchronous=FULL;"
        "BEGIN IMMEDIATE;"
        "CREATE TABLE entries(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
        "PRAGMA user_version = " +
        std::to_string(kFormatVersion) + ";COMMIT;";
    if (rc == SQLITE_OK) rc = exec(db, schema.c_str());
    if (rc != SQLITE_OK) *why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    if (rc != SQLITE_OK || !renameNew(temp, path_, why)) {
        removeTemp();
        return false;
    }
    syncFolder(path_);
    return true;
}

KeyValueStore::Verdict KeyValueStore::openFile(std::string* why, bool fresh) {
    values_.clear();
    // The file exists (createFresh makes new ones): never create an empty one under the real name.
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        *why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        if (isBusy(rc)) return Verdict::Busy;
        return isDiskFault(rc) ? Verdict::Failing : Verdict::Broken;
    }
    // Opening happens once, before the first frame: a lock another program holds for a moment is
    // worth waiting for there, since giving up keeps the whole session in memory.
    sqlite3_busy_timeout(db_, kOpenWaitMs);
    // Until the file is known to be ours, closing it must not delete a write-ahead log found
    // beside it: if the file goes aside, its log goes with it.
    int keepLog = 1;
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &keepLog);
    if (sqlite3_db_readonly(db_, "main") == 1) {
        *why = "the file is read-only";
        return Verdict::Broken;
    }
    Verdict verdict = checkAndLoad(why, fresh);
    keepLog = 0;
    if (verdict == Verdict::Ready) {
        sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &keepLog);
        // Writes run on the game's frame: one that meets a lock gives up almost at once and keeps
        // its values in memory for the next write.
        sqlite3_busy_timeout(db_, kWriteWaitMs);
    }
    return verdict;
}

KeyValueStore::Verdict KeyValueStore::failure(int rc, std::string* why) const {
    *why = sqlite3_errmsg(db_);
    if (why->empty()) *why = sqlite3_errstr(rc);
    if (isBusy(rc)) return Verdict::Busy;
    // The disk failed, not the file: a good save must not be set aside for it.
    return isDiskFault(rc) ? Verdict::Failing : Verdict::Broken;
}

KeyValueStore::Verdict KeyValueStore::checkFile(std::string* why) {
    auto fail = [&](int rc) { return failure(rc, why); };

    // A damaged or foreign file shows itself here: "file is not a database", "database disk image
    // is malformed", or an integrity_check report (the file is a few pages,
    // so the full check costs nothing and also finds an index that disagrees with its table).
    std::string check;
    int rc = query(db_, "PRAGMA integrity_check", [&](sqlite3_stmt* s) {
        if (check.empty()) check = text(s, 0);
    });
    if (rc != SQLITE_OK) return fail(rc);
    if (check != "ok") {
        *why = "damaged: " + check;
        return Verdict::Broken;
    }

    int version = 0;
    rc = query(db_, "PRAGMA user_version", [&](sqlite3_stmt* s) { version = sqlite3_column_int(s, 0); });
    if (rc != SQLITE_OK) return fail(rc);
    std::set<std::pair<std::string, std::string>> objects;
    rc = query(db_, "SELECT type, name FROM sqlite_master",
               [&](sqlite3_stmt* s) { objects.emplace(text(s, 0), text(s, 1)); });
    if (rc != SQLITE_OK) return fail(rc);

    // The store makes its files complete (createFresh), so an empty one was cut down by something
    // else: the player is told, although nothing is left to keep.
    if (version == 0 && objects.empty()) {
        std::error_code ec;
        *why = fs::file_size(path_, ec) == 0 ? "the file is empty" : "an empty database";
        return Verdict::Broken;
    }
    if (version > kFormatVersion) {
        *why = "written by a newer version of the game (format " + std::to_string(version) + ")";
        return Verdict::Broken;
    }
    const std::set<std::pair<std::string, std::string>> ours = {{"table", "entries"},
                                                                {"index", "sqlite_autoindex_entries_1"}};
    std::vector<std::string> columns;
    if (version == kFormatVersion && objects == ours) {
        rc = query(db_, "PRAGMA table_info(entries)", [&](sqlite3_stmt* s) {
            columns.push_back(text(s, 1) + " " + lower(text(s, 2)) + " " +
                              std::to_string(sqlite3_column_int(s, 3)) + " " +
                              std::to_string(sqlite3_column_int(s, 5)));
        });
        if (rc != SQLITE_OK) return fail(rc);
    }
    const std::vector<std::string> expected = {"key text 0 1", "value integer 1 0"};
    if (columns != expected) {
        *why = "holds another schema";
        return Verdict::Broken;
    }

    return Verdict::Ready;
}

KeyValueStore::Verdict KeyValueStore::checkAndLoad(std::string* why, bool fresh) {
    auto fail = [&](int rc) { return failure(rc, why); };

    // A file createFresh has just made holds our empty table: checking it and reading it back
    // would only take time (on a slow phone's first start, a good part of the first frame).
    if (!fresh) {
        Verdict checked = checkFile(why);
        if (checked != Verdict::Ready) return checked;
    }

    // WAL with synchronous FULL: a commit is on disk when it returns, and a crash at any moment
    // leaves either the old or the new values of each transaction.
    int rc = query(db_, "PRAGMA journal_mode=WAL", [](sqlite3_stmt*) {});
    if (rc != SQLITE_OK) return fail(rc);
    rc = exec(db_, "PRAGMA synchronous=FULL");
    if (rc != SQLITE_OK) return fail(rc);

    rc = fresh ? SQLITE_OK : query(db_, "SELECT key, value FROM entries", [&](sqlite3_stmt* s) {
        if (sqlite3_column_type(s, 0) == SQLITE_NULL) return;
        if (sqlite3_column_type(s, 1) == SQLITE_BLOB) {
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, 1));
            const int size = sqlite3_column_bytes(s, 1);
            values_[text(s, 0)] = bytes ? std::string(bytes, static_cast<std::size_t>(size)) : std::string();
            return;
        }
        // Values are taken as they are, only kept inside the range of an int.
        sqlite3_int64 v = sqlite3_column_int64(s, 1);
        v = std::max<sqlite3_int64>(v, std::numeric_limits<int>::min());
        v = std::min<sqlite3_int64>(v, std::numeric_limits<int>::max());
        values_[text(s, 0)] = static_cast<int>(v);
    });
    if (rc != SQLITE_OK) return fail(rc);

    rc = sqlite3_prepare_v2(db_,
                            "INSERT INTO entries(key, value) VALUES(?1, ?2) "
                            "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                            -1, &upsert_, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    return Verdict::Ready;
}

bool KeyValueStore::moveAside(std::string* asidePath) {
    std::error_code ec;
    std::string aside = asideName(path_);
    fs::rename(path_, aside, ec);
    if (ec) return false;
    for (const char* suffix : kCompanions) {
        std::string companion = path_ + suffix;
        if (!fs::exists(fs::symlink_status(companion, ec))) continue;
        fs::rename(companion, aside + suffix, ec);
        // A journal left beside the fresh file would be replayed into it: it must go.
        if (ec) fs::remove(companion, ec);
        if (fs::exists(fs::symlink_status(companion, ec))) return false;
    }
    *asidePath = aside;
    return true;
}

void KeyValueStore::closeDb() {
    if (upsert_) sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool KeyValueStore::writeUnsaved() {
    if (unsaved_.empty()) return true;
    if (!db_ || !writeAll(unsaved_)) return false;
    ++writes_;
    unsaved_.clear();
    reportedWriteFailure_ = false;
    return true;
}

void KeyValueStore::close() {
    // Values a lock or the disk refused get one last, more patient try: the game is ending, so a
    // wait freezes no frame, and memory is about to go.
    if (db_ && !unsaved_.empty()) {
        sqlite3_busy_timeout(db_, kOpenWaitMs);
        if (writeAll(unsaved_)) ++writes_;
    }
    closeDb();
    open_ = false;
    reportedWriteFailure_ = false;
    values_.clear();
    unsaved_.clear();
    pending_.clear();
    depth_ = 0;
}

const KeyValueStore::Value* KeyValueStore::find(const std::string& key) const {
    if (depth_ > 0) {
        auto p = pending_.find(key);
        if (p != pending_.end()) return &p->second;
    }
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

int KeyValueStore::getInteger(const std::string& key, int def) const {
    const Value* v = find(key);
    return v && std::holds_alternative<int>(*v) ? std::get<int>(*v) : def;
}

bool KeyValueStore::getBool(const std::string& key, bool def) const {
    return getInteger(key, def ? 1 : 0) != 0;
}

void KeyValueStore::setInteger(const std::string& key, int value) {
    if (depth_ > 0) {
        pending_[key] = value;
        return;
    }
    commit({{key, value}});
}

std::string KeyValueStore::getBytes(const std::string& key) const {
    const Value* v = find(key);
    return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : std::string();
}

void KeyValueStore::setBytes(const std::string& key, const std::string& bytes) {
    if (depth_ > 0) {
        pending_[key] = bytes;
        return;
    }
    commit({{key, bytes}});
}

void KeyValueStore::transaction(const std::function<void()>& body) {
    ++depth_;
    try {
        body();
    } catch (...) {
        if (--depth_ == 0) pending_.clear();
        throw;
    }
    if (--depth_ > 0) return;
    Batch batch;
    batch.swap(pending_);
    commit(batch);
}

void KeyValueStore::commit(const Batch& batch) {
    if (batch.empty()) return;
    for (const auto& [key, value] : batch) values_[key] = value;
    bool onDisk = false;
    if (db_) {
        // Values a failing disk refused earlier go with this write, so that once the disk works
        // again the file catches up with memory in one transaction.
        Batch all = unsaved_;
        for (const auto& [key, value] : batch) all[key] = value;
        onDisk = writeAll(all);
        if (onDisk) {
            ++writes_;
            unsaved_.clear();
            reportedWriteFailure_ = false;
        } else {
            unsaved_ = std::move(all);
        }
    }
    // Traced once the values are where they will stay: on disk, or in memory when there is no
    // file or it cannot be written (marked so).
    Trace& trace = Trace::get();
    if (!trace.enabled()) return;
    for (const auto& [key, value] : batch) {
        // Bytes are traced by their size: the trace stays one short line per entry.
        Trace::Json fields = {{"key", key}};
        if (const int* integer = std::get_if<int>(&value))
            fields["value"] = *integer;
        else
            fields["bytes"] = std::get<std::string>(value).size();
        if (db_ && !onDisk) fields["kept"] = "memory";
        trace.emit("store", fields);
    }
}

bool KeyValueStore::writeAll(const Batch& values) {
    if (!db_ || values.empty()) return true;
    bool several = values.size() > 1;
    if (several && exec(db_, "BEGIN IMMEDIATE") != SQLITE_OK) {
        writeFailed();
        if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
        return false;
    }
    for (const auto& [key, value] : values) {
        sqlite3_reset(upsert_);
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (const int* integer = std::get_if<int>(&value)) {
            sqlite3_bind_int(upsert_, 2, *integer);
        } else {
            // data() is never null, so an empty value binds as an empty BLOB, not as NULL.
            const std::string& bytes = std::get<std::string>(value);
            sqlite3_bind_blob(upsert_, 2, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        }
        if (sqlite3_step(upsert_) != SQLITE_DONE) {
            writeFailed();
            sqlite3_reset(upsert_);
            if (several && !sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
            return false;
        }
    }
    sqlite3_reset(upsert_);
    if (several && exec(db_, "COMMIT") != SQLITE_OK) {
        writeFailed();
        if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
        return false;
    }
    return true;
}

void KeyValueStore::writeFailed() {
    if (reportedWriteFailure_) return;
    reportedWriteFailure_ = true;
    log::problem(path_, std::string("cannot write the save file (") + sqlite3_errmsg(db_) +
                            "); changes are kept in memory only");
}

}  // namespace eng
