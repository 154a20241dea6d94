// A full disk for tests: a file-system layer of the database engine that
// passes everything to the real one, except that writes fail with the
// engine's "database or disk is full" while the disk is full. Every
// connection opened while a FullDisk exists goes through it; connections
// already open keep the real layer.
#pragma once

#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC 1
#endif
#include <sqlcipher/sqlite3.h>

namespace ros::test {

class FullDisk {
public:
    enum class Mode {
        Free,    // nothing fails
        Little,  // writes fail once the bytes left (setBytesLeft) are used up
        All,     // every write fails
    };

    FullDisk()
    {
        sqlite3_initialize();
        State& s = state();
        if (!s.real) {
            s.real = sqlite3_vfs_find(nullptr);
            s.vfs = *s.real;
            s.vfs.pNext = nullptr;
            s.vfs.zName = "rostario-full-disk";
            s.vfs.szOsFile = static_cast<int>(sizeof(File)) + s.real->szOsFile;
            s.vfs.xOpen = &open;
        }
        s.mode = Mode::Free;
        s.refused = 0;
        sqlite3_vfs_register(&s.vfs, 1);
    }
    ~FullDisk()
    {
        State& s = state();
        s.mode = Mode::Free;
        sqlite3_vfs_register(s.real, 1);  // the real layer is the default again
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    void setMode(Mode m) { state().mode = m; }
    // The room left for Mode::Little: every byte written counts.
    void setBytesLeft(sqlite3_int64 n) { state().left = n; }
    sqlite3_int64 bytesLeft() const { return state().left; }
    // Writes refused so far.
    int refused() const { return state().refused; }

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };
    struct State {
        sqlite3_vfs* real = nullptr;
        sqlite3_vfs vfs{};
        Mode mode = Mode::Free;
        sqlite3_int64 left = 0;
        int refused = 0;
    };
    static State& state()
    {
        static State s;
        return s;
    }
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int close(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
    static int read(sqlite3_file* f, void* p, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), p, n, o); }
    static int write(sqlite3_file* f, const void* p, int n, sqlite3_int64 o)
    {
        State& s = state();
        if (s.mode == Mode::All || (s.mode == Mode::Little && s.left < n)) {
            ++s.refused;
            return SQLITE_FULL;
        }
        if (s.mode == Mode::Little) s.left -= n;
        return real(f)->pMethods->xWrite(real(f), p, n, o);
    }
    static int truncate(sqlite3_file* f, sqlite3_int64 n) { return real(f)->pMethods->xTruncate(real(f), n); }
    static int sync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
    static int fileSize(sqlite3_file* f, sqlite3_int64* n) { return real(f)->pMethods->xFileSize(real(f), n); }
    static int lock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
    static int unlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
    static int checkReserved(sqlite3_file* f, int* r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); }
    static int fileControl(sqlite3_file* f, int op, void* a) { return real(f)->pMethods->xFileControl(real(f), op, a); }
    static int sectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
    static int deviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
    static int shmMap(sqlite3_file* f, int i, int sz, int w, void volatile** pp)
    {
        return real(f)->pMethods->xShmMap(real(f), i, sz, w, pp);
    }
    static int shmLock(sqlite3_file* f, int o, int n, int fl) { return real(f)->pMethods->xShmLock(real(f), o, n, fl); }
    static void shmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
    static int shmUnmap(sqlite3_file* f, int d) { return real(f)->pMethods->xShmUnmap(real(f), d); }

    static const sqlite3_io_methods* methods()
    {
        static const sqlite3_io_methods m = {
            2, &close, &read, &write, &truncate, &sync, &fileSize, &lock, &unlock, &checkReserved, &fileControl,
            &sectorSize, &deviceCharacteristics, &shmMap, &shmLock, &shmBarrier, &shmUnmap, nullptr, nullptr,
        };
        return &m;
    }

    static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
    {
        File* p = reinterpret_cast<File*>(file);
        p->real = reinterpret_cast<sqlite3_file*>(p + 1);
        sqlite3_vfs* r = state().real;
        const int rc = r->xOpen(r, name, p->real, flags, outFlags);
        p->base.pMethods = rc == SQLITE_OK && p->real->pMethods ? methods() : nullptr;
        return rc;
    }
};

}  // namespace ros::test
