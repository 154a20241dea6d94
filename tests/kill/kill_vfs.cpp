/*
 * Puts a counting layer between SQLite and the system's file access, so that a process can die or
 * pause just before a chosen change to its files. InstallKillCounter makes the layer the default
 * VFS and hooks the program's own file operations; both feed one counter through step(). Nothing
 * is counted until ArmKillAt or ArmPauseAt, each of which starts the count afresh. The state is
 * global and unguarded by a lock.
 */
#include "kill/kill_vfs.h"

#include "platform/os/durable_files.h"

#include <sqlcipher/sqlite3.h>

#include <csignal>
#include <cstdio>
#include <vector>

namespace ros::test {

namespace {

sqlite3_vfs* gReal = nullptr;
sqlite3_vfs gShim{};
sqlite3_io_methods gMethods{};
long gCount = 0;
long gAt = 0;
bool gArmed = false;
bool gPause = false;
std::vector<long> gFileSteps;

// One more moment of change: killed here when it is the chosen one.
void step()
{
    // Changes made while preparing, before arming, are let through uncounted.
    if (!gArmed) return;
    ++gCount;
    // With gAt 3, two moments pass and the third ends the process. With gAt 0 the condition never
    // holds and the moments are only counted.
    if (gAt > 0 && gCount >= gAt) {
        if (gPause) {
            // When pausing, the count runs on past gAt, so only the exact match stops; later
            // moments go through.
            if (gCount == gAt) PauseHere();
            return;
        }
        // SIGKILL cannot be caught and leaves buffered output unwritten, hence the flush first.
        std::fflush(nullptr);
        std::raise(SIGKILL);
    }
}

// A rename, link, removal or sync of the program's own: noted, as its
// moments are few among the engine's writes.
void fileStep()
{
    // step() has yet to count this moment, so its number is one ahead: with gCount at 4, 5 is
    // noted and step() then makes it 5.
    if (gArmed) gFileSteps.push_back(gCount + 1);
    step();
}

// What SQLite holds as its file handle. base must stay the first member, since the handle is cast
// to File and back.
struct File {
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

int xClose(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), p, n, o); }
// The step comes before the real write, so a kill at this moment leaves the write undone;
// xTruncate, xSync and xDelete keep the same order.
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 o)
{
    step();
    return real(f)->pMethods->xWrite(real(f), p, n, o);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    step();
    return real(f)->pMethods->xTruncate(real(f), size);
}
int xSync(sqlite3_file* f, int flags)
{
    step();
    return real(f)->pMethods->xSync(real(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
// Locks and reads change no file content and pass through uncounted.
int xLock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
int xUnlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }

int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* file = reinterpret_cast<File*>(f);
    file->base.pMethods = nullptr;
    // The real handle lives right behind File in the block SQLite allocates, for which szOsFile
    // below reserves the room.
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    const int rc = gReal->xOpen(gReal, name, file->real, flags, outFlags);
    // SQLite calls a handle's methods only when pMethods is set, so it stays null until the real
    // open has succeeded.
    if (rc == SQLITE_OK && file->real->pMethods) file->base.pMethods = &gMethods;
    return rc;
}
int xDelete(sqlite3_vfs*, const char* n, int s)
{
    step();  // deleting a journal is the commit itself
    return gReal->xDelete(gReal, n, s);
}
int xAccess(sqlite3_vfs*, const char* n, int f, int* o) { return gReal->xAccess(gReal, n, f, o); }
int xFullPathname(sqlite3_vfs*, const char* n, int s, char* o) { return gReal->xFullPathname(gReal, n, s, o); }
void* xDlOpen(sqlite3_vfs*, const char* n) { return gReal->xDlOpen(gReal, n); }
void xDlError(sqlite3_vfs*, int n, char* m) { gReal->xDlError(gReal, n, m); }
void (*xDlSym(sqlite3_vfs*, void* h, const char* s))(void) { return gReal->xDlSym(gReal, h, s); }
void xDlClose(sqlite3_vfs*, void* h) { gReal->xDlClose(gReal, h); }
int xRandomness(sqlite3_vfs*, int n, char* o) { return gReal->xRandomness(gReal, n, o); }
int xSleep(sqlite3_vfs*, int us) { return gReal->xSleep(gReal, us); }
int xCurrentTime(sqlite3_vfs*, double* t) { return gReal->xCurrentTime(gReal, t); }
int xGetLastError(sqlite3_vfs*, int n, char* o) { return gReal->xGetLastError(gReal, n, o); }

}  // namespace

void InstallKillCounter()
{
    // A second pass would find the shim itself as the default VFS and make it forward to itself
    // without end.
    if (gReal) return;
    sqlite3_initialize();
    gReal = sqlite3_vfs_find(nullptr);
    gMethods.iVersion = 1;  // no shared memory, no memory mapping
    gMethods.xClose = xClose;
    gMethods.xRead = xRead;
    gMethods.xWrite = xWrite;
    gMethods.xTruncate = xTruncate;
    gMethods.xSync = xSync;
    gMethods.xFileSize = xFileSize;
    gMethods.xLock = xLock;
    gMethods.xUnlock = xUnlock;
    gMethods.xCheckReservedLock = xCheckReservedLock;
    gMethods.xFileControl = xFileControl;
    gMethods.xSectorSize = xSectorSize;
    gMethods.xDeviceCharacteristics = xDeviceCharacteristics;
    gShim.iVersion = 1;
    gShim.szOsFile = static_cast<int>(sizeof(File)) + gReal->szOsFile;
    gShim.mxPathname = gReal->mxPathname;
    gShim.zName = "ros_test_kill";
    gShim.xOpen = xOpen;
    gShim.xDelete = xDelete;
    gShim.xAccess = xAccess;
    gShim.xFullPathname = xFullPathname;
    gShim.xDlOpen = xDlOpen;
    gShim.xDlError = xDlError;
    gShim.xDlSym = xDlSym;
    gShim.xDlClose = xDlClose;
    gShim.xRandomness = xRandomness;
    gShim.xSleep = xSleep;
    gShim.xCurrentTime = xCurrentTime;
    gShim.xGetLastError = xGetLastError;
    // The 1 makes it the default for connections opened from now on; those already open keep the
    // VFS they had.
    sqlite3_vfs_register(&gShim, 1);
    // The program's own renames, links, removals and syncs of its files.
    durable::SetStepHook(fileStep);
}

void ArmKillAt(long at)
{
    gCount = 0;
    gAt = at;
    gArmed = true;
    gPause = false;
    gFileSteps.clear();
}

void ArmPauseAt(long at)
{
    // ArmKillAt clears gPause, so the flag has to be set after it.
    ArmKillAt(at);
    gPause = true;
}

void PauseHere()
{
    std::printf("ROS_KILL_PAUSED\n");
    std::fflush(stdout);
    // End of input also ends the wait, so a parent that closes the pipe does not leave the process
    // hanging.
    for (int c = std::getchar(); c != '\n' && c != EOF; c = std::getchar()) {
    }
}

long KillStepsCounted() { return gCount; }

// Refers to the live list, which the next arming empties.
const std::vector<long>& KillFileSteps() { return gFileSteps; }

}  // namespace ros::test
