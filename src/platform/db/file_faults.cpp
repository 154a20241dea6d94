/*
 * Registers a forwarding file layer that passes calls to the engine's default one and remembers
 * disk failures on their way back. WatchFileFaults() has to run before the databases to be watched
 * are opened, since it fills the method tables and makes this layer the default. Each opened file
 * is then a File wrapper whose methods call the real file behind it and send selected results
 * through noted(). That keeps the code in a variable of the thread, which TakeFileFault() reads
 * and clears.
 */
#include "platform/db/file_faults.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <utility>

namespace ros::db::detail {

namespace {

// Null until the default layer has been found, so it also tells WatchFileFaults() whether the work
// is already done.
sqlite3_vfs* gReal = nullptr;
// The engine keeps pointers to this object and to the tables below, so they need static storage
// and must not change once registered.
sqlite3_vfs gWatch{};
// One table per version of the file methods below: a file gets the one of
// the version its own layer has.
sqlite3_io_methods gMethods[3]{};
// A later success does not clear it, so a fault is still there after the engine has carried on
// with other calls.
thread_local int tFault = 0;

// A failure of the disk, as opposed to the ordinary answers of a file
// layer (a read past the end, the removal of a file that is not there, a
// lock held elsewhere).
int noted(int rc)
{
    // The low byte of an extended code is its primary code: SQLITE_IOERR_WRITE is 778, or 0x30A,
    // and gives 10, SQLITE_IOERR. The full code is what is kept.
    const int primary = rc & 0xff;
    if ((primary == SQLITE_IOERR && rc != SQLITE_IOERR_SHORT_READ && rc != SQLITE_IOERR_DELETE_NOENT) || primary == SQLITE_FULL ||
        primary == SQLITE_CANTOPEN)
        tFault = rc;
    return rc;
}

// The engine sees this block as a plain sqlite3_file, so base must stay the first member. The real
// layer's own file object lies directly behind the struct.
struct File {
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
// Needs a real file with methods set; xOpen() ensures this by giving the wrapper methods only in
// that case.
const sqlite3_io_methods& of(sqlite3_file* f) { return *real(f)->pMethods; }

int xClose(sqlite3_file* f) { return noted(of(f).xClose(real(f))); }
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 o) { return noted(of(f).xRead(real(f), p, n, o)); }
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 o) { return noted(of(f).xWrite(real(f), p, n, o)); }
int xTruncate(sqlite3_file* f, sqlite3_int64 size) { return noted(of(f).xTruncate(real(f), size)); }
int xSync(sqlite3_file* f, int flags) { return noted(of(f).xSync(real(f), flags)); }
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return noted(of(f).xFileSize(real(f), size)); }
// From here to xUnfetch() results are forwarded without noted(), so failures of locking, shared
// memory and mapping reach the engine but not TakeFileFault().
int xLock(sqlite3_file* f, int l) { return of(f).xLock(real(f), l); }
int xUnlock(sqlite3_file* f, int l) { return of(f).xUnlock(real(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return of(f).xCheckReservedLock(real(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) { return of(f).xFileControl(real(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return of(f).xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return of(f).xDeviceCharacteristics(real(f)); }
int xShmMap(sqlite3_file* f, int i, int size, int extend, void volatile** pp)
{
    return of(f).xShmMap(real(f), i, size, extend, pp);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) { return of(f).xShmLock(real(f), offset, n, flags); }
void xShmBarrier(sqlite3_file* f) { of(f).xShmBarrier(real(f)); }
int xShmUnmap(sqlite3_file* f, int deleteFlag) { return of(f).xShmUnmap(real(f), deleteFlag); }
int xFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** pp) { return of(f).xFetch(real(f), o, n, pp); }
int xUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return of(f).xUnfetch(real(f), o, p); }

int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* file = reinterpret_cast<File*>(f);
    // This is the first byte after the wrapper, offset 16 on a 64-bit system; szOsFile reserves
    // the room for it.
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    // Cleared first, so that a real open which fails before setting it leaves a null and not
    // leftover memory.
    file->real->pMethods = nullptr;
    const int rc = gReal->xOpen(gReal, name, file->real, flags, outFlags);
    // The engine closes a file whose methods are set, opened or not.
    const sqlite3_io_methods* m = file->real->pMethods;
    // The wrapper must not claim a higher version than the real file has, or the engine would call
    // methods that are not there. Version 2 takes gMethods[1]; a version above 3 is clamped and
    // takes gMethods[2].
    file->base.pMethods = m ? &gMethods[std::clamp(m->iVersion, 1, 3) - 1] : nullptr;
    return noted(rc);
}
int xDelete(sqlite3_vfs*, const char* name, int sync) { return noted(gReal->xDelete(gReal, name, sync)); }
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return gReal->xAccess(gReal, name, flags, out); }
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) { return gReal->xFullPathname(gReal, name, n, out); }
void* xDlOpen(sqlite3_vfs*, const char* name) { return gReal->xDlOpen(gReal, name); }
void xDlError(sqlite3_vfs*, int n, char* out) { gReal->xDlError(gReal, n, out); }
void (*xDlSym(sqlite3_vfs*, void* h, const char* symbol))(void) { return gReal->xDlSym(gReal, h, symbol); }
void xDlClose(sqlite3_vfs*, void* h) { gReal->xDlClose(gReal, h); }
int xRandomness(sqlite3_vfs*, int n, char* out) { return gReal->xRandomness(gReal, n, out); }
int xSleep(sqlite3_vfs*, int us) { return gReal->xSleep(gReal, us); }
int xCurrentTime(sqlite3_vfs*, double* t) { return gReal->xCurrentTime(gReal, t); }
int xGetLastError(sqlite3_vfs*, int n, char* out) { return gReal->xGetLastError(gReal, n, out); }
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return gReal->xCurrentTimeInt64(gReal, t); }

}  // namespace

void WatchFileFaults()
{
    if (gReal) return;
    sqlite3_initialize();
    // Must be fetched before gWatch becomes the default, otherwise the layer would find itself and
    // forward to itself.
    gReal = sqlite3_vfs_find(nullptr);
    if (!gReal) return;
    for (int v = 1; v <= 3; ++v) {
        sqlite3_io_methods& m = gMethods[v - 1];
        m.iVersion = v;
        m.xClose = xClose;
        m.xRead = xRead;
        m.xWrite = xWrite;
        m.xTruncate = xTruncate;
        m.xSync = xSync;
        m.xFileSize = xFileSize;
        m.xLock = xLock;
        m.xUnlock = xUnlock;
        m.xCheckReservedLock = xCheckReservedLock;
        m.xFileControl = xFileControl;
        m.xSectorSize = xSectorSize;
        m.xDeviceCharacteristics = xDeviceCharacteristics;
        // Shared memory came with version 2 of the methods and mapping with version 3; in the
        // lower tables these pointers stay null.
        if (v >= 2) {
            m.xShmMap = xShmMap;
            m.xShmLock = xShmLock;
            m.xShmBarrier = xShmBarrier;
            m.xShmUnmap = xShmUnmap;
        }
        if (v >= 3) {
            m.xFetch = xFetch;
            m.xUnfetch = xUnfetch;
        }
    }
    // Version 3 of a file layer adds the system call methods, which are not forwarded here, so at
    // most 2 is declared.
    gWatch.iVersion = std::min(gReal->iVersion, 2);
    // The engine allocates this many bytes per file, and both the wrapper and the real file must
    // fit.
    gWatch.szOsFile = static_cast<int>(sizeof(File)) + gReal->szOsFile;
    gWatch.mxPathname = gReal->mxPathname;
    gWatch.zName = "ros_watched";
    gWatch.xOpen = xOpen;
    gWatch.xDelete = xDelete;
    gWatch.xAccess = xAccess;
    gWatch.xFullPathname = xFullPathname;
    gWatch.xDlOpen = xDlOpen;
    gWatch.xDlError = xDlError;
    gWatch.xDlSym = xDlSym;
    gWatch.xDlClose = xDlClose;
    gWatch.xRandomness = xRandomness;
    gWatch.xSleep = xSleep;
    gWatch.xCurrentTime = xCurrentTime;
    gWatch.xGetLastError = xGetLastError;
    if (gWatch.iVersion >= 2) gWatch.xCurrentTimeInt64 = xCurrentTimeInt64;
    // The 1 makes this the default layer, so connections that name none go through it.
    sqlite3_vfs_register(&gWatch, 1);
}

int TakeFileFault() { return std::exchange(tFault, 0); }

}  // namespace ros::db::detail
