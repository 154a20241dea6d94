// The two ends of the program's use of a database: the in-use check at
// start-up and the release of the database.
//
// A database is in use while a process holds the lock file "<file>.lock"
// beside it (a QLockFile; beside the file a symbolic link leads to) or a
// lock on the database file itself, which follows the file through hard
// links and other folders' views of it. The program takes both with its
// in-use check and keeps them until it releases the database for good; a
// lock left by a process that no longer runs does not count.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace ros {

// The lock file of a database: "<file>.lock" beside the file itself
// (symbolic links resolved).
QString DbLockPath(const QString& file);

// What the lock file beside a database tells of its holder.
struct DbLockInfo {
    enum class Kind {
        Free,        // no lock file
        Ours,        // this process holds it
        Unreadable,  // empty, garbage, unreadable or a folder: nobody's lock
        Dead,        // written on this computer by a process that has ended (its
                     // number may belong to another program now)
        Live,        // held by a running process on this computer
        Orphan,      // names a running process on this computer that does not
                     // hold it (a copy of a program folder made while it ran)
        OtherHost,   // written on another computer: cannot be checked from here
    };
    Kind kind = Kind::Free;
    QString lockPath;
    qint64 pid = 0;
    QString host;
    QString app;
    QDateTime written;  // the lock file's modification time
    bool byOtherName = false;  // the file itself is locked by another holder
};
DbLockInfo InspectDbLock(const QString& file);
// The holder as lines for a message: computer, process, age (by the
// program's clock) and the lock file's path.
QString DescribeDbLock(const DbLockInfo& info);

// True when the database must not be used: another running process holds
// it, or its lock names another computer or another folder's program and
// the user did not confirm its removal. Otherwise this process takes the
// lock (when it does not hold it already) and keeps it. A lock that is
// nobody's (unreadable, or left by an ended process) is removed with a log
// line. The refusal holds in debug mode too.
bool ChkUsingDb(const QString& file);
// The in-use check, told apart: free (this process holds the lock now), in
// use, or no lock can be made beside the file (a read-only folder, one the
// user may not write; the reason is written to the logs). The program
// writes its databases, so the last refuses the database as the second
// does: it is never used unlocked.
enum class DbUse { Free, InUse, CannotLock };
DbUse CheckDbUse(const QString& file);
// The text of the in-use box: the database, its holder and the lock file;
// after a check that could make no lock, DbUnlockableMessage.
QString DbInUseMessage(const QString& file);
// The folder of a database's lock, that it cannot be written and why, and
// that the database cannot be used (after CheckDbUse gave CannotLock).
QString DbUnlockableMessage(const QString& file);
// A folder's refusal of new files in words: read-only, not permitted, or
// the system's text for the error number.
QString FolderRefusalText(int error);
// True when the lock beside file is held by a running process, or names
// another computer or another folder's running program; takes nothing.
bool IsFileLocked(const QString& file);
// Give up this process's lock of a database (or of all of them).
void ReleaseDbLock(const QString& file);
void ReleaseAllDbLocks();
// Give up every lock of this process but those of the files named.
void ReleaseDbLocksExcept(const QStringList& keep);
// Whether this process holds the lock of file.
bool HoldsDbLock(const QString& file);

// The lock of a database that a step takes for itself: made before the
// step's in-use check, it gives the lock up again at the end of the scope
// however the scope ends (an exception's way too), unless keep() says the
// step stands; a lock this process held before is left alone.
class StepDbLock {
public:
    explicit StepDbLock(const QString& file) : file_(file), release_(!HoldsDbLock(file)) {}
    ~StepDbLock()
    {
        if (release_) ReleaseDbLock(file_);
    }
    StepDbLock(const StepDbLock&) = delete;
    StepDbLock& operator=(const StepDbLock&) = delete;
    void keep() { release_ = false; }

private:
    QString file_;
    bool release_;
};

// Put the file replacement in place of the database file in one durable
// rename. When this process holds the lock of file, the file that takes
// the name is locked before it does, so that the database is locked at
// every moment and its lock follows it to the new file (the file replaced
// stays locked while the lock is held, should it come back). False with
// the reason in *why when the new file cannot be locked (another process
// holds it) or the rename fails; *renamed as for durable::Rename.
bool ReplaceLockedDb(const QString& replacement, const QString& file, QString* why = nullptr, bool* renamed = nullptr);

// Release the database on both sides: close the program's connections,
// then let the workbook close its own access (when the workbook is shown).
void CloseDb();
// The workbook's side of CloseDb, installed by the workbook; it runs only
// while the workbook is visible (the workbook decides).
void SetCloseDbWorkbookHook(std::function<void()> hook);

}  // namespace ros
