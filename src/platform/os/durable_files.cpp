#include "platform/os/durable_files.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ros::durable {

namespace {

StepHook gHook = nullptr;

void step()
{
    if (gHook) gHook();
}

QByteArray native(const QString& path) { return QFile::encodeName(path); }

QString reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

void setWhy(QString* why, const QString& text)
{
    if (why) *why = text;
}

QByteArray folderOf(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    return native(folder.isEmpty() ? QStringLiteral(".") : folder);
}

bool syncFd(int fd)
{
    step();
    return ::fsync(fd) == 0;
}

bool syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = syncFd(fd);
    ::close(fd);
    return ok;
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

// The whole of `from` into the new file `to`, synced, with from's mode and
// modification time. 0 or the errno; nothing left under `to` on failure.
int copyFile(const QByteArray& from, const QByteArray& to)
{
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    struct stat st {};
    if (::fstat(in, &st) != 0) {
        const int e = errno;
        ::close(in);
        return e;
    }
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return e;
    }
    int error = 0;
    static constexpr ssize_t kChunk = 1 << 16;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    for (;;) {
        const ssize_t r = ::read(in, buffer.data(), kChunk);
        if (r < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        if (r == 0) break;
        step();
        if (!writeAll(out, buffer.constData(), r)) {
            error = errno;
            break;
        }
    }
    if (error == 0) {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out, times);
        if (!syncFd(out)) error = errno;
    }
    ::close(in);
    if (::close(out) != 0 && error == 0) error = errno;
    if (error != 0) ::unlink(to.constData());
    return error;
}

}  // namespace

void SetStepHook(StepHook hook) { gHook = hook; }

bool SyncFile(const QString& path)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = syncFd(fd);
    ::close(fd);
    return ok;
}

bool SyncFolderOf(const QString& path) { return syncFolder(folderOf(path)); }

bool Rename(const QString& from, const QString& to, QString* why)
{
    const QByteArray f = native(from), t = native(to);
    struct stat a {}, b {};
    // rename(2) does nothing when both names lead to the same file.
    if (::lstat(f.constData(), &a) == 0 && ::lstat(t.constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino) {
        step();
        if (::unlink(f.constData()) != 0) {
            setWhy(why, reason(errno));
            return false;
        }
        syncFolder(folderOf(from));
        return true;
    }
    step();
    if (std::rename(f.constData(), t.constData()) != 0) {
        setWhy(why, reason(errno));
        return false;
    }
    const QByteArray toFolder = folderOf(to), fromFolder = folderOf(from);
    syncFolder(toFolder);
    if (fromFolder != toFolder) syncFolder(fromFolder);
    return true;
}

bool KeepSecondName(const QString& existing, const QString& to, QString* why)
{
    const QByteArray e = native(existing), t = native(to);
    struct stat st {};
    if (::lstat(t.constData(), &st) == 0) {
        setWhy(why, reason(EEXIST));
        return false;
    }
    step();
    if (::link(e.constData(), t.constData()) == 0) {
        syncFolder(folderOf(to));
        return true;
    }
    const int linkError = errno;
    if (linkError == ENOENT || linkError == EACCES || linkError == EROFS || linkError == ENOSPC) {
        setWhy(why, reason(linkError));
        return false;
    }
    // No links here: a synced copy that takes the name only when whole.
    const QString part = to + QLatin1String(kPartSuffix);
    const QByteArray p = native(part);
    ::unlink(p.constData());
    if (const int error = copyFile(e, p); error != 0) {
        setWhy(why, reason(error));
        return false;
    }
    step();
    if (std::rename(p.constData(), t.constData()) != 0) {
        setWhy(why, reason(errno));
        ::unlink(p.constData());
        return false;
    }
    syncFolder(folderOf(to));
    return true;
}

bool Remove(const QString& path)
{
    const QByteArray p = native(path);
    struct stat st {};
    if (::lstat(p.constData(), &st) != 0) return errno == ENOENT;
    if (S_ISDIR(st.st_mode)) return false;
    step();
    if (::unlink(p.constData()) != 0) return errno == ENOENT;
    syncFolder(folderOf(path));
    return true;
}

}  // namespace ros::durable
