#include "platform/os/durable_files.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ros::durable {

namespace {

StepHook gHook = nullptr;
FaultHook gFault = nullptr;
FailureLog gLog = nullptr;
thread_local Failure gLast;

// One moment of change: counted for the cut-off tests; a non-zero errno
// when the failing-disk tests make this step fail.
int step(Step what, const QByteArray& path)
{
    if (gHook) gHook();
    return gFault ? gFault(what, path) : 0;
}

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// The system's words for an error; an input/output error (a failing disk)
// in the program's own words, so that it reads as what it is.
QString reason(int error)
{
    if (error == EIO) return QStringLiteral("デバイス I/O エラーです。");
    return QString::fromLocal8Bit(std::strerror(error));
}

// Note the failure of a step on path; returns error.
int noted(int error, const QByteArray& path)
{
    if (error != 0) gLast = Failure{error, QFile::decodeName(path)};
    return error;
}

void setWhy(QString* why, const QString& text)
{
    if (why) *why = text;
}

void logFailure(const QString& line)
{
    if (gLog) gLog(line);
}

QByteArray folderOf(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    return native(folder.isEmpty() ? QStringLiteral(".") : folder);
}

// 0 or the errno.
int syncFd(int fd, Step what, const QByteArray& path)
{
    if (const int e = step(what, path); e != 0) return noted(e, path);
    return ::fsync(fd) == 0 ? 0 : noted(errno, path);
}

// 0 or the errno; a failure is logged, as the callers' own failures are
// (the names in the folder may not survive a power cut).
int syncFolder(const QByteArray& folder)
{
    int error = 0;
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = noted(errno, folder);
    } else {
        error = syncFd(fd, Step::SyncFolder, folder);
        ::close(fd);
    }
    if (error != 0)
        logFailure(QStringLiteral("フォルダを同期できません（変更が停電で失われるおそれがあります）: ") + QFile::decodeName(folder) +
                   u' ' + reason(error));
    return error;
}

// A folder sync's failure as the call's reason.
bool folderSynced(const QByteArray& folder, QString* why)
{
    const int error = syncFolder(folder);
    if (error == 0) return true;
    setWhy(why, QStringLiteral("フォルダを同期できません（%1）: ").arg(QFile::decodeName(folder)) + reason(error));
    return false;
}

bool writeAll(int fd, const char* data, ssize_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, data, static_cast<size_t>(n));
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += w;
        n -= w;
    }
    return true;
}

// One write step of bytes to fd: 0 or the errno.
int writeStep(int fd, const QByteArray& path, const char* data, ssize_t n)
{
    if (const int e = step(Step::Write, path); e != 0) return e;
    return writeAll(fd, data, n) ? 0 : errno;
}

// The whole of `from` into the new file `to`, written and synced through
// the one descriptor it was written with (a write-back error is told to
// that descriptor only), every result checked; with from's mode (less the
// creation mask) and modification time. 0 or the errno, noted on the file
// it met: `from` for a failed read, else `named`, the name the copy is
// made for. Nothing is left under `to` on failure.
int copyInto(const QByteArray& from, const QByteArray& to, const QByteArray& named)
{
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return noted(errno, from);
    struct stat st {};
    if (::fstat(in, &st) != 0) {
        const int e = errno;
        ::close(in);
        return noted(e, from);
    }
    int out = -1;
    if (const int e = step(Step::Create, named); e != 0) errno = e;
    else out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return noted(e, named);
    }
    int error = 0;
    QByteArray failedOn = named;
    static constexpr ssize_t kChunk = 1 << 16;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    for (;;) {
        const ssize_t r = ::read(in, buffer.data(), kChunk);
        if (r < 0) {
            if (errno == EINTR) continue;
            error = errno;
            failedOn = from;
            break;
        }
        if (r == 0) break;
        if ((error = writeStep(out, named, buffer.constData(), r)) != 0) break;
    }
    if (error == 0) {
        // The time only: a file system that keeps none still holds the copy.
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out, times);
        error = syncFd(out, Step::SyncFile, named);
    }
    ::close(in);
    if (::close(out) != 0 && error == 0) error = errno;
    if (error != 0) ::unlink(to.constData());
    return noted(error, failedOn);
}

// Rename from to a name that must be free: EEXIST when it is taken, never
// replaced. 0 or the errno.
int renameToFree(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return 0;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS) return error;
    // A file system without the no-replace rename: a check, then the
    // rename.
    struct stat st {};
    if (::lstat(to.constData(), &st) == 0) return EEXIST;
    return std::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

// Whether a failed link means that this file system makes no links here,
// so that a copy is the only second name: another device, a file system
// without hard links (or one that refuses them to this user).
bool noLinksHere(int error)
{
    return error == EXDEV || error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EMLINK;
}

}  // namespace

void SetStepHook(StepHook hook) { gHook = hook; }
void SetFaultHook(FaultHook hook) { gFault = hook; }
void SetFailureLog(FailureLog log) { gLog = log; }

Failure LastFailure() { return gLast; }

int CreateRefused(const QString& folder)
{
    const QByteArray p = native(folder);
    if (const int injected = gFault ? gFault(Step::Create, p) : 0) return injected;
    return ::access(p.constData(), W_OK) == 0 ? 0 : errno;
}

bool SyncFile(const QString& path)
{
    const QByteArray p = native(path);
    const int fd = ::open(p.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        noted(errno, p);
        return false;
    }
    const bool ok = syncFd(fd, Step::SyncFile, p) == 0;
    ::close(fd);
    return ok;
}

bool SyncFolderOf(const QString& path) { return syncFolder(folderOf(path)) == 0; }

bool Rename(const QString& from, const QString& to, QString* why, bool* renamed)
{
    if (renamed) *renamed = false;
    const QByteArray f = native(from), t = native(to);
    struct stat a {}, b {};
    // rename(2) does nothing when both names lead to the same file.
    if (::lstat(f.constData(), &a) == 0 && ::lstat(t.constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino) {
        int error = step(Step::Remove, f);
        if (error == 0 && ::unlink(f.constData()) != 0) error = errno;
        if (error != 0) {
            setWhy(why, reason(noted(error, f)));
            return false;
        }
        if (renamed) *renamed = true;
        return folderSynced(folderOf(from), why);
    }
    int error = step(Step::Rename, t);
    if (error == 0 && std::rename(f.constData(), t.constData()) != 0) error = errno;
    if (error != 0) {
        setWhy(why, reason(noted(error, t)));
        return false;
    }
    if (renamed) *renamed = true;
    const QByteArray toFolder = folderOf(to), fromFolder = folderOf(from);
    bool ok = folderSynced(toFolder, why);
    if (fromFolder != toFolder) ok = folderSynced(fromFolder, why) && ok;
    return ok;
}

bool KeepSecondName(const QString& existing, const QString& to, QString* why)
{
    const QByteArray e = native(existing), t = native(to);
    struct stat st {};
    if (::lstat(t.constData(), &st) == 0) {
        setWhy(why, reason(noted(EEXIST, t)));
        return false;
    }
    int linkError = step(Step::Link, t);
    if (linkError == 0) linkError = ::link(e.constData(), t.constData()) == 0 ? 0 : errno;
    if (linkError == 0) {
        if (folderSynced(folderOf(to), why)) return true;
        ::unlink(t.constData());  // a name that may not last is no second name
        return false;
    }
    // Only where no link can be made here is a copy the second name; any
    // other failure (the name taken meanwhile, no room, no access) refuses.
    if (!noLinksHere(linkError)) {
        setWhy(why, reason(noted(linkError, t)));
        return false;
    }
    // A synced copy that takes the name only when whole, never over a
    // name taken meanwhile.
    return CopyFile(existing, to, false, why);
}

namespace {

CheckedCopy copyFile(const QString& from, const QString& to, bool replace, QString* why,
                     const std::function<QString(const QString&)>& check)
{
    const QByteArray f = native(from), t = native(to);
    const QByteArray p = native(to + QLatin1String(kPartSuffix));
    ::unlink(p.constData());  // what a copy cut off left
    if (const int error = copyInto(f, p, t); error != 0) {
        setWhy(why, reason(error));
        return CheckedCopy::Failed;
    }
    if (check) {
        if (const QString refusal = check(QFile::decodeName(p)); !refusal.isEmpty()) {
            setWhy(why, refusal);
            int error = step(Step::Remove, p);
            if (error == 0 && ::unlink(p.constData()) != 0) error = errno;
            if (error == 0 || error == ENOENT) return CheckedCopy::Refused;
            noted(error, p);
            logFailure(QStringLiteral("読み戻せないコピーを削除できません: ") + QFile::decodeName(p) + u' ' + reason(error));
            return CheckedCopy::RefusedAndLeft;
        }
    }
    struct stat st {};
    const bool replacing = replace && ::lstat(t.constData(), &st) == 0;
    int error = step(Step::Rename, t);
    if (error == 0) error = replace ? (std::rename(p.constData(), t.constData()) == 0 ? 0 : errno) : renameToFree(p, t);
    if (error != 0) {
        setWhy(why, reason(noted(error, t)));
        ::unlink(p.constData());
        return CheckedCopy::Failed;
    }
    if (folderSynced(folderOf(to), why)) return CheckedCopy::Made;
    // A new name that may not last is no copy. A file replaced is gone
    // whatever is done: its whole successor stays.
    if (!replacing) ::unlink(t.constData());
    return CheckedCopy::Failed;
}

}  // namespace

bool CopyFile(const QString& from, const QString& to, bool replace, QString* why)
{
    return copyFile(from, to, replace, why, {}) == CheckedCopy::Made;
}

CheckedCopy CopyFileChecked(const QString& from, const QString& to, const std::function<QString(const QString& written)>& check,
                            QString* why)
{
    return copyFile(from, to, false, why, check);
}

bool Remove(const QString& path, QString* why)
{
    const QByteArray p = native(path);
    struct stat st {};
    if (::lstat(p.constData(), &st) != 0) {
        if (errno == ENOENT) return true;
        setWhy(why, reason(noted(errno, p)));
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        setWhy(why, reason(noted(EISDIR, p)));
        return false;
    }
    int error = step(Step::Remove, p);
    if (error == 0 && ::unlink(p.constData()) != 0) error = errno;
    if (error == ENOENT) return true;
    if (error != 0) {
        setWhy(why, reason(noted(error, p)));
        return false;
    }
    return folderSynced(folderOf(path), why);
}

bool WriteFile(const QString& path, const QByteArray& bytes, QString* why)
{
    QByteArray name = native(path) + ".XXXXXX";
    int fd = -1;
    if (const int e = step(Step::Create, native(path)); e != 0) errno = e;
    else fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        setWhy(why, reason(noted(errno, native(path))));
        return false;
    }
    int error = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 ? 0 : errno;
    if (error == 0) error = writeStep(fd, name, bytes.constData(), bytes.size());
    if (error == 0) error = syncFd(fd, Step::SyncFile, name);
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0) error = step(Step::Rename, native(path));
    if (error == 0 && std::rename(name.constData(), native(path).constData()) != 0) error = errno;
    if (error != 0) {
        ::unlink(name.constData());
        setWhy(why, reason(noted(error, native(path))));
        return false;
    }
    return folderSynced(folderOf(path), why);
}

}  // namespace ros::durable
