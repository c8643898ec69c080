/*
 * Puts an SQLite VFS named "faulty" in front of the platform's default one and forwards calls to
 * it, unless the chosen fault makes an operation return an error code first. The constructor finds
 * the platform VFS, fills in the wrapper and registers it as the default; xOpen then pairs each
 * file with a real one, which the file methods reach through inner(). The fault, the counters and
 * the VFS records are file-level state, not members. SQLite picks the VFS when a connection opens,
 * so the object has to exist before the store opens its file.
 */
#include "tests/engine/store/FaultyDisk.h"

#include <sqlite3.h>

#include <cstring>
#include <new>

namespace test {
namespace {

FaultyDisk::Fault fault = FaultyDisk::Fault::None;
int injectedCount = 0;
long long slept = 0;
sqlite3_vfs* real = nullptr;
sqlite3_vfs faulty;

// Each open file: our methods first, then the real file the platform VFS opened behind it.
struct File {
    // Must stay first: SQLite passes around a sqlite3_file pointer, and the casts back to File
    // rely on both having the same address.
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* inner(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->real;
}

// A match is counted as an injected failure at once, so callers must test their other conditions
// before calling this.
bool fails(FaultyDisk::Fault f) {
    if (fault != f) return false;
    ++injectedCount;
    return true;
}

// Also frees the real file's memory, which xOpen allocated and SQLite knows nothing about. The
// result is taken before the free.
int xClose(sqlite3_file* f) {
    sqlite3_file* r = inner(f);
    int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
    sqlite3_free(r);
    return rc;
}
int xRead(sqlite3_file* f, void* out, int n, sqlite3_int64 at) {
    if (fails(FaultyDisk::Fault::ReadError)) return SQLITE_IOERR_READ;
    return inner(f)->pMethods->xRead(inner(f), out, n, at);
}
int xWrite(sqlite3_file* f, const void* in, int n, sqlite3_int64 at) {
    if (fails(FaultyDisk::Fault::WriteError)) return SQLITE_IOERR_WRITE;
    // The fault holds one value at a time, so at most one of these two checks matches and a failed
    // write counts once.
    if (fails(FaultyDisk::Fault::DiskFull)) return SQLITE_FULL;
    return inner(f)->pMethods->xWrite(inner(f), in, n, at);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    if (fails(FaultyDisk::Fault::WriteError)) return SQLITE_IOERR_TRUNCATE;
    return inner(f)->pMethods->xTruncate(inner(f), size);
}
int xSync(sqlite3_file* f, int flags) {
    if (fails(FaultyDisk::Fault::SyncError)) return SQLITE_IOERR_FSYNC;
    return inner(f)->pMethods->xSync(inner(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return inner(f)->pMethods->xFileSize(inner(f), size);
}
int xLock(sqlite3_file* f, int level) {
    // Shared locks pass, so reading still works. The level is tested first so that a shared lock
    // isn't counted as a failure.
    if (level > SQLITE_LOCK_SHARED && fails(FaultyDisk::Fault::BusyLock)) return SQLITE_BUSY;
    return inner(f)->pMethods->xLock(inner(f), level);
}
int xUnlock(sqlite3_file* f, int level) {
    return inner(f)->pMethods->xUnlock(inner(f), level);
}
int xCheckReservedLock(sqlite3_file* f, int* out) {
    return inner(f)->pMethods->xCheckReservedLock(inner(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
    return inner(f)->pMethods->xFileControl(inner(f), op, arg);
}
int xSectorSize(sqlite3_file* f) {
    return inner(f)->pMethods->xSectorSize(inner(f));
}
int xDeviceCharacteristics(sqlite3_file* f) {
    return inner(f)->pMethods->xDeviceCharacteristics(inner(f));
}
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return inner(f)->pMethods->xShmMap(inner(f), region, size, extend, out);
}
// The slot offset isn't looked at, so any exclusive shared-memory lock is refused, not just the
// write lock. Unlocks and shared locks go through.
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    // In WAL mode the write lock is the first lock slot of the shared memory.
    if ((flags & SQLITE_SHM_LOCK) && (flags & SQLITE_SHM_EXCLUSIVE) && fails(FaultyDisk::Fault::BusyLock))
        return SQLITE_BUSY;
    return inner(f)->pMethods->xShmLock(inner(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) {
    inner(f)->pMethods->xShmBarrier(inner(f));
}
int xShmUnmap(sqlite3_file* f, int deleteFlag) {
    return inner(f)->pMethods->xShmUnmap(inner(f), deleteFlag);
}

// Version 2 is the first with the shared-memory methods that WAL mode needs. The two null entries
// belong to version 3, so SQLite doesn't call them.
const sqlite3_io_methods methods = {
    2,
    xClose,
    xRead,
    xWrite,
    xTruncate,
    xSync,
    xFileSize,
    xLock,
    xUnlock,
    xCheckReservedLock,
    xFileControl,
    xSectorSize,
    xDeviceCharacteristics,
    xShmMap,
    xShmLock,
    xShmBarrier,
    xShmUnmap,
    nullptr,
    nullptr,
};

// SQLite calls xClose only when pMethods is set, so it stays null until the real open succeeds,
// and a failure here has to clean up by itself.
int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<File*>(f);
    file->base.pMethods = nullptr;
    file->real = static_cast<sqlite3_file*>(sqlite3_malloc(real->szOsFile));
    if (!file->real) return SQLITE_NOMEM;
    // Zeroed so that pMethods reads as null below if the real open fails before setting it.
    std::memset(file->real, 0, static_cast<std::size_t>(real->szOsFile));
    int rc = real->xOpen(real, name, file->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (file->real->pMethods) file->real->pMethods->xClose(file->real);
        sqlite3_free(file->real);
        return rc;
    }
    file->base.pMethods = &methods;
    return SQLITE_OK;
}

int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
    return real->xDelete(real, name, syncDir);
}
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return real->xAccess(real, name, flags, out);
}
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return real->xFullPathname(real, name, n, out);
}
int xRandomness(sqlite3_vfs*, int n, char* out) {
    return real->xRandomness(real, n, out);
}
int xSleep(sqlite3_vfs*, int us) {
    // Adds the time asked for, not the time measured, so the total doesn't depend on the machine's
    // load.
    slept += us;
    return real->xSleep(real, us);
}
int xCurrentTime(sqlite3_vfs*, double* out) {
    return real->xCurrentTime(real, out);
}
int xGetLastError(sqlite3_vfs*, int n, char* out) {
    return real->xGetLastError ? real->xGetLastError(real, n, out) : 0;
}
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return real->xCurrentTimeInt64(real, out);
}

}  // namespace

FaultyDisk::FaultyDisk() {
    sqlite3_initialize();
    // A null name returns the current default, so this has to run before the wrapper is registered
    // as the default below.
    real = sqlite3_vfs_find(nullptr);
    faulty = sqlite3_vfs{};
    faulty.iVersion = 2;
    // SQLite allocates this many bytes per open file: room for the wrapper only, as xOpen
    // allocates the real file separately.
    faulty.szOsFile = static_cast<int>(sizeof(File));
    faulty.mxPathname = real->mxPathname;
    faulty.zName = "faulty";
    faulty.xOpen = xOpen;
    faulty.xDelete = xDelete;
    faulty.xAccess = xAccess;
    faulty.xFullPathname = xFullPathname;
    faulty.xDlOpen = real->xDlOpen;
    faulty.xDlError = real->xDlError;
    faulty.xDlSym = real->xDlSym;
    faulty.xDlClose = real->xDlClose;
    faulty.xRandomness = xRandomness;
    faulty.xSleep = xSleep;
    faulty.xCurrentTime = xCurrentTime;
    faulty.xGetLastError = xGetLastError;
    faulty.xCurrentTimeInt64 = xCurrentTimeInt64;
    fault = Fault::None;
    injectedCount = 0;
    slept = 0;
    sqlite3_vfs_register(&faulty, 1);
}

FaultyDisk::~FaultyDisk() {
    // Files still open through the wrapper stop failing. The wrapper's record is static, so it
    // outlives this object.
    fault = Fault::None;
    sqlite3_vfs_unregister(&faulty);
    sqlite3_vfs_register(real, 1);
}

// Takes effect from the next operation, on files already open too. The count of injected failures
// carries on.
void FaultyDisk::set(Fault f) {
    fault = f;
}

int FaultyDisk::injected() const {
    return injectedCount;
}

long long FaultyDisk::sleptMicroseconds() const {
    return slept;
}

const char* name(FaultyDisk::Fault f) {
    switch (f) {
        case FaultyDisk::Fault::None:
            return "none";
        case FaultyDisk::Fault::ReadError:
            return "read error";
        case FaultyDisk::Fault::WriteError:
            return "write error";
        case FaultyDisk::Fault::DiskFull:
            return "disk full";
        case FaultyDisk::Fault::SyncError:
            return "sync error";
        case FaultyDisk::Fault::BusyLock:
            return "busy lock";
    }
    return "?";
}

}  // namespace test
