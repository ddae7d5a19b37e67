/*
 * Registers a SQLite VFS that wraps the default one and takes its place, so files opened through
 * the default from then on pass through here. Each file method unwraps the real file and forwards
 * to it. A process-wide flag makes writes, growing truncates and shared-memory growth fail, while
 * reads, locks and syncs still go through. Databases opened inside a scope must be closed before
 * it ends, because the VFS calls depend on the real VFS pointer that the destructor clears.
 */
#include "testsupport/disk/FullDisk.h"

#include <sqlite3.h>

#include <cerrno>
#include <stdexcept>

namespace testsupport {

namespace {

bool g_full = false;
// Also marks an active scope: it is non-null from construction to destruction.
sqlite3_vfs* g_real = nullptr;
// SQLite keeps the pointer it is given on registration, so this object needs static storage.
sqlite3_vfs g_vfs;

// Our file record; the real VFS's record follows it in the same allocation.
struct File {
    // Must stay the first member: SQLite hands back a pointer to it, which Real() casts to File.
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

int Close(sqlite3_file* f) {
    sqlite3_file* real = Real(f);
    // Without methods the real file was never opened, so there is nothing to close.
    return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
}
int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    return Real(f)->pMethods->xRead(Real(f), buffer, amount, offset);
}
int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    // Refused before the real file is touched, even when the write would only replace existing
    // bytes.
    if (g_full) return SQLITE_FULL;
    return Real(f)->pMethods->xWrite(Real(f), buffer, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    sqlite3_int64 current = 0;
    // Only growth is refused. On a full disk a file of 8192 bytes can shrink to 4096, but asking
    // for 12288 gives SQLITE_FULL. If the size can't be read, the real truncate decides.
    if (g_full && Real(f)->pMethods->xFileSize(Real(f), &current) == SQLITE_OK && size > current) return SQLITE_FULL;
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    // A shared-memory index that must grow cannot, the way the unix VFS reports it.
    if (g_full && extend) {
        errno = ENOSPC;
        return SQLITE_IOERR_SHMSIZE;
    }
    return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    return Real(f)->pMethods->xFetch(Real(f), offset, amount, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
    return Real(f)->pMethods->xUnfetch(Real(f), offset, page);
}

// Version 3 tells SQLite that the shared-memory and fetch methods are present. The entries are
// positional and must follow the order of the SQLite struct. The forwarders rely on the real file
// having the same methods.
const sqlite3_io_methods Methods = {3,
                                    Close,
                                    Read,
                                    Write,
                                    Truncate,
                                    Sync,
                                    FileSize,
                                    Lock,
                                    Unlock,
                                    CheckReservedLock,
                                    FileControl,
                                    SectorSize,
                                    DeviceCharacteristics,
                                    ShmMap,
                                    ShmLock,
                                    ShmBarrier,
                                    ShmUnmap,
                                    Fetch,
                                    Unfetch};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* ours = reinterpret_cast<File*>(file);
    // The real record starts right after ours, in the extra bytes that szOsFile reserves.
    ours->real = reinterpret_cast<sqlite3_file*>(ours + 1);
    // Cleared first, so a non-null value after xOpen can only come from the real VFS.
    ours->real->pMethods = nullptr;
    ours->base.pMethods = nullptr;
    const int rc = g_real->xOpen(g_real, name, ours->real, flags, outFlags);
    // SQLite calls xClose only when pMethods is set; keep it set whenever the real file is open.
    if (ours->real->pMethods) ours->base.pMethods = &Methods;
    return rc;
}

int GetLastError(sqlite3_vfs*, int size, char* buffer) {
    // While the disk is full the answer is ENOSPC whatever failed last, and the buffer is left
    // unwritten.
    if (g_full) return ENOSPC;
    return g_real->xGetLastError ? g_real->xGetLastError(g_real, size, buffer) : 0;
}

}  // namespace

FullDisk::FullDisk() {
    if (g_real) throw std::logic_error("FullDisk: one scope at a time");
    // A null name asks SQLite for its current default VFS.
    g_real = sqlite3_vfs_find(nullptr);
    if (!g_real) throw std::runtime_error("FullDisk: SQLite has no default VFS");
    // Starts from a copy so that the version, path limit and other plain values match the real
    // VFS; the fields that must differ are replaced below.
    g_vfs = *g_real;
    g_vfs.zName = "inkstride-full-disk";
    // SQLite allocates this many bytes per open file, so it has to cover both records. Open()
    // depends on it.
    g_vfs.szOsFile = static_cast<int>(sizeof(File)) + g_real->szOsFile;
    g_vfs.pAppData = nullptr;
    // The copied link belongs to the real VFS's place in SQLite's list; registration sets ours.
    g_vfs.pNext = nullptr;
    g_vfs.xOpen = Open;
    g_vfs.xGetLastError = GetLastError;
    // Forwarders that need the real VFS object rather than ours.
    g_vfs.xDelete = [](sqlite3_vfs*, const char* name, int syncDir) { return g_real->xDelete(g_real, name, syncDir); };
    g_vfs.xAccess = [](sqlite3_vfs*, const char* name, int flags, int* out) {
        return g_real->xAccess(g_real, name, flags, out);
    };
    g_vfs.xFullPathname = [](sqlite3_vfs*, const char* name, int size, char* out) {
        return g_real->xFullPathname(g_real, name, size, out);
    };
    g_vfs.xDlOpen = [](sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); };
    g_vfs.xDlError = [](sqlite3_vfs*, int size, char* out) { g_real->xDlError(g_real, size, out); };
    g_vfs.xDlSym = [](sqlite3_vfs*, void* handle, const char* symbol) {
        return g_real->xDlSym(g_real, handle, symbol);
    };
    g_vfs.xDlClose = [](sqlite3_vfs*, void* handle) { g_real->xDlClose(g_real, handle); };
    g_vfs.xRandomness = [](sqlite3_vfs*, int size, char* out) { return g_real->xRandomness(g_real, size, out); };
    g_vfs.xSleep = [](sqlite3_vfs*, int micro) { return g_real->xSleep(g_real, micro); };
    g_vfs.xCurrentTime = [](sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); };
    g_vfs.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* out) { return g_real->xCurrentTimeInt64(g_real, out); };
    // These hooks are optional and the SQLite core does not use them. Left as copied, they would
    // receive our VFS object in place of the real one.
    g_vfs.xSetSystemCall = nullptr;
    g_vfs.xGetSystemCall = nullptr;
    g_vfs.xNextSystemCall = nullptr;
    g_full = false;
    // The 1 makes this the default VFS, which is how code that names no VFS ends up here.
    sqlite3_vfs_register(&g_vfs, 1);
}

FullDisk::~FullDisk() {
    sqlite3_vfs_unregister(&g_vfs);
    g_full = false;
    // Clearing this lets the next scope be constructed.
    g_real = nullptr;
}

// Applies at once to files already open through this VFS, since each affected call reads the flag.
void FullDisk::SetFull(bool full) { g_full = full; }

bool FullDisk::IsFull() const { return g_full; }

}  // namespace testsupport
