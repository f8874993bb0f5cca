#pragma once

#include <sqlite3.h>

#include <cerrno>

namespace test_support {

// A disk that can run out of room under SQLite, without a file system of its own: while the object lives it is the
// default SQLite file layer, passing everything on to the system's own, and while it is full every write that
// would take room (a write to a database or its log, a shared-memory page not yet there) fails as the system's
// would on a full disk: SQLITE_FULL from a write, an I/O error with ENOSPC from the shared memory. Reads, locks and
// syncs go on. Connections opened through it must be closed before it goes.
class FullDisk {
public:
    FullDisk() {
        sReal = sqlite3_vfs_find(nullptr);
        mVfs = *sReal;
        mVfs.iVersion = 1;
        mVfs.szOsFile = static_cast<int>(sizeof(File)) + sReal->szOsFile;
        mVfs.zName = "fulldisk";
        mVfs.pAppData = nullptr;
        mVfs.pNext = nullptr;
        mVfs.xOpen = &Open;
        mVfs.xGetLastError = &GetLastError;
        sFull = false;
        sFailures = 0;
        sqlite3_vfs_register(&mVfs, 1);
    }
    ~FullDisk() {
        sqlite3_vfs_unregister(&mVfs);
        sqlite3_vfs_register(sReal, 1);
        sFull = false;
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    void SetFull(bool full) { sFull = full; }
    // Writes refused since the disk was made.
    int Failures() const { return sFailures; }

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };

    static sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }
    static const sqlite3_io_methods* Methods(sqlite3_file* file) { return Real(file)->pMethods; }
    static int Refuse(int code) {
        ++sFailures;
        errno = ENOSPC;
        return code;
    }

    static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        File* shim = reinterpret_cast<File*>(file);
        shim->base.pMethods = nullptr;
        shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
        const int code = sReal->xOpen(sReal, name, shim->real, flags, outFlags);
        if (shim->real->pMethods) shim->base.pMethods = &kMethods;
        return code;
    }
    static int GetLastError(sqlite3_vfs*, int size, char* text) {
        return sFull ? ENOSPC : sReal->xGetLastError(sReal, size, text);
    }

    static int Close(sqlite3_file* f) { return Methods(f)->xClose(Real(f)); }
    static int Read(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
        return Methods(f)->xRead(Real(f), data, amount, offset);
    }
    static int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
        if (sFull) return Refuse(SQLITE_FULL);
        return Methods(f)->xWrite(Real(f), data, amount, offset);
    }
    static int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Methods(f)->xTruncate(Real(f), size); }
    static int Sync(sqlite3_file* f, int flags) { return Methods(f)->xSync(Real(f), flags); }
    static int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Methods(f)->xFileSize(Real(f), size); }
    static int Lock(sqlite3_file* f, int level) { return Methods(f)->xLock(Real(f), level); }
    static int Unlock(sqlite3_file* f, int level) { return Methods(f)->xUnlock(Real(f), level); }
    static int CheckReservedLock(sqlite3_file* f, int* out) { return Methods(f)->xCheckReservedLock(Real(f), out); }
    static int FileControl(sqlite3_file* f, int op, void* arg) { return Methods(f)->xFileControl(Real(f), op, arg); }
    static int SectorSize(sqlite3_file* f) { return Methods(f)->xSectorSize(Real(f)); }
    static int DeviceCharacteristics(sqlite3_file* f) { return Methods(f)->xDeviceCharacteristics(Real(f)); }
    static int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
        if (sFull && extend) {
            // A page already there costs nothing; a new one needs room.
            const int code = Methods(f)->xShmMap(Real(f), region, size, 0, out);
            if (code != SQLITE_OK || *out != nullptr) return code;
            return Refuse(SQLITE_IOERR_SHMSIZE);
        }
        return Methods(f)->xShmMap(Real(f), region, size, extend, out);
    }
    static int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
        return Methods(f)->xShmLock(Real(f), offset, n, flags);
    }
    static void ShmBarrier(sqlite3_file* f) { Methods(f)->xShmBarrier(Real(f)); }
    static int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Methods(f)->xShmUnmap(Real(f), deleteFlag); }

    static constexpr sqlite3_io_methods kMethods = {
        2,
        &Close,
        &Read,
        &Write,
        &Truncate,
        &Sync,
        &FileSize,
        &Lock,
        &Unlock,
        &CheckReservedLock,
        &FileControl,
        &SectorSize,
        &DeviceCharacteristics,
        &ShmMap,
        &ShmLock,
        &ShmBarrier,
        &ShmUnmap,
        nullptr,
        nullptr,
    };

    static inline sqlite3_vfs* sReal = nullptr;
    static inline bool sFull = false;
    static inline int sFailures = 0;
    sqlite3_vfs mVfs{};
};

}  // namespace test_support
