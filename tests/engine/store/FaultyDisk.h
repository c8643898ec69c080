// A disk that fails on request: an SQLite VFS over the platform's own that, while a fault is set,
// fails every read, write, sync or lock of the files it opens, the way SQLite's own tests inject
// faults. Installed as the default VFS for the life of the object, so the store uses it unchanged.
#pragma once

struct sqlite3_vfs;

namespace test {

class FaultyDisk {
public:
    enum class Fault {
        None,
        ReadError,   // reads fail with SQLITE_IOERR_READ
        WriteError,  // writes fail with SQLITE_IOERR_WRITE
        DiskFull,    // writes fail with SQLITE_FULL
        SyncError,   // syncs fail with SQLITE_IOERR_FSYNC
        BusyLock,    // every lock that would let this process write is refused with SQLITE_BUSY
    };

    FaultyDisk();
    ~FaultyDisk();
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

    void set(Fault fault);
    // How many operations were failed since the object was made.
    int injected() const;
    // The time SQLite slept through this disk since the object was made (its busy handler waiting
    // for a lock), in microseconds: what a connection waited, whatever the machine's speed.
    long long sleptMicroseconds() const;
};

const char* name(FaultyDisk::Fault fault);

}  // namespace test
