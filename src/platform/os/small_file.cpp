#include "platform/os/small_file.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ros {

namespace {

SmallFile refused(SmallFileStatus status, const QString& why)
{
    SmallFile f;
    f.status = status;
    f.why = why;
    return f;
}

SmallFile systemError(int error)
{
    return refused(SmallFileStatus::Unreadable, QStringLiteral("読み取れません（%1）").arg(QString::fromLocal8Bit(std::strerror(error))));
}

SmallFile notAFile() { return refused(SmallFileStatus::NotAFile, QStringLiteral("通常のファイルではありません（フォルダ・デバイス・パイプなど）")); }

SmallFile tooLarge(qint64 cap)
{
    return refused(SmallFileStatus::TooLarge, QStringLiteral("ファイルが大きすぎます（上限 %1 バイト）").arg(cap));
}

}  // namespace

SmallFile ReadSmallFile(const QString& path, qint64 cap)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (path.isEmpty() || ::stat(name.constData(), &st) != 0) {
        if (path.isEmpty() || errno == ENOENT || errno == ENOTDIR) return SmallFile{};
        return systemError(errno);
    }
    // Checked before the open: opening a device or a pipe can itself
    // wait or act.
    if (!S_ISREG(st.st_mode)) return notAFile();
    if (st.st_size > cap) return tooLarge(cap);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? SmallFile{} : systemError(errno);
    struct Close {
        int fd;
        ~Close() { ::close(fd); }
    } close{fd};
    // The name may have been changed between the check and the open.
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) return systemError(errno);
    if (!S_ISREG(opened.st_mode)) return notAFile();
    if (opened.st_size > cap) return tooLarge(cap);
    SmallFile f;
    f.status = SmallFileStatus::Read;
    f.bytes.resize(static_cast<qsizetype>(opened.st_size) + 1);
    qsizetype got = 0;
    for (;;) {
        // Room for one byte past the cap: a file that grows while read is
        // refused as well.
        if (got == f.bytes.size()) {
            if (got > cap) return tooLarge(cap);
            f.bytes.resize(std::min<qsizetype>(got * 2 + 1, cap + 1));
        }
        const ssize_t n = ::read(fd, f.bytes.data() + got, static_cast<size_t>(f.bytes.size() - got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return systemError(errno);
        }
        if (n == 0) break;
        got += n;
    }
    if (got > cap) return tooLarge(cap);
    f.bytes.truncate(got);
    return f;
}

}  // namespace ros
