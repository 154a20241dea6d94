#include "store/db_release.h"

#include "common/state.h"
#include "platform/ui/ui.h"
#include "store/connections.h"
#include "common/logs.h"
#include "platform/os/clock.h"
#include "platform/os/durable_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QHash>
#include <QLockFile>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ros {

namespace {

std::function<void()>& workbookHook()
{
    static std::function<void()> h;
    return h;
}

// The byte of a database file whose lock says the file is in use: far past
// anything SQLite locks or writes, so the two never meet.
constexpr off_t kInUseByte = off_t(1) << 62;

struct flock inUseRange(short type)
{
    struct flock l = {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = kInUseByte;
    l.l_len = 1;
    return l;
}

// The lock a process holds on a database: the lock file beside it (which
// names the holder) and a lock on the file itself, which follows the file
// whatever name (symbolic or hard link, another folder's view of it) leads
// there. The file's lock belongs to its open file description, so it is
// not lost when SQLite closes its own handles, and ends with the process.
struct HeldLock {
    std::shared_ptr<QLockFile> lockFile;
    int fd = -1;
    // The handles of the files the database replaced (ReplaceLockedDb):
    // their locks last with the database's, so that a file put back is
    // never unlocked either.
    std::vector<int> replaced;
    HeldLock() = default;
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    ~HeldLock()
    {
        if (fd >= 0) ::close(fd);
        for (const int f : replaced) ::close(f);
    }
};

QHash<QString, std::shared_ptr<HeldLock>>& heldLocks()
{
    static QHash<QString, std::shared_ptr<HeldLock>> h;
    return h;
}

// The file itself when it exists (symbolic links resolved), else its
// absolute path.
QString realPathOf(const QString& file)
{
    const QFileInfo fi(file);
    const QString real = fi.canonicalFilePath();
    return real.isEmpty() ? fi.absoluteFilePath() : real;
}

QString lockKeyOf(const QString& file) { return realPathOf(file); }

enum class FileLock { Taken, Busy, None };

// Lock the database file itself; fd is the handle that holds it. None when
// the file cannot be opened for writing (missing, read-only): then the
// lock file alone says who uses it.
FileLock lockDatabaseFile(const QString& file, int& fd)
{
    fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return FileLock::None;
    struct flock l = inUseRange(F_WRLCK);
    if (::fcntl(fd, F_OFD_SETLK, &l) == 0) return FileLock::Taken;
    const int why = errno;
    ::close(fd);
    fd = -1;
    return why == EAGAIN || why == EACCES ? FileLock::Busy : FileLock::None;
}

// Whether another holder (another process, or another handle of ours)
// has the database file itself locked.
bool databaseFileLocked(const QString& file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock l = inUseRange(F_WRLCK);
    const bool held = ::fcntl(fd, F_OFD_GETLK, &l) == 0 && l.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

std::shared_ptr<QLockFile> newLock(const QString& file)
{
    auto lock = std::make_shared<QLockFile>(DbLockPath(file));
    lock->setStaleLockTime(0);  // only a dead owner makes a lock stale, never its age
    return lock;
}

}  // namespace

QString DbLockPath(const QString& file) { return realPathOf(file) + QStringLiteral(".lock"); }

bool HoldsDbLock(const QString& file) { return heldLocks().contains(lockKeyOf(file)); }

bool IsFileLocked(const QString& file)
{
    switch (InspectDbLock(file).kind) {
    case DbLockInfo::Kind::Live:
    case DbLockInfo::Kind::Orphan:
    case DbLockInfo::Kind::OtherHost: return true;
    default: return false;
    }
}

namespace {

bool processRunning(qint64 pid)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Whether the running process pid is another program than the one that
// wrote the lock (its number reused after a restart); unknown counts as not.
bool pidReused(qint64 pid, const QString& app)
{
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    if (exe.isEmpty() || app.isEmpty()) return false;
    return QFileInfo(exe).fileName() != app;
}

// Whether a process holds the lock file open with its native lock (as a
// running program does for as long as it holds the lock).
bool nativelyLocked(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// A lock file younger than this may still be being written by a program
// that is starting at the same moment.
constexpr qint64 kFreshLockSecs = 5;

bool removeLockFile(const DbLockInfo& info, const QString& why)
{
    const QFileInfo fi(info.lockPath);
    const bool removed = fi.isDir() && !fi.isSymLink() ? QDir().rmdir(info.lockPath) : QFile::remove(info.lockPath);
    const QString line = (removed ? QStringLiteral("ロックファイルを削除しました（") : QStringLiteral("ロックファイルを削除できません（")) + why +
                         QStringLiteral("）: ") + QDir::toNativeSeparators(info.lockPath);
    LogOut(line);
    LogBoot(line);
    return removed;
}

bool askToRemove(const QString& file, const DbLockInfo& info)
{
    const QString why = info.kind == DbLockInfo::Kind::OtherHost
                            ? QStringLiteral("別のコンピュータ（%1）のロスタリオがこのデータベースを使用中か、そのコンピュータで異常終了したまま残ったロックです。")
                                  .arg(info.host)
                            : QStringLiteral("このコンピュータで動いている別のプログラム（プロセス %1）のロックですが、"
                                             "そのプログラムはこのデータベースを使用していません（使用中のプログラムフォルダをコピーした場合など）。")
                                  .arg(info.pid);
    const QString prompt =
        QStringLiteral("データベースにロックファイルがあります。\r\n\r\n") + QDir::toNativeSeparators(file) +
        QStringLiteral("\r\n\r\n") + DescribeDbLock(info) + QStringLiteral("\r\n\r\n") + why +
        QStringLiteral("\r\n\r\nロックを削除して起動すると、使用中のプログラムがあった場合は両方から同じデータベースに書き込み、"
                       "変更が失われたりデータベースが壊れたりするおそれがあります。\r\n"
                       "どこでも使用されていないことを確かめた場合だけ「はい」を選んで下さい。\r\n\r\n"
                       "ロックを削除して起動しますか？");
    return MsgBox(prompt, btn::YesNo | btn::Exclamation | btn::DefaultButton2, QStringLiteral("使用中")) == answer::Yes;
}

// Why no lock could be made beside a database (the error number), by the
// lock's key, until a lock is taken there.
QHash<QString, int>& lockFailures()
{
    static QHash<QString, int> h;
    return h;
}

// Take the lock of file. A folder where no lock file can be made (a
// read-only mount, a folder the user may not write) is no folder to use
// the database from: the program writes its database, and without the
// lock two programs could write it at once.
DbUse takeLock(const QString& file)
{
    const QString key = lockKeyOf(file);
    const QString folder = QFileInfo(DbLockPath(file)).absolutePath();
    const auto cannotLock = [&](int error) {
        lockFailures().insert(key, error);
        const QString line = QStringLiteral("ロックファイルを作れません（") + FolderRefusalText(error) + QStringLiteral("）: ") +
                             QDir::toNativeSeparators(DbLockPath(file));
        LogOut(line);
        LogBoot(line);
        return DbUse::CannotLock;
    };
    lockFailures().remove(key);
    if (const int error = durable::CreateRefused(folder)) return cannotLock(error);
    auto held = std::make_shared<HeldLock>();
    held->lockFile = newLock(file);
    if (!held->lockFile->tryLock(0)) {
        if (held->lockFile->error() == QLockFile::LockFailedError) return DbUse::InUse;
        const int error = durable::CreateRefused(folder);
        return cannotLock(error != 0 ? error : EACCES);
    }
    if (lockDatabaseFile(file, held->fd) == FileLock::Busy) return DbUse::InUse;  // our lock file goes with held
    heldLocks().insert(key, held);
    return DbUse::Free;
}

}  // namespace

DbLockInfo InspectDbLock(const QString& file)
{
    DbLockInfo info;
    info.lockPath = DbLockPath(file);
    if (HoldsDbLock(file)) {
        info.kind = DbLockInfo::Kind::Ours;
        return info;
    }
    const QFileInfo fi(info.lockPath);
    // Used under another name: a link to the file, or another folder's
    // view of it. The lock file beside that name tells no more.
    info.byOtherName = databaseFileLocked(file);
    if (!fi.exists() && !fi.isSymLink()) {
        if (info.byOtherName) info.kind = DbLockInfo::Kind::Live;
        return info;
    }
    info.written = fi.lastModified();
    QString host, app;
    qint64 pid = 0;
    const bool readable = fi.isFile() && QLockFile(info.lockPath).getLockInfo(&pid, &host, &app);
    info.pid = pid;
    info.host = host;
    info.app = app;
    const bool fresh = info.written.isValid() && qAbs(info.written.secsTo(clock().now())) < kFreshLockSecs;
    if (!readable) {
        // Being written by a program starting right now, or nobody's.
        info.kind = info.byOtherName || (fi.isFile() && (nativelyLocked(info.lockPath) || fresh)) ? DbLockInfo::Kind::Live
                                                                                                   : DbLockInfo::Kind::Unreadable;
        return info;
    }
    const QString here = QSysInfo::machineHostName();
    if (info.byOtherName) {
        info.kind = DbLockInfo::Kind::Live;
    } else if (!host.isEmpty() && host != here) {
        info.kind = DbLockInfo::Kind::OtherHost;
    } else if (nativelyLocked(info.lockPath)) {
        info.kind = DbLockInfo::Kind::Live;
    } else if (processRunning(pid) && !pidReused(pid, app)) {
        info.kind = DbLockInfo::Kind::Orphan;
    } else {
        info.kind = DbLockInfo::Kind::Dead;
    }
    return info;
}

QString DescribeDbLock(const DbLockInfo& info)
{
    QStringList lines;
    if (info.pid > 0) {
        lines << QStringLiteral("コンピュータ: ") + (info.host.isEmpty() ? QSysInfo::machineHostName() : info.host);
        lines << QStringLiteral("プロセス: ") + QString::number(info.pid) +
                     (info.app.isEmpty() ? QString() : QStringLiteral("（") + info.app + QStringLiteral("）"));
    }
    if (info.written.isValid()) {
        const qint64 minutes = info.written.secsTo(clock().now()) / 60;
        QString age;
        if (minutes >= 24 * 60) age = QStringLiteral("%1 日前").arg(minutes / (24 * 60));
        else if (minutes >= 60) age = QStringLiteral("%1 時間前").arg(minutes / 60);
        else age = QStringLiteral("%1 分前").arg(qMax<qint64>(minutes, 0));
        lines << QStringLiteral("作成: ") + info.written.toString(QStringLiteral("yyyy/MM/dd HH:mm")) + QStringLiteral("（") + age +
                     QStringLiteral("）");
    }
    lines << QStringLiteral("ロックファイル: ") + QDir::toNativeSeparators(info.lockPath);
    if (info.byOtherName && info.pid <= 0)
        lines << QStringLiteral("このデータベースファイルは、別の名前（リンクや別のフォルダ）から開いたプログラムが使用中です。");
    return lines.join(QStringLiteral("\r\n"));
}

QString FolderRefusalText(int error)
{
    switch (error) {
    case EROFS: return QStringLiteral("読み取り専用です");
    case EACCES:
    case EPERM: return QStringLiteral("書き込みが許可されていません");
    default: return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString DbUnlockableMessage(const QString& file)
{
    const int error = lockFailures().value(lockKeyOf(file), EACCES);
    const QString lock = DbLockPath(file);
    return QDir::toNativeSeparators(QFileInfo(lock).absolutePath()) +
           QStringLiteral("\r\n\r\nデータベースのフォルダに書き込めません（") + FolderRefusalText(error) +
           QStringLiteral("）。\r\nロックファイル ") + QFileInfo(lock).fileName() +
           QStringLiteral(" を作れないため、データベース ") + QFileInfo(file).fileName() + QStringLiteral(" を使用できません。");
}

QString DbInUseMessage(const QString& file)
{
    if (lockFailures().contains(lockKeyOf(file))) return DbUnlockableMessage(file);
    return QStringLiteral("データベースは使用中です。\r\n\r\n") + QDir::toNativeSeparators(file) + QStringLiteral("\r\n\r\n") +
           DescribeDbLock(InspectDbLock(file));
}

bool ChkUsingDb(const QString& file) { return CheckDbUse(file) != DbUse::Free; }

DbUse CheckDbUse(const QString& file)
{
    const DbLockInfo info = InspectDbLock(file);
    switch (info.kind) {
    case DbLockInfo::Kind::Ours: return DbUse::Free;
    case DbLockInfo::Kind::Live: return DbUse::InUse;
    case DbLockInfo::Kind::Free: break;
    case DbLockInfo::Kind::Unreadable: removeLockFile(info, QStringLiteral("内容を読めない古いロック")); break;
    case DbLockInfo::Kind::Dead:
        removeLockFile(info, QStringLiteral("終了したプロセス %1 のロック").arg(info.pid));
        break;
    case DbLockInfo::Kind::Orphan:
    case DbLockInfo::Kind::OtherHost:
        if (!askToRemove(file, info)) return DbUse::InUse;
        removeLockFile(info, QStringLiteral("確認の上、%1 のプロセス %2 のロック")
                                 .arg(info.host.isEmpty() ? QSysInfo::machineHostName() : info.host)
                                 .arg(info.pid));
        break;
    }
    // Two programs starting together: only one of them takes the lock.
    return takeLock(file);
}

namespace {

bool sameFile(int fd, const struct stat& st)
{
    struct stat other {};
    return fd >= 0 && ::fstat(fd, &other) == 0 && other.st_dev == st.st_dev && other.st_ino == st.st_ino;
}

}  // namespace

bool ReplaceLockedDb(const QString& replacement, const QString& file, QString* why, bool* renamed)
{
    if (renamed) *renamed = false;
    const auto it = heldLocks().find(lockKeyOf(file));
    if (it == heldLocks().end()) return durable::Rename(replacement, file, why, renamed);
    HeldLock& held = **it;
    struct stat st {};
    if (::stat(QFile::encodeName(replacement).constData(), &st) != 0 || sameFile(held.fd, st))
        return durable::Rename(replacement, file, why, renamed);  // nothing there, or the same file: no new lock
    // The new file's lock: one this process took before (a file the
    // database replaced, coming back), or a new one.
    int fd = -1;
    const auto former = std::find_if(held.replaced.begin(), held.replaced.end(), [&](int f) { return sameFile(f, st); });
    const bool reused = former != held.replaced.end();
    if (reused) {
        fd = *former;
        held.replaced.erase(former);
    } else {
        const FileLock taken = lockDatabaseFile(replacement, fd);
        if (taken != FileLock::Taken && (taken == FileLock::Busy || held.fd >= 0)) {
            const QString line = QStringLiteral("データベースを置き換えられません（新しいファイルをロックできません）: ") +
                                 QDir::toNativeSeparators(replacement);
            LogOut(line);
            if (why)
                *why = taken == FileLock::Busy ? QStringLiteral("新しいファイルは他のプログラムが使用中です。")
                                               : QStringLiteral("新しいファイルをロックできません。");
            return false;
        }
    }
    bool moved = false;
    const bool ok = durable::Rename(replacement, file, why, &moved);
    if (renamed) *renamed = moved;
    if (!moved) {
        if (reused) held.replaced.push_back(fd);  // kept as it was
        else if (fd >= 0) ::close(fd);
        return false;
    }
    if (held.fd >= 0) held.replaced.push_back(held.fd);
    held.fd = fd;
    return ok;
}

void ReleaseDbLock(const QString& file) { heldLocks().remove(lockKeyOf(file)); }
void ReleaseAllDbLocks() { heldLocks().clear(); }

void ReleaseDbLocksExcept(const QStringList& keep)
{
    QStringList kept;
    for (const QString& f : keep) kept << lockKeyOf(f);
    for (auto it = heldLocks().begin(); it != heldLocks().end();)
        if (kept.contains(it.key())) ++it;
        else it = heldLocks().erase(it);
}

void SetCloseDbWorkbookHook(std::function<void()> hook) { workbookHook() = std::move(hook); }

void CloseDb()
{
    CloseAllCn();
    if (workbookHook()) workbookHook()();
}

}  // namespace ros
