// SQLite writes every page it commits to the write-ahead log as two writes, a
// 24-byte frame header and then the page. A bill whose lines touch some 500
// pages (its lines, the stock ledger and its totals, the batches, each with
// their indexes) so made about a thousand system calls at every save, the
// largest part of its commit. This layer sits between SQLite and its own file
// layer and, for log files only, collects consecutive writes in memory and
// hands them down in pieces of up to 64 KB (SQLite's own file layer writes at
// most 128 KB less one byte per system call).
//
// Nothing reaches the disk later than it did: what is collected goes down
// before the log is synced (each commit syncs it: synchronous=FULL), truncated,
// sized or closed, before a read of what it holds, and at once after the page
// of a commit frame whatever the sync setting, so that no other connection
// ever sees a commit whose pages are still here. Database files, rollback
// journals and temporary files pass straight through.

#include "core/db/WalWriteBuffer.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace db {

namespace walbuffer {

constexpr int kCapacity = 64 * 1024;
constexpr int kFrameHeaderSize = 24;
constexpr sqlite3_int64 kLogHeaderSize = 32;

sqlite3_vfs* g_below = nullptr;
sqlite3_vfs g_vfs;
std::atomic<bool> g_installed{false};

// The file SQLite holds; the file of the layer below follows it in the same
// allocation.
struct alignas(16) File {
    sqlite3_file base;
    sqlite3_file* below;
    char* data;              // the collected writes (log files only)
    sqlite3_int64 start;     // their offset in the file
    int used;
    bool commitFrame;        // the frame header just written closes a transaction
};

File* self(sqlite3_file* p) { return reinterpret_cast<File*>(p); }
sqlite3_file* below(sqlite3_file* p) { return self(p)->below; }
const sqlite3_io_methods* belowMethods(sqlite3_file* p) { return below(p)->pMethods; }

int flush(File* f) {
    if (f->used == 0) return SQLITE_OK;
    const int n = f->used;
    f->used = 0;
    return f->below->pMethods->xWrite(f->below, f->data, n, f->start);
}

// ------------------------------------------------------------ any file

int passClose(sqlite3_file* p) { return belowMethods(p)->xClose(below(p)); }
int passRead(sqlite3_file* p, void* buf, int amt, sqlite3_int64 off) {
    return belowMethods(p)->xRead(below(p), buf, amt, off);
}
int passWrite(sqlite3_file* p, const void* buf, int amt, sqlite3_int64 off) {
    return belowMethods(p)->xWrite(below(p), buf, amt, off);
}
int passTruncate(sqlite3_file* p, sqlite3_int64 size) { return belowMethods(p)->xTruncate(below(p), size); }
int passSync(sqlite3_file* p, int flags) { return belowMethods(p)->xSync(below(p), flags); }
int passFileSize(sqlite3_file* p, sqlite3_int64* size) { return belowMethods(p)->xFileSize(below(p), size); }
int passLock(sqlite3_file* p, int lock) { return belowMethods(p)->xLock(below(p), lock); }
int passUnlock(sqlite3_file* p, int lock) { return belowMethods(p)->xUnlock(below(p), lock); }
int passCheckReservedLock(sqlite3_file* p, int* out) { return belowMethods(p)->xCheckReservedLock(below(p), out); }
int passFileControl(sqlite3_file* p, int op, void* arg) { return belowMethods(p)->xFileControl(below(p), op, arg); }
int passSectorSize(sqlite3_file* p) { return belowMethods(p)->xSectorSize(below(p)); }
int passDeviceCharacteristics(sqlite3_file* p) { return belowMethods(p)->xDeviceCharacteristics(below(p)); }
int passShmMap(sqlite3_file* p, int region, int size, int extend, void volatile** out) {
    const sqlite3_io_methods* m = belowMethods(p);
    if (m->iVersion < 2 || !m->xShmMap) return SQLITE_IOERR_SHMMAP;
    return m->xShmMap(below(p), region, size, extend, out);
}
int passShmLock(sqlite3_file* p, int offset, int n, int flags) {
    const sqlite3_io_methods* m = belowMethods(p);
    if (m->iVersion < 2 || !m->xShmLock) return SQLITE_IOERR_SHMLOCK;
    return m->xShmLock(below(p), offset, n, flags);
}
void passShmBarrier(sqlite3_file* p) {
    const sqlite3_io_methods* m = belowMethods(p);
    if (m->iVersion >= 2 && m->xShmBarrier) m->xShmBarrier(below(p));
}
int passShmUnmap(sqlite3_file* p, int deleteFlag) {
    const sqlite3_io_methods* m = belowMethods(p);
    if (m->iVersion < 2 || !m->xShmUnmap) return SQLITE_OK;
    return m->xShmUnmap(below(p), deleteFlag);
}
int passFetch(sqlite3_file* p, sqlite3_int64 off, int amt, void** out) {
    const sqlite3_io_methods* m = belowMethods(p);
    if (m->iVersion < 3 || !m->xFetch) {
        *out = nullptr;
        return SQLITE_OK;
    }
    return m->xFetch(below(p), off, amt, out);
}
int passUnfetch(sqlite3_file* p, sqlite3_int64 off, void* page) {
    const sqlite3_io_methods* m = belowMethods(p);
    if (m->iVersion < 3 || !m->xUnfetch) return SQLITE_OK;
    return m->xUnfetch(below(p), off, page);
}

const sqlite3_io_methods g_passMethods = {
    3, passClose, passRead, passWrite, passTruncate, passSync, passFileSize, passLock, passUnlock,
    passCheckReservedLock, passFileControl, passSectorSize, passDeviceCharacteristics, passShmMap, passShmLock,
    passShmBarrier, passShmUnmap, passFetch, passUnfetch};

// ------------------------------------------------------------ log files

int logClose(sqlite3_file* p) {
    File* f = self(p);
    const int flushed = flush(f);
    sqlite3_free(f->data);
    f->data = nullptr;
    const int rc = passClose(p);
    return flushed != SQLITE_OK ? flushed : rc;
}

int logRead(sqlite3_file* p, void* buf, int amt, sqlite3_int64 off) {
    File* f = self(p);
    if (f->used > 0 && off < f->start + f->used && off + amt > f->start) {
        const int rc = flush(f);
        if (rc != SQLITE_OK) return rc;
    }
    return passRead(p, buf, amt, off);
}

int logWrite(sqlite3_file* p, const void* buf, int amt, sqlite3_int64 off) {
    File* f = self(p);
    // A frame header gives the database's size after a commit (bytes 4-7) in
    // the last frame of a transaction only, and 0 in every other; the frame's
    // page follows it.
    bool closesCommit = false;
    if (amt == kFrameHeaderSize && off >= kLogHeaderSize) {
        const auto* b = static_cast<const unsigned char*>(buf);
        f->commitFrame = (b[4] | b[5] | b[6] | b[7]) != 0;
    } else if (f->commitFrame) {
        closesCommit = true;
        f->commitFrame = false;
    }
    if (f->used > 0 && off == f->start + f->used && f->used + amt <= kCapacity) {
        std::memcpy(f->data + f->used, buf, size_t(amt));
        f->used += amt;
    } else {
        const int rc = flush(f);
        if (rc != SQLITE_OK) return rc;
        if (amt >= kCapacity) return passWrite(p, buf, amt, off);
        std::memcpy(f->data, buf, size_t(amt));
        f->start = off;
        f->used = amt;
    }
    return closesCommit ? flush(f) : SQLITE_OK;
}

int logTruncate(sqlite3_file* p, sqlite3_int64 size) {
    const int rc = flush(self(p));
    return rc != SQLITE_OK ? rc : passTruncate(p, size);
}

int logSync(sqlite3_file* p, int flags) {
    const int rc = flush(self(p));
    return rc != SQLITE_OK ? rc : passSync(p, flags);
}

int logFileSize(sqlite3_file* p, sqlite3_int64* size) {
    const int rc = flush(self(p));
    return rc != SQLITE_OK ? rc : passFileSize(p, size);
}

int logFileControl(sqlite3_file* p, int op, void* arg) {
    const int rc = flush(self(p));
    return rc != SQLITE_OK ? rc : passFileControl(p, op, arg);
}

int logFetch(sqlite3_file* p, sqlite3_int64 off, int amt, void** out) {
    const int rc = flush(self(p));
    if (rc != SQLITE_OK) {
        *out = nullptr;
        return rc;
    }
    return passFetch(p, off, amt, out);
}

const sqlite3_io_methods g_logMethods = {
    3, logClose, logRead, logWrite, logTruncate, logSync, logFileSize, passLock, passUnlock,
    passCheckReservedLock, logFileControl, passSectorSize, passDeviceCharacteristics, passShmMap, passShmLock,
    passShmBarrier, passShmUnmap, logFetch, passUnfetch};

// ------------------------------------------------------------ the layer

int vfsOpen(sqlite3_vfs*, const char* name, sqlite3_file* p, int flags, int* outFlags) {
    File* f = self(p);
    f->below = reinterpret_cast<sqlite3_file*>(f + 1);
    f->data = nullptr;
    f->start = 0;
    f->used = 0;
    f->commitFrame = false;
    std::memset(f->below, 0, size_t(g_below->szOsFile));
    const int rc = g_below->xOpen(g_below, name, f->below, flags, outFlags);
    if (!f->below->pMethods) {
        p->pMethods = nullptr;
        return rc;
    }
    if (rc == SQLITE_OK && (flags & SQLITE_OPEN_WAL)) f->data = static_cast<char*>(sqlite3_malloc(kCapacity));
    p->pMethods = f->data ? &g_logMethods : &g_passMethods;
    return rc;
}

int vfsDelete(sqlite3_vfs*, const char* name, int syncDir) { return g_below->xDelete(g_below, name, syncDir); }
int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_below->xAccess(g_below, name, flags, out);
}
int vfsFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return g_below->xFullPathname(g_below, name, n, out);
}
void* vfsDlOpen(sqlite3_vfs*, const char* name) { return g_below->xDlOpen(g_below, name); }
void vfsDlError(sqlite3_vfs*, int n, char* out) { g_below->xDlError(g_below, n, out); }
void (*vfsDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return g_below->xDlSym(g_below, handle, symbol);
}
void vfsDlClose(sqlite3_vfs*, void* handle) { g_below->xDlClose(g_below, handle); }
int vfsRandomness(sqlite3_vfs*, int n, char* out) { return g_below->xRandomness(g_below, n, out); }
int vfsSleep(sqlite3_vfs*, int micro) { return g_below->xSleep(g_below, micro); }
int vfsCurrentTime(sqlite3_vfs*, double* out) { return g_below->xCurrentTime(g_below, out); }
int vfsGetLastError(sqlite3_vfs*, int n, char* out) {
    return g_below->xGetLastError ? g_below->xGetLastError(g_below, n, out) : 0;
}
int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return g_below->xCurrentTimeInt64(g_below, out); }
int vfsSetSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call) {
    return g_below->xSetSystemCall(g_below, name, call);
}
sqlite3_syscall_ptr vfsGetSystemCall(sqlite3_vfs*, const char* name) { return g_below->xGetSystemCall(g_below, name); }
const char* vfsNextSystemCall(sqlite3_vfs*, const char* name) { return g_below->xNextSystemCall(g_below, name); }

} // namespace walbuffer

void installWalWriteBuffer() {
    using namespace walbuffer;
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_vfs* b = sqlite3_vfs_find(nullptr);
        if (!b || !b->xOpen) return;
        g_below = b;
        sqlite3_vfs& v = g_vfs;
        std::memset(&v, 0, sizeof v);
        v.iVersion = b->iVersion < 3 ? b->iVersion : 3;
        v.szOsFile = int(sizeof(File)) + b->szOsFile;
        v.mxPathname = b->mxPathname;
        v.zName = "varnok";
        v.xOpen = vfsOpen;
        v.xDelete = vfsDelete;
        v.xAccess = vfsAccess;
        v.xFullPathname = vfsFullPathname;
        v.xDlOpen = b->xDlOpen ? vfsDlOpen : nullptr;
        v.xDlError = b->xDlError ? vfsDlError : nullptr;
        v.xDlSym = b->xDlSym ? vfsDlSym : nullptr;
        v.xDlClose = b->xDlClose ? vfsDlClose : nullptr;
        v.xRandomness = vfsRandomness;
        v.xSleep = vfsSleep;
        v.xCurrentTime = vfsCurrentTime;
        v.xGetLastError = vfsGetLastError;
        if (v.iVersion >= 2) v.xCurrentTimeInt64 = b->xCurrentTimeInt64 ? vfsCurrentTimeInt64 : nullptr;
        if (v.iVersion >= 3) {
            v.xSetSystemCall = b->xSetSystemCall ? vfsSetSystemCall : nullptr;
            v.xGetSystemCall = b->xGetSystemCall ? vfsGetSystemCall : nullptr;
            v.xNextSystemCall = b->xNextSystemCall ? vfsNextSystemCall : nullptr;
        }
        if (sqlite3_vfs_register(&v, 1) == SQLITE_OK) g_installed = true;
    });
}

bool walWriteBufferInstalled() { return walbuffer::g_installed.load(); }

} // namespace db
