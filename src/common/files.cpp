#include "common/files.h"

#include "common/text_utils.h"
#include "common/regexp.h"
#include "common/state.h"
#include "platform/os/durable_files.h"
#include "platform/os/error.h"
#include "platform/os/small_file.h"
#include "platform/ui/ui.h"
#include "common/logs.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

#include <cerrno>
#include <sys/stat.h>

namespace ros {

// ---- errors -------------------------------------------------------------

namespace {

constexpr long kDeviceIo = 57;
constexpr long kPathFileAccess = 75;

QString programFolder()
{
    if (!gPaths.MyPath.isEmpty()) return gPaths.MyPath;
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

QString nameOf(const QString& path)
{
    qsizetype i = path.size() - 1;
    while (i >= 0 && !IsPathSeparator(path[i])) --i;
    return path.mid(i + 1);
}

QString folderOf(const QString& path)
{
    qsizetype i = path.size() - 1;
    while (i >= 0 && !IsPathSeparator(path[i])) --i;
    if (i < 0) return QStringLiteral(".");
    if (i == 0) return QStringLiteral("/");
    return path.left(i);
}

bool hasWildcard(const QString& name) { return name.contains(u'*') || name.contains(u'?'); }

// A file the owner may not write: what the older system calls read-only.
bool isReadOnly(const QFileInfo& fi) { return !(fi.permissions() & QFileDevice::WriteOwner); }

// The runtime's number for a failed call on path, from the errno it left.
long numberFromErrno(int e, const QString& path)
{
    switch (e) {
    case ENOENT:
    case ENOTDIR:
        return QFileInfo(folderOf(path)).isDir() ? err::FileNotFound : err::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return err::PermissionDenied;
    case ENOSPC:
    case EFBIG:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return err::DiskFull;
    case EEXIST:
        return err::FileAlreadyExists;
    case EISDIR:
    case ENAMETOOLONG:
    case EINVAL:
        return kPathFileAccess;
    default:
        return kDeviceIo;
    }
}

[[noreturn]] void raise(long number)
{
    throw RosError(number, FileErrorDescription(number));
}

// The error of a failed call on the file or folder path, naming it: "number
// description path" as its text.
[[noreturn]] void raiseAt(long number, const QString& path)
{
    throw RosError(number, FileErrorDescription(number) + u' ' + QDir::toNativeSeparators(path));
}

}  // namespace

QString FileErrorDescription(long number)
{
    switch (number) {
    case 0: return QString();
    case err::InvalidProcedureCall: return QStringLiteral("プロシージャの呼び出し、または引数が不正です。");
    case err::FileNotFound: return QStringLiteral("ファイルが見つかりません。");
    case kDeviceIo: return QStringLiteral("デバイス I/O エラーです。");
    case err::FileAlreadyExists: return QStringLiteral("既に同名のファイルが存在しています。");
    case err::DiskFull: return QStringLiteral("ディスクの空き容量が不足しています。");
    case err::PermissionDenied: return QStringLiteral("書き込みできません。");
    case kPathFileAccess: return QStringLiteral("パス名が無効です。");
    case err::PathNotFound: return QStringLiteral("パスが見つかりません。");
    case err::RegExpSyntax: return QStringLiteral("正規表現の構文エラーです。");
    default: return QStringLiteral("ファイルを操作できません。");
    }
}

QString FileErrorText(long number)
{
    return QString::number(number) + u' ' + FileErrorDescription(number);
}

QString FileFailureText(int systemError, const QString& path)
{
    return FileErrorText(numberFromErrno(systemError, path)) + u' ' + QDir::toNativeSeparators(path);
}

long FileErrorNumber(int systemError, const QString& path) { return numberFromErrno(systemError, path); }

QString LastDurableFailureText()
{
    const durable::Failure f = durable::LastFailure();
    return FileFailureText(f.error != 0 ? f.error : EIO, f.path);
}

// ---- matching and single-file steps ----------------------------------------

namespace {

// The plain files (regular, not hidden) a path names: one file, or those
// its wildcard name part matches (case ignored), in name order. 0 or the
// error number.
long matchFiles(const QString& path, QFileInfoList& out)
{
    out.clear();
    const QString name = nameOf(path);
    const QString folder = folderOf(path);
    if (!hasWildcard(name)) {
        const QFileInfo fi(path);
        if (!fi.isFile()) return QFileInfo(folder).isDir() ? err::FileNotFound : err::PathNotFound;
        out << fi;
        return 0;
    }
    const QDir dir(folder);
    if (!dir.exists()) return err::PathNotFound;
    out = dir.entryInfoList({name}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    return out.isEmpty() ? err::FileNotFound : 0;
}

long removeFile(const QFileInfo& fi)
{
    if (isReadOnly(fi) && !fi.isSymLink()) return err::PermissionDenied;
    QFile f(fi.filePath());
    errno = 0;
    if (f.remove()) {
        durable::SyncFolderOf(fi.filePath());
        return 0;
    }
    return numberFromErrno(errno, fi.filePath());
}

// Delete every plain file the path matches; stops at the first failure.
long deleteMatching(const QString& path)
{
    QFileInfoList files;
    if (long n = matchFiles(path, files)) return n;
    for (const QFileInfo& fi : files)
        if (long n = removeFile(fi)) return n;
    return 0;
}

// Copy one file through a temporary file beside the target, written and
// synced through one descriptor, so that an existing target is replaced
// only by a complete copy, synced with its folder. 0 or the number; a
// failed step also names the file or folder it met in *failedAt.
long copyOneFile(const QString& source, const QString& target, bool overwrite, QString* failedAt = nullptr)
{
    const QFileInfo to(target);
    if (to.isDir()) return err::PermissionDenied;
    if (to.exists()) {
        if (!overwrite) return err::FileAlreadyExists;
        if (isReadOnly(to)) return err::PermissionDenied;
    }
    if (!QFileInfo(folderOf(target)).isDir()) return err::PathNotFound;
    if (durable::CopyFile(source, target, overwrite)) return 0;
    const durable::Failure f = durable::LastFailure();
    if (failedAt) *failedAt = f.path;
    return f.error ? numberFromErrno(f.error, f.path) : kDeviceIo;
}

// Copy a folder's contents into target (created when missing). A failure
// names the file or folder it met.
void copyTree(const QString& source, const QString& target)
{
    MakeFolderOrRaise(target);
    const QDir dir(source);
    if (!dir.isReadable()) raiseAt(err::PermissionDenied, source);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& fi : entries) {
        const QString to = QDir(target).filePath(fi.fileName());
        if (fi.isSymLink()) continue;  // links are not followed
        if (fi.isDir()) {
            copyTree(fi.filePath(), to);
        } else if (fi.isFile()) {
            QString failedAt;
            if (long n = copyOneFile(fi.filePath(), to, true, &failedAt)) raiseAt(n, failedAt.isEmpty() ? to : failedAt);
        }
    }
}

QDateTime wholeSeconds(QDateTime dt)
{
    return dt.addMSecs(-dt.time().msec());
}

QFileInfoList plainFilesLike(const QString& folder, const QString& pattern)
{
    const QRegularExpression re = VbRegExp(pattern, /*ignoreCase=*/true, /*multiline=*/false);
    if (!re.isValid()) raise(err::RegExpSyntax);
    const QDir dir(folder);
    if (!dir.exists()) raise(err::PathNotFound);
    QFileInfoList out;
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
        if (re.match(fi.fileName()).hasMatch()) out << fi;
    return out;
}

QString pickByDate(const QString& folder, const QString& pattern, bool newest)
{
    QString best;
    QDateTime bestTime;
    for (const QFileInfo& fi : plainFilesLike(folder, pattern)) {
        const QDateTime t = wholeSeconds(fi.lastModified());
        if (best.isEmpty() || (newest ? t > bestTime : t < bestTime)) {
            best = QDir(folder).filePath(fi.fileName());
            bestTime = t;
        }
    }
    return best;
}

qint64 folderSize(const QString& path)
{
    const QDir dir(path);
    if (!dir.isReadable()) raise(err::PermissionDenied);
    qint64 sum = 0;
    for (const QFileInfo& fi :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (fi.isSymLink()) continue;
        if (fi.isDir())
            sum += folderSize(fi.filePath());
        else
            sum += fi.size();
    }
    return sum;
}

}  // namespace

// ---- folders and files ------------------------------------------------------

QString MakeTempFile()
{
    QTemporaryFile tf(QDir(QDir::tempPath()).filePath(QStringLiteral("radXXXXXX.tmp")));
    tf.setAutoRemove(false);
    errno = 0;
    if (!tf.open()) raise(numberFromErrno(errno, QDir::tempPath() + u'/'));
    const QString path = tf.fileName();
    tf.close();
    return path;
}

unsigned RestrictNewFileAccess()
{
    const mode_t before = ::umask(0);
    ::umask(before | S_IRWXO);
    return before;
}

void SetFileCreationMask(unsigned mask) { ::umask(static_cast<mode_t>(mask)); }

namespace {

// The file-creation mask, as the kernel tells it (reading it with umask()
// would change it for a moment under the other threads); 077 where it
// cannot be read, so that nothing is opened wider than the mask allows.
mode_t creationMask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:")) continue;
            bool ok = false;
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok) return static_cast<mode_t>(mask & 0777);
        }
    }
    return 077;
}

}  // namespace

bool TakeModeOf(const QString& from, const QString& to)
{
    struct stat st {};
    if (::stat(QFile::encodeName(from).constData(), &st) != 0) return false;
    return ::chmod(QFile::encodeName(to).constData(), st.st_mode & 0777 & ~creationMask()) == 0;
}

QString MakeFolders(const QString& path)
{
    QString p = path;
    while (p.size() > 1 && IsPathSeparator(p.back())) p.chop(1);
    const QString parent = ParentFolderName(p);
    if (parent.isEmpty()) return FileErrorText(0);
    if (!QFileInfo(parent).isDir()) {
        const QString r = MakeFolders(parent);
        if (!r.isEmpty()) return r;
    }
    const QFileInfo fi(p);
    if (fi.isDir()) return QString();
    if (fi.exists()) return FileErrorText(err::FileAlreadyExists);
    errno = 0;
    if (!QDir().mkdir(p)) return FileErrorText(errno ? numberFromErrno(errno, p) : err::PermissionDenied);
    return QString();
}

QString DeleteFolderAll(const QString& path)
{
    const QFileInfo fi(path);
    if (fi.isSymLink()) return QFile::remove(path) ? QString() : FileErrorText(err::PermissionDenied);
    if (!fi.isDir()) return FileErrorText(err::PathNotFound);
    return QDir(path).removeRecursively() ? QString() : FileErrorText(err::PermissionDenied);
}

int CopyFolderIfExists(const QString& source, const QString& target)
{
    if (!QFileInfo(source).isDir()) return -1;
    const QString from = QDir(source).absolutePath();
    const QString to = QDir(target).absolutePath();
    if (to == from || to.startsWith(from + u'/')) raise(err::InvalidProcedureCall);  // into itself
    copyTree(from, to);
    return 0;
}

QDateTime GetFolderDate(const QString& path)
{
    const QFileInfo fi(path);
    if (!fi.isDir()) raise(err::PathNotFound);
    return wholeSeconds(fi.lastModified());
}

bool KillFile(const QString& path, bool showError)
{
    const long n = deleteMatching(path);
    if (n == 0) return false;
    if (showError) MsgBox(FileErrorText(n), btn::OkOnly, TiTle());
    return true;
}

QString GetUniqueFileName(const QString& base, const QString& ext)
{
    QString candidate;
    for (int n = 0; n <= 999; ++n) {
        candidate = base + (n == 0 ? QString() : QString::number(n)) + ext;
        if (!QFileInfo(candidate).isFile()) return candidate;
    }
    return candidate;
}

QString CountFilesLike(const QString& folder, const QString& pattern)
{
    return QString::number(plainFilesLike(folder, pattern).size());
}

QString GetNewestFileLike(const QString& folder, const QString& pattern)
{
    return pickByDate(folder, pattern, true);
}

QString GetOldestFileLike(const QString& folder, const QString& pattern)
{
    return pickByDate(folder, pattern, false);
}

qint64 GetFileLenSafe(const QString& path)
{
    const QFileInfo fi(path);
    return fi.isFile() ? fi.size() : 0;
}

QString MyFileCopy(const QString& source, const QString& target, bool overwrite)
{
    QFileInfoList files;
    if (long n = matchFiles(source, files)) return FileErrorText(n);
    const bool intoFolder = hasWildcard(nameOf(source)) || (!target.isEmpty() && IsPathSeparator(target.back()));
    if (intoFolder && !QFileInfo(target).isDir()) return FileErrorText(err::PathNotFound);
    for (const QFileInfo& fi : files) {
        const QString to = intoFolder ? QDir(target).filePath(fi.fileName()) : target;
        QString failedAt;
        if (long n = copyOneFile(fi.filePath(), to, overwrite, &failedAt))
            return FileErrorText(n) + u' ' + QDir::toNativeSeparators(failedAt.isEmpty() ? to : failedAt);
    }
    return QString();
}

QString MyFileCopy2(const QString& source, const QString& target, bool overwrite)
{
    return MyFileCopy(source, target, overwrite);
}

QString DeleteFileList(const QStringList& paths)
{
    for (const QString& p : paths)
        if (long n = deleteMatching(p)) return FileErrorText(n);
    return QString();
}

QString MyFileMove(const QString& source, const QString& target)
{
    const QFileInfo from(source);
    if (!from.exists() && !from.isSymLink())
        return FileErrorText(QFileInfo(folderOf(source)).isDir() ? err::FileNotFound : err::PathNotFound);
    const QString to = (!target.isEmpty() && IsPathSeparator(target.back())) ? QDir(target).filePath(from.fileName()) : target;
    const QFileInfo dest(to);
    if (dest.exists() || dest.isSymLink()) return FileErrorText(err::FileAlreadyExists);
    if (!QFileInfo(folderOf(to)).isDir()) return FileErrorText(err::PathNotFound);
    errno = 0;
    const bool ok = from.isDir() && !from.isSymLink() ? QDir().rename(source, to) : QFile::rename(source, to);
    if (ok) {
        // The new name lasts once we have said so.
        durable::SyncFolderOf(to);
        if (QFileInfo(to).absolutePath() != from.absolutePath()) durable::SyncFolderOf(source);
        return QString();
    }
    return FileErrorText(errno ? numberFromErrno(errno, to) : err::PermissionDenied);
}

QDateTime GetFileDate(const QString& path)
{
    const QFileInfo fi(path);
    if (!fi.isFile()) raise(QFileInfo(folderOf(path)).isDir() ? err::FileNotFound : err::PathNotFound);
    return wholeSeconds(fi.lastModified());
}

qint64 GetFolderSizeAll(const QString& path)
{
    if (!QFileInfo(path).isDir()) raise(err::PathNotFound);
    return folderSize(path);
}

QString ParentFolderName(const QString& path)
{
    QString p = path;
    while (p.size() > 1 && IsPathSeparator(p.back())) p.chop(1);
    qsizetype i = p.size() - 1;
    while (i >= 0 && !IsPathSeparator(p[i])) --i;
    if (i < 0 || p.size() <= 1) return QString();
    while (i > 0 && IsPathSeparator(p[i - 1])) --i;  // "a//b" -> "a"
    return i == 0 ? p.left(1) : p.left(i);
}

// ---- text files -----------------------------------------------------------------

namespace {

enum class Charset { Ansi, Utf8, Utf16, Utf16Be, Unknown };

Charset charsetOf(const QString& name)
{
    const QString n = name.trimmed().toLower();
    static const QStringList ansi = {
        QString(), QStringLiteral("shift-jis"), QStringLiteral("shift_jis"), QStringLiteral("sjis"),
        QStringLiteral("x-sjis"), QStringLiteral("windows-31j"), QStringLiteral("cp932"), QStringLiteral("ms932"),
        QStringLiteral("_autodetect"), QStringLiteral("_autodetect_all"), QStringLiteral("ascii"),
        QStringLiteral("us-ascii"), QStringLiteral("x-ansi")};
    if (ansi.contains(n)) return Charset::Ansi;
    if (n == QLatin1String("utf-8") || n == QLatin1String("utf8")) return Charset::Utf8;
    if (n == QLatin1String("utf-16") || n == QLatin1String("utf-16le") || n == QLatin1String("unicode"))
        return Charset::Utf16;
    if (n == QLatin1String("utf-16be") || n == QLatin1String("unicodefffe")) return Charset::Utf16Be;
    return Charset::Unknown;
}

const char* encodingName(enc::Encoding e)
{
    switch (e) {
    case enc::Encoding::Utf8:
    case enc::Encoding::System: return "UTF-8";
    case enc::Encoding::Utf16LE: return "UTF-16LE";
    case enc::Encoding::Utf16BE: return "UTF-16BE";
    case enc::Encoding::Cp932: return "CP932";
    }
    return "?";
}

// The text of bytes in a named set; bytes not valid in it are read by the
// guess for files people write. *note gets a line for the log when the
// named reading did not fit.
QString decodeAs(const QByteArray& bytes, Charset cs, QString* note)
{
    bool ok = true;
    QString text;
    switch (cs) {
    case Charset::Ansi: {
        enc::Encoding used = enc::Encoding::Utf8;
        text = enc::decodeGuess(bytes, true, &used);
        if (used == enc::Encoding::Cp932) enc::fromCp932(bytes, &ok);
        if (!ok) *note = QStringLiteral("CP932 として読めない文字があります");
        return text;
    }
    case Charset::Utf8:
        text = enc::decode(bytes, enc::Encoding::Utf8, &ok);
        break;
    case Charset::Utf16:
    case Charset::Utf16Be: {
        const bool be = bytes.startsWith("\xFE\xFF") || (cs == Charset::Utf16Be && !bytes.startsWith("\xFF\xFE"));
        text = enc::decode(bytes, be ? enc::Encoding::Utf16BE : enc::Encoding::Utf16LE, &ok);
        break;
    }
    case Charset::Unknown:
        break;
    }
    if (ok) return text;
    // A byte-order mark of the named set says what the file is: it is only
    // damaged, and the damaged characters stay replaced.
    const bool marked = bytes.startsWith(cs == Charset::Utf8 ? QByteArray("\xEF\xBB\xBF") : QByteArray("\xFF\xFE")) ||
                        (cs != Charset::Utf8 && bytes.startsWith("\xFE\xFF"));
    if (marked) {
        *note = QStringLiteral("壊れた文字があります");
        return text;
    }
    enc::Encoding used = enc::Encoding::Utf8;
    text = enc::decodeGuess(bytes, true, &used);
    *note = QStringLiteral("指定の文字コードで読めないため %1 として読みました").arg(QLatin1String(encodingName(used)));
    return text;
}

QString absoluteFromProgramFolder(const QString& path)
{
    return QDir(programFolder()).filePath(path);
}

}  // namespace

QString MyFileRead(const QString& path, const QString& charset)
{
    const QString full = absoluteFromProgramFolder(path);
    const QFileInfo fi(full);
    if (path.isEmpty() || !fi.isFile() || fi.size() == 0) return QString();
    auto fail = [&](long number, const QString& description) {
        MsgBox(QString::number(number) + u' ' + description + QStringLiteral("\n\n") + full, btn::OkOnly,
               QStringLiteral("MyFileRead"));
        return QString();
    };
    const Charset cs = charsetOf(charset);
    if (cs == Charset::Unknown)
        return fail(err::InvalidProcedureCall, QStringLiteral("文字コード「%1」には対応していません。").arg(charset));
    const SmallFile f = ReadSmallFile(full);
    if (f.status == SmallFileStatus::NotAFile || f.status == SmallFileStatus::TooLarge)
        return fail(kPathFileAccess, f.why + QStringLiteral("。"));
    if (!f.ok()) return fail(kDeviceIo, FileErrorDescription(kDeviceIo) + u' ' + f.why);
    const QByteArray& bytes = f.bytes;
    QString note;
    QString text = decodeAs(bytes, cs, &note);
    if (!note.isEmpty()) LogOut(QStringLiteral("MyFileRead: %1 (%2): %3").arg(full, charset, note));
    return text;
}

QString MyFileRead(const QString& path, bool, const QString& charset)
{
    return MyFileRead(path, charset);
}

namespace {

// The text written as MyFileWrite writes it, into the path resolved against
// the program folder (*full); 0 or the runtime's number of the failure. A
// path that cannot be resolved raises.
long writeTextFile(const QString& path, const QString& text, enc::Encoding encoding, QString* full)
{
    *full = ResolvePath(path, QString());
    if (full->isEmpty()) return kPathFileAccess;
    const QFileInfo fi(*full);
    if (fi.isDir()) return kPathFileAccess;
    if (!QFileInfo(folderOf(*full)).isDir()) return err::PathNotFound;
    if (fi.exists() && isReadOnly(fi)) return err::PermissionDenied;

    QSaveFile f(*full);
    f.setDirectWriteFallback(false);
    errno = 0;
    if (!f.open(QIODevice::WriteOnly)) return errno ? numberFromErrno(errno, *full) : err::PermissionDenied;
    const QByteArray bytes = enc::encode(text, encoding);
    errno = 0;
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        const int e = errno;
        f.cancelWriting();
        return e ? numberFromErrno(e, *full) : kDeviceIo;
    }
    errno = 0;
    if (!f.commit()) return errno ? numberFromErrno(errno, *full) : kDeviceIo;
    return 0;
}

}  // namespace

bool MyFileWrite(const QString& path, const QString& text, enc::Encoding encoding)
{
    QString full;
    long n = 0;
    try {
        n = writeTextFile(path, text, encoding, &full);
    } catch (const RosError& e) {
        MsgBox(e.text(), btn::OkOnly, TiTle());
        return false;
    }
    if (n == 0) return true;
    MsgBox(FileErrorText(n), btn::OkOnly, TiTle());
    return false;
}

void WriteTextFile(const QString& path, const QString& text, enc::Encoding encoding)
{
    QString full;
    if (const long n = writeTextFile(path, text, encoding, &full)) raiseAt(n, full.isEmpty() ? path : full);
}

void MakeFolderOrRaise(const QString& path)
{
    errno = 0;
    if (QDir().mkpath(path) && QFileInfo(path).isDir()) return;
    const int e = errno;
    // A file in the folder's place, or a folder the system would not make.
    raiseAt(e ? numberFromErrno(e, path) : err::PathNotFound, path);
}

// ---- shell ------------------------------------------------------------------------

void OpenFolder(const QString& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void ShellOpen(const QString& file)
{
    const bool address = file.contains(QLatin1String("://")) || file.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive);
    QDesktopServices::openUrl(address ? QUrl(file) : QUrl::fromLocalFile(file));
}

// ---- paths ------------------------------------------------------------------------

namespace {

bool isAbsoluteForm(const QString& p)
{
    if (p.startsWith(u'/')) return true;
    if (p.size() >= 2 && IsPathSeparator(p[0]) && IsPathSeparator(p[1])) return true;  // network path
    return p.size() >= 2 && p[1] == u':';                                         // drive letter
}

// The base folder with one trailing "/"; raises when it is not a folder.
QString baseFolder(const QString& base)
{
    const QString b = base.isEmpty() ? programFolder() : base;
    if (!QFileInfo(b).isDir()) raise(err::PathNotFound);
    return b.endsWith(u'/') ? b : b + u'/';
}

}  // namespace

QString ResolvePath(const QString& path, const QString& base)
{
    if (path.isEmpty()) return base.isEmpty() ? programFolder() : base;
    QString part = path;
    const QString trimmed = path.trimmed();
    if (trimmed.startsWith(u'"')) {
        if (trimmed.size() < 2 || !trimmed.endsWith(u'"')) return QString();
        part = trimmed.mid(1, trimmed.size() - 2);
    }
    const QString prefix = baseFolder(base);
    if (isAbsoluteForm(part)) return part;
    part.replace(u'\\', u'/');  // a relative path written on the older system
    if (part == QLatin1String("..") || part.startsWith(QLatin1String("../")) || part.contains(QLatin1String("/../")) ||
        part.endsWith(QLatin1String("/.."))) {
        const QString joined = prefix + part;
        QString folder = joined;
        QString name;
        if (!QFileInfo(joined).isDir()) {
            folder = folderOf(joined);
            name = nameOf(joined);
        }
        if (!QFileInfo(folder).isDir()) raise(err::PathNotFound);
        const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
        if (name.isEmpty()) return clean;
        return clean.endsWith(u'/') ? clean + name : clean + u'/' + name;
    }
    if (part.startsWith(QLatin1String("./"))) return prefix + part.mid(2);
    return prefix + part;
}

QString MakeRelativePath(const QString& target, const QString& base)
{
    auto unquote = [](QString s) {
        s = s.trimmed();
        if (s.startsWith(u'"')) s = s.mid(1, s.size() - 2);
        return s;
    };
    const QString t = unquote(target);
    QString b = unquote(base);
    if (b.isEmpty()) b = programFolder();
    if (t.startsWith(QLatin1String("//")) || t.startsWith(QLatin1String("\\\\")) || t.isEmpty() || t[0] != b[0])
        return t;
    if (!QFileInfo(b).isDir()) raise(err::PathNotFound);
    if (!b.endsWith(u'/')) b += u'/';
    const QStringList tc = t.split(u'/');
    const QStringList bc = b.split(u'/');
    const qsizetype n = tc.size() - 1, m = bc.size() - 1;
    qsizetype i = 0;
    while (i <= std::min(n, m) && tc[i] == bc[i]) ++i;
    QStringList out;
    for (qsizetype k = 0; k < m - i; ++k) out << QStringLiteral("..");
    for (qsizetype k = i; k <= n; ++k) out << tc[k];
    return out.join(u'/');
}

// ---- special folders -----------------------------------------------------------

namespace {

QString location(QStandardPaths::StandardLocation l)
{
    return QStandardPaths::writableLocation(l);
}

QString withoutTrailingSeparator(QString p)
{
    while (p.size() > 1 && IsPathSeparator(p.back())) p.chop(1);
    return p;
}

}  // namespace

QString GetFolderPath(int n)
{
    switch (n) {
    case csidl::Desktop:
    case csidl::DesktopDirectory: return location(QStandardPaths::DesktopLocation);
    case csidl::Personal: return location(QStandardPaths::DocumentsLocation);
    case csidl::MyMusic: return location(QStandardPaths::MusicLocation);
    case csidl::MyVideo: return location(QStandardPaths::MoviesLocation);
    case csidl::MyPictures: return location(QStandardPaths::PicturesLocation);
    case csidl::AppData: return location(QStandardPaths::GenericConfigLocation);
    case csidl::LocalAppData: return location(QStandardPaths::GenericDataLocation);
    case csidl::Profile: return location(QStandardPaths::HomeLocation);
    case csidl::ProgramFiles: return QStringLiteral("/opt");
    case csidl::CommonDocuments: return location(QStandardPaths::PublicShareLocation);
    default: return QString();
    }
}

QString GetDownloadsFolder()
{
    const QString d = location(QStandardPaths::DownloadLocation);
    return !d.isEmpty() && QFileInfo::exists(d) ? d : QString();
}

QString SpecialFolderName(const QString& path)
{
    const QString p = withoutTrailingSeparator(path);
    if (p.isEmpty()) return QString();
    const struct {
        int number;
        const char* name;
    } folders[] = {
        {csidl::DesktopDirectory, "デスクトップ"},
        {csidl::Personal, "マイドキュメント"},
        {csidl::ProgramFiles, "プログラムフォルダ"},
        {csidl::CommonDocuments, "共有ドキュメント"},
    };
    for (const auto& f : folders) {
        const QString candidate = withoutTrailingSeparator(GetFolderPath(f.number));
        if (!candidate.isEmpty() && p.compare(candidate, Qt::CaseInsensitive) == 0) return QString::fromUtf8(f.name);
    }
    return QString();
}

QString GetSpecialFolderWsh(const Value& numberOrName)
{
    bool numeric = numberOrName.isNumeric();
    if (!numeric && numberOrName.isText()) numberOrName.toReal(&numeric);
    if (numeric) {
        switch (numberOrName.toInt64()) {
        case 0: return QStringLiteral("/etc");
        case 1: return QStringLiteral("/usr/bin");
        case 2: return QDir::tempPath();
        default: raise(err::InvalidProcedureCall);
        }
    }
    QString name = numberOrName.toText().toLower();
    if (name.startsWith(QLatin1String("allusers"))) name = name.mid(8);
    if (name == QLatin1String("desktop")) return location(QStandardPaths::DesktopLocation);
    if (name == QLatin1String("mydocuments")) return location(QStandardPaths::DocumentsLocation);
    if (name == QLatin1String("fonts")) return location(QStandardPaths::FontsLocation);
    if (name == QLatin1String("templates")) return location(QStandardPaths::TemplatesLocation);
    if (name == QLatin1String("programs") || name == QLatin1String("startmenu"))
        return location(QStandardPaths::ApplicationsLocation);
    if (name == QLatin1String("startup"))
        return QDir(location(QStandardPaths::GenericConfigLocation)).filePath(QStringLiteral("autostart"));
    return QString();
}

bool IsBareFileName(const QString& name)
{
    // Without a separator ".." can only be the parent folder when it is the
    // whole name.
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..")) return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control) return false;
    return true;
}

bool IsFileInsideFolder(const QString& folder, const QString& name)
{
    if (!IsBareFileName(name)) return false;
    const QString dir = QFileInfo(folder).canonicalFilePath();
    if (dir.isEmpty()) return false;
    const QFileInfo target(QFileInfo(QDir(folder).filePath(name)).canonicalFilePath());
    const QString resolved = target.filePath();
    if (resolved.isEmpty() || !target.isFile()) return false;
    const QString prefix = dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
    return resolved.startsWith(prefix) && resolved.size() > prefix.size();
}

}  // namespace ros
