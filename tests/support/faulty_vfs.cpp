#include "support/faulty_vfs.h"

#include <sqlcipher/sqlite3.h>

#include <QByteArray>

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace ros::test {

namespace {

struct State {
    sqlite3_vfs* real = nullptr;
    sqlite3_vfs shim{};
    sqlite3_io_methods methods{};
    QByteArray part;
    ScopedDiskFault::Mode mode = ScopedDiskFault::Mode::Full;
    sqlite3_int64 left = 0;
    int readsLeft = 0;
    int faults = 0;
    std::function<void()> onRead;
};
State g;

struct File {
    sqlite3_file base;
    sqlite3_file* real;
    bool faulty;
};

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

int xClose(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 o)
{
    if (reinterpret_cast<File*>(f)->faulty && g.onRead) g.onRead();
    if (reinterpret_cast<File*>(f)->faulty && g.mode == ScopedDiskFault::Mode::Unreadable) {
        if (g.readsLeft > 0) {
            --g.readsLeft;
            return real(f)->pMethods->xRead(real(f), p, n, o);
        }
        ++g.faults;
        return SQLITE_IOERR_READ;
    }
    return real(f)->pMethods->xRead(real(f), p, n, o);
}
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 o)
{
    using Mode = ScopedDiskFault::Mode;
    if (reinterpret_cast<File*>(f)->faulty) {
        switch (g.mode) {
        case Mode::Free:
        case Mode::Unreadable:
        case Mode::ClosedFolder:
            break;
        case Mode::Full:
            ++g.faults;
            return SQLITE_FULL;
        case Mode::Little:
            if (g.left < n) {
                ++g.faults;
                return SQLITE_FULL;
            }
            g.left -= n;
            break;
        case Mode::Garble: {
            ++g.faults;
            std::vector<unsigned char> garbled(static_cast<const unsigned char*>(p),
                                               static_cast<const unsigned char*>(p) + n);
            for (size_t i = 0; i < garbled.size(); i += 7) garbled[i] ^= 0x5a;
            return real(f)->pMethods->xWrite(real(f), garbled.data(), n, o);
        }
        }
    }
    return real(f)->pMethods->xWrite(real(f), p, n, o);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
int xSync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int xLock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
int xUnlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int xShmMap(sqlite3_file* f, int i, int sz, int w, void volatile** pp)
{
    return real(f)->pMethods->xShmMap(real(f), i, sz, w, pp);
}
int xShmLock(sqlite3_file* f, int o, int n, int fl) { return real(f)->pMethods->xShmLock(real(f), o, n, fl); }
void xShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int xShmUnmap(sqlite3_file* f, int d) { return real(f)->pMethods->xShmUnmap(real(f), d); }

int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* file = reinterpret_cast<File*>(f);
    file->base.pMethods = nullptr;
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->faulty = g.part.isEmpty() || (name && std::strstr(name, g.part.constData()) != nullptr);
    if (file->faulty && g.mode == ScopedDiskFault::Mode::ClosedFolder && name && (flags & SQLITE_OPEN_CREATE)) {
        int exists = 0;
        if (g.real->xAccess(g.real, name, SQLITE_ACCESS_EXISTS, &exists) == SQLITE_OK && !exists) {
            ++g.faults;
            return SQLITE_CANTOPEN;
        }
    }
    const int rc = g.real->xOpen(g.real, name, file->real, flags, outFlags);
    if (rc == SQLITE_OK && file->real->pMethods) file->base.pMethods = &g.methods;
    return rc;
}

int xDelete(sqlite3_vfs*, const char* n, int s) { return g.real->xDelete(g.real, n, s); }
int xAccess(sqlite3_vfs*, const char* n, int f, int* o) { return g.real->xAccess(g.real, n, f, o); }
int xFullPathname(sqlite3_vfs*, const char* n, int s, char* o) { return g.real->xFullPathname(g.real, n, s, o); }
void* xDlOpen(sqlite3_vfs*, const char* n) { return g.real->xDlOpen(g.real, n); }
void xDlError(sqlite3_vfs*, int n, char* m) { g.real->xDlError(g.real, n, m); }
void (*xDlSym(sqlite3_vfs*, void* h, const char* s))(void) { return g.real->xDlSym(g.real, h, s); }
void xDlClose(sqlite3_vfs*, void* h) { g.real->xDlClose(g.real, h); }
int xRandomness(sqlite3_vfs*, int n, char* o) { return g.real->xRandomness(g.real, n, o); }
int xSleep(sqlite3_vfs*, int us) { return g.real->xSleep(g.real, us); }
int xCurrentTime(sqlite3_vfs*, double* t) { return g.real->xCurrentTime(g.real, t); }
int xGetLastError(sqlite3_vfs*, int n, char* o) { return g.real->xGetLastError(g.real, n, o); }

}  // namespace

ScopedDiskFault::ScopedDiskFault(const QString& pathPart, Mode mode)
{
    sqlite3_initialize();
    g.real = sqlite3_vfs_find(nullptr);
    g.part = pathPart.toUtf8();
    g.mode = mode;
    g.faults = 0;
    g.left = 0;
    g.readsLeft = 0;
    g.onRead = nullptr;
    g.methods = sqlite3_io_methods{};
    g.methods.iVersion = 2;  // shared memory passed on, no memory mapping
    g.methods.xClose = xClose;
    g.methods.xRead = xRead;
    g.methods.xWrite = xWrite;
    g.methods.xTruncate = xTruncate;
    g.methods.xSync = xSync;
    g.methods.xFileSize = xFileSize;
    g.methods.xLock = xLock;
    g.methods.xUnlock = xUnlock;
    g.methods.xCheckReservedLock = xCheckReservedLock;
    g.methods.xFileControl = xFileControl;
    g.methods.xSectorSize = xSectorSize;
    g.methods.xDeviceCharacteristics = xDeviceCharacteristics;
    g.methods.xShmMap = xShmMap;
    g.methods.xShmLock = xShmLock;
    g.methods.xShmBarrier = xShmBarrier;
    g.methods.xShmUnmap = xShmUnmap;
    g.shim = sqlite3_vfs{};
    g.shim.iVersion = 1;
    g.shim.szOsFile = static_cast<int>(sizeof(File)) + g.real->szOsFile;
    g.shim.mxPathname = g.real->mxPathname;
    g.shim.zName = "ros_test_faulty";
    g.shim.xOpen = xOpen;
    g.shim.xDelete = xDelete;
    g.shim.xAccess = xAccess;
    g.shim.xFullPathname = xFullPathname;
    g.shim.xDlOpen = xDlOpen;
    g.shim.xDlError = xDlError;
    g.shim.xDlSym = xDlSym;
    g.shim.xDlClose = xDlClose;
    g.shim.xRandomness = xRandomness;
    g.shim.xSleep = xSleep;
    g.shim.xCurrentTime = xCurrentTime;
    g.shim.xGetLastError = xGetLastError;
    sqlite3_vfs_register(&g.shim, 1);
}

ScopedDiskFault::~ScopedDiskFault()
{
    g.onRead = nullptr;
    sqlite3_vfs_unregister(&g.shim);
    sqlite3_vfs_register(g.real, 1);
}

void ScopedDiskFault::setMode(Mode mode) { g.mode = mode; }
void ScopedDiskFault::setBytesLeft(std::int64_t bytes) { g.left = bytes; }
std::int64_t ScopedDiskFault::bytesLeft() const { return g.left; }
void ScopedDiskFault::setReadsLeft(int reads) { g.readsLeft = reads; }
void ScopedDiskFault::setOnRead(std::function<void()> onRead) { g.onRead = std::move(onRead); }
int ScopedDiskFault::readsLeft() const { return g.readsLeft; }
int ScopedDiskFault::faults() const { return g.faults; }

}  // namespace ros::test
