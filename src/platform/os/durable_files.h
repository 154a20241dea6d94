// Renames, links and removals of database files that last: after each the
// folder holding the name is synced, so that once a call has returned no
// power cut brings the old name back; a copy kept under a second name is
// synced before it takes that name. Every database file of the program is
// renamed, linked and removed through these calls. A folder that cannot be
// synced makes the call fail (the change may not survive a power cut); the
// failure is written to the log installed with SetFailureLog.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace ros::durable {

// Rename from to to, replacing a file there in one step; then both folders
// are synced. When both names already lead to the same file the first
// name is removed. False with the system's reason in *why; *renamed (when
// given) tells whether the name changed all the same (the rename was made
// and only the folder's sync failed).
bool Rename(const QString& from, const QString& to, QString* why = nullptr, bool* renamed = nullptr);

// A second name for a file: a hard link, or where the file system can make
// none (another device, a file system without links), a copy as CopyFile
// makes it (so `to` names a whole file or nothing). The name must be free:
// a name taken meanwhile is refused, never replaced. The modification time
// is kept. False with the reason in *why, nothing left under `to`.
bool KeepSecondName(const QString& existing, const QString& to, QString* why = nullptr);

// A copy of the file from under `to` that lasts: written to `to` + ".part"
// and synced through the one descriptor it was written with, every result
// checked (a write-back error is told to that descriptor only), then
// renamed to `to` and the folder synced. With replace false a name taken
// is refused (EEXIST), never replaced. The copy has from's mode (less the
// creation mask) and modification time. False with the reason in *why and
// the step in LastFailure() (from for a failed read, else `to`): no new
// name is then left under `to`, and nothing beside it (a file it replaced
// is gone all the same when only the folder's sync failed).
bool CopyFile(const QString& from, const QString& to, bool replace, QString* why = nullptr);

// CopyFile without replacing, the copy read back by check once it is
// written and synced, before it takes its name: check is given the file
// as it is then named and answers "" to let it take the name, else why
// not. A copy refused never takes the name (so it is never taken for a
// copy); it is removed, and when that fails too it is left under its
// temporary name ("<to>.part") with the removal's failure in
// LastFailure(). *why holds the check's reason, or the reason a step
// failed as for CopyFile.
enum class CheckedCopy { Made, Failed, Refused, RefusedAndLeft };
CheckedCopy CopyFileChecked(const QString& from, const QString& to, const std::function<QString(const QString& written)>& check,
                            QString* why = nullptr);

// Remove the name (a file or a symbolic link) and sync its folder. True
// when the name is gone, also when there was none; false (with the reason)
// when it is still there or its folder could not be synced.
bool Remove(const QString& path, QString* why = nullptr);

// Write bytes as the whole new content of path: a temporary file beside it
// ("<name>.XXXXXX", readable and writable by its owner only) is written,
// synced and renamed over path, and the folder synced. False with the
// reason; the old file is then as it was and no temporary is left.
bool WriteFile(const QString& path, const QByteArray& bytes, QString* why = nullptr);

// Flush a file's data to the disk; false when it cannot be opened or
// synced.
bool SyncFile(const QString& path);
// Flush the folder that holds path (the names in it).
bool SyncFolderOf(const QString& path);

// The last failure of these calls in this thread: the system's error
// number and the file or folder the failing step was made on (a folder for
// a folder's sync), for a message that names both.
struct Failure {
    int error = 0;
    QString path;
};
Failure LastFailure();

// The suffix of a copy being written (CopyFile, KeepSecondName).
inline constexpr char kPartSuffix[] = ".part";

// Where the failures of these calls are written (nullptr: nowhere). The
// program installs its log.
using FailureLog = void (*)(const QString& line);
void SetFailureLog(FailureLog log);

// For the tests that cut the program off: called before every rename,
// link, removal, write and sync made here (nullptr: none).
using StepHook = void (*)();
void SetStepHook(StepHook hook);

// For the tests of failing disks: asked before every step; a non-zero
// errno makes the step fail with it (nullptr: none).
enum class Step { Create, Rename, Link, Remove, Write, SyncFile, SyncFolder };
using FaultHook = int (*)(Step step, const QByteArray& path);
void SetFaultHook(FaultHook hook);

// Whether new files can be made in folder, as far as the system tells
// without making one (a read-only mount, a folder the user may not write):
// 0, or the error number. The failing-disk tests' hook is asked first, as
// for a Create step on the folder, so that they can stand in for a
// read-only folder.
int CreateRefused(const QString& folder);

}  // namespace ros::durable
