#include "common/logs.h"
#include "common/logs_kept_open.h"

#include "common/folders.h"
#include "common/msgbox.h"
#include "common/notices.h"
#include "common/state.h"
#include "common/stop_wait.h"
#include "common/sysinfo.h"
#include "platform/os/error.h"
#include "platform/os/clock.h"
#include "platform/os/durable_files.h"
#include "platform/os/encoding.h"
#include "platform/os/jdate.h"
#include "platform/os/small_file.h"
#include "platform/ui/ui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <map>
#include <memory>
#include <vector>

namespace ros {

namespace {

int g_bootLogCount = 0;
int g_failures = 0;
qint64 g_timeStampStart = 0;
std::vector<std::pair<qint64, QString>> g_timeStampTable;

QString stampNow() { return jdate::format(clock().now(), QStringLiteral("yyyy/mm/dd hh:nn:ss")); }

// The log folder, or "" when the program folder is unusable (a log write
// never raises: it counts a failure).
QString logFolderOrNone()
{
    try {
        return LogFolder();
    } catch (const RosError&) {
        return QString();
    }
}

// Logs kept open for a run (LogFilesKeptOpen): how many holders, the open
// files by path, and the folder found to exist while they are kept.
int g_keepDepth = 0;
std::map<QString, std::unique_ptr<QFile>> g_kept;
QString g_keptFolder;
// Whether this run has told the user of a line it could not write.
bool g_lossTold = false;
// Whether the start has told the user that its log lines were lost: the
// runs then do not tell it again.
bool g_lossToldAtStart = false;

// A line that could not be written (what: the file or folder): counted;
// during a run the user is told once, with a box that closes itself, so
// that an unattended run goes on.
void lost(const QString& what)
{
    ++g_failures;
    if (g_keepDepth == 0 || g_lossTold || g_lossToldAtStart) return;
    g_lossTold = true;
    // The box leaves the run's dialog state as it found it.
    const QString param = gDialog.DialogParam;
    MyMsgBox(QDir::toNativeSeparators(what) + QStringLiteral(" に書き込めません！\r\n\r\n"
                                                             "ログのフォルダーかファイルを作り直せませんでした。"
                                                             "書き込めないログの行は失われます。"),
             btn::Exclamation, QStringLiteral("ログ"), 0, 0, 10000);
    gDialog.DialogParam = param;
}

bool ensureFolder()
{
    const QString folder = logFolderOrNone();
    if (folder.isEmpty()) return false;
    if (g_keepDepth > 0 && folder == g_keptFolder) return true;
    const bool ok = QDir(folder).exists() || QDir().mkpath(folder);
    if (ok && g_keepDepth > 0) g_keptFolder = folder;
    return ok;
}

// ensureFolder, a failure counted (and told during a run).
bool folderReady()
{
    if (ensureFolder()) return true;
    const QString folder = logFolderOrNone();
    lost(folder.isEmpty() ? QStringLiteral("log") : folder);
    return false;
}

// Log writes held back while another instance may own the logs, in order.
struct HeldWrite {
    QString fileName;
    QString text;
    bool truncate;
};
bool g_holding = false;
std::vector<HeldWrite> g_held;

void writeNow(const QString& fileName, const QString& text, bool truncate);

// Write lines to a log file; failures are counted, never raised.
void writeLines(const QString& fileName, const QString& text, bool truncate)
{
    if (g_holding) {
        g_held.push_back({fileName, text, truncate});
        return;
    }
    writeNow(fileName, text, truncate);
}

void closeKept()
{
    for (auto& e : g_kept)
        if (e.second->isOpen()) e.second->close();
    g_kept.clear();
    g_keptFolder.clear();
}

// Whether the open file is still the one its path names: a log removed
// (or its folder) while kept open would take every later line with it.
bool stillAtPath(const QFile& f, const QString& path)
{
    struct stat open {}, named {};
    if (::fstat(f.handle(), &open) != 0) return false;
    if (::stat(QFile::encodeName(path).constData(), &named) != 0) return false;
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// One write through a file kept open: appended (O_APPEND, so the end of the
// file whoever else wrote it), emptied first on truncate, and flushed to
// the system at once, so a program that dies loses no line. A file or
// folder removed since the last write is made again.
void writeKept(const QString& path, const QString& text, bool truncate)
{
    std::unique_ptr<QFile>& f = g_kept[path];
    if (!f) f = std::make_unique<QFile>(path);
    if (f->isOpen() && !stillAtPath(*f, path)) f->close();
    if (!f->isOpen()) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir(folder).exists()) QDir().mkpath(folder);
        if (!f->open(QIODevice::WriteOnly | QIODevice::Append)) {
            g_kept.erase(path);
            lost(path);
            return;
        }
    }
    bool ok = !truncate || f->resize(0);
    if (!text.isEmpty()) {
        const QByteArray bytes = enc::toSystem(text + QStringLiteral("\r\n"));
        ok = f->write(bytes) == bytes.size() && ok;
    }
    ok = f->flush() && ok;
    if (!ok) lost(path);
}

void writeNow(const QString& fileName, const QString& text, bool truncate)
{
    const QString folder = logFolderOrNone();
    if (folder.isEmpty()) {
        lost(fileName);
        return;
    }
    if (g_keepDepth > 0) {
        writeKept(QDir(folder).filePath(fileName), text, truncate);
        return;
    }
    QFile f(QDir(folder).filePath(fileName));
    QIODevice::OpenMode mode = QIODevice::WriteOnly;
    mode |= truncate ? QIODevice::Truncate : QIODevice::Append;
    if (!f.open(mode)) {
        lost(f.fileName());
        return;
    }
    if (!text.isEmpty()) {
        const QByteArray bytes = enc::toSystem(text + QStringLiteral("\r\n"));
        if (f.write(bytes) != bytes.size()) lost(f.fileName());
    }
    f.close();
}

// "#,##0"
QString groupThousands(qint64 v)
{
    QString digits = QString::number(v < 0 ? -v : v);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
    return v < 0 ? QLatin1Char('-') + digits : digits;
}

}  // namespace

QString LogFolder() { return InProgramFolder(QStringLiteral("log")); }

LogFilesKeptOpen::LogFilesKeptOpen()
{
    if (g_keepDepth++ == 0) g_lossTold = false;
}

LogFilesKeptOpen::~LogFilesKeptOpen()
{
    if (--g_keepDepth == 0) closeKept();
}

void LogWrite(const QString& fileName, const QString& text, bool truncate, bool noStamp)
{
    const QString line = noStamp || text.isEmpty() ? text : stampNow() + QLatin1Char(',') + text;
    if (!folderReady()) return;
    writeLines(fileName, line, truncate);
}

void LogOut(const QString& text, bool truncate) { LogWrite(QStringLiteral("log.txt"), text, truncate); }

namespace {
// The file operations below the log write their failures into it.
[[maybe_unused]] const bool gDurableLogInstalled = [] {
    durable::SetFailureLog([](const QString& line) { LogOut(line); });
    return true;
}();
}  // namespace
void LogResult(const QString& text, bool truncate) { LogWrite(QStringLiteral("log_result.txt"), text, truncate, true); }
void LogExl(const QString& text, bool truncate) { LogWrite(QStringLiteral("log_exl.txt"), text, truncate); }

void LogWarning(const QDate& date, const QString& text, bool truncate)
{
    if (truncate) {
        LogWrite(QStringLiteral("log_warning.txt"), QString(), true, true);
        return;
    }
    const QDate& d = date;
    const QString md = d.isValid() ? jdate::format(d, QStringLiteral("mm/dd")) : QStringLiteral("--/--");
    LogWrite(QStringLiteral("log_warning.txt"), md + QStringLiteral("  ") + text, false, true);
}

void LogAnalyze(const QString& text, const Value& value, bool truncate)
{
    if (!folderReady()) return;
    writeLines(QStringLiteral("log_analyze.txt"), text + QLatin1Char('\t') + value.toText(), truncate);
}

QString ReadLogAnalyze(bool* ok)
{
    const QString path = QDir(LogFolder()).filePath(QStringLiteral("log_analyze.txt"));
    const SmallFile f = ReadSmallFile(path);
    if (!f.ok()) {
        if (ok) *ok = false;
        const QString what = f.status == SmallFileStatus::Missing ? QStringLiteral("が存在しません！") : QStringLiteral(" ") + f.why + QStringLiteral("。");
        MsgBox(QDir::toNativeSeparators(path) + what + QStringLiteral("\r\n\r\n分析結果を表示できません。"),
               btn::Critical | btn::SystemModal, QStringLiteral("エラー"));
        return QString();
    }
    if (ok) *ok = true;
    const QString all = enc::fromSystem(f.bytes);
    QString out;
    QStringList lines = all.split(QStringLiteral("\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        out += line + QStringLiteral("\r\n");
    }
    return out;
}

QString FormatMs(qint64 ms)
{
    if (ms < 0) ms = 0;
    const qint64 secs = ms / 1000;
    const int mm = static_cast<int>((secs / 60) % 60);
    const int ss = static_cast<int>(secs % 60);
    return QStringLiteral("%1:%2.%3")
        .arg(mm, 2, 10, QLatin1Char('0'))
        .arg(ss, 2, 10, QLatin1Char('0'))
        .arg(static_cast<int>(ms % 1000), 3, 10, QLatin1Char('0'));
}

void TimeStamp(const QString& text, bool start)
{
    const qint64 t = clock().msecs();
    if (start) {
        g_timeStampStart = t;
        g_timeStampTable.clear();
        g_timeStampTable.emplace_back(t, text);
        if (!folderReady()) return;
        writeLines(QStringLiteral("TimeStamp.txt"), stampNow() + QLatin1Char(' ') + text + QStringLiteral("-------\r\n"), true);
        return;
    }
    QString line = text;
    if (text.endsWith(QLatin1String("End"))) {
        const QString head = text.left(text.size() - 4).trimmed();
        qint64 s = 0;
        for (auto it = g_timeStampTable.rbegin(); it != g_timeStampTable.rend(); ++it) {
            const QString candidate = (it->second + QStringLiteral(" Start")).trimmed();
            if (candidate.startsWith(head)) {
                s = it->first;
                break;
            }
        }
        line = text + QStringLiteral("  (") + QString::number(t - s) + QLatin1Char(')');
    }
    g_timeStampTable.emplace_back(t, line);
    const qint64 elapsed = t - g_timeStampStart;
    const QString grouped = groupThousands(elapsed);
    const QString stampLine =
        FormatMs(elapsed) + QLatin1Char(' ') + grouped.rightJustified(7, QLatin1Char(' ')) + QLatin1Char(' ') + line;
    // The start-up window shows each line while it is up.
    BootSplashProgress(stampLine);
    if (!folderReady()) return;
    writeLines(QStringLiteral("TimeStamp.txt"), stampLine, false);
}

void LogBoot(const QString& text, bool truncate)
{
    if (!folderReady()) return;
    if (truncate) {
        writeLines(QStringLiteral("log_boot.txt"), text, true);
        return;
    }
    if (g_bootLogCount > 200) return;
    ++g_bootLogCount;
    writeLines(QStringLiteral("log_boot.txt"),
               QString::number(g_bootLogCount).rightJustified(5, QLatin1Char(' ')) + QLatin1Char(' ') + text, false);
}

void LogHeader(qint64 bootMs)
{
    if (!folderReady()) return;
    QStringList lines;
    lines << stampNow() << QString() << QStringLiteral("Me Ver    : ") + MyVersion()
          << QStringLiteral("OS Ver.   : ") + GetWinVer()
          << QStringLiteral("64bit.    : ") + (IsWin64() ? QStringLiteral("True") : QStringLiteral("False"))
          << QStringLiteral("CurDir    : ") + QDir::currentPath() << QStringLiteral("App.Path  : ") + gPaths.MyPath
          << QStringLiteral("boot time : ") + QString::number(bootMs) << QString();
    writeLines(QStringLiteral("log.txt"), lines.join(QStringLiteral("\r\n")), true);
}

void HoldLogs() { g_holding = true; }

void CommitHeldLogs()
{
    g_holding = false;
    std::vector<HeldWrite> held;
    held.swap(g_held);
    if (held.empty()) return;
    if (!folderReady()) return;
    for (const HeldWrite& w : held) writeNow(w.fileName, w.text, w.truncate);
}

void DropHeldLogs()
{
    g_holding = false;
    g_held.clear();
}

bool LogsHeld() { return g_holding; }

void ResetLogCounts()
{
    g_bootLogCount = 0;
    g_failures = 0;
    g_timeStampStart = 0;
    g_timeStampTable.clear();
    DropHeldLogs();
}

QString ProgramVersion() { return QStringLiteral(ROSTARIO_VERSION); }

QString MyVersion()
{
    const QStringList parts = ProgramVersion().split(QLatin1Char('.'));
    auto num = [&](int i) { return i < parts.size() ? QString::number(parts[i].toInt()) : QStringLiteral("0"); };
    return QStringLiteral("Ver") + num(0) + QLatin1Char('.') + num(1) + num(2);
}

int LogFailureCount() { return g_failures; }

void TellLostLogsAtStart()
{
    if (g_failures == 0 || g_lossToldAtStart) return;
    g_lossToldAtStart = true;
    const QString folder = logFolderOrNone();
    MsgBox(QDir::toNativeSeparators(folder.isEmpty() ? QStringLiteral("log") : folder) +
               QStringLiteral(" に書き込めません！\r\n\r\n"
                              "起動の記録をログに書き込めませんでした（フォルダーが読み取り専用か、書き込みが許可されていません）。\r\n"
                              "このまま続けますが、実行結果や注意のログも残りません。ログのフォルダーをお確かめ下さい。"),
           btn::OkOnly | btn::Exclamation, QStringLiteral("ログ"));
}

void ResetLogState()
{
    g_holding = false;
    g_held.clear();
    g_bootLogCount = 0;
    g_failures = 0;
    g_lossTold = false;
    g_lossToldAtStart = false;
    g_timeStampStart = 0;
    g_timeStampTable.clear();
    closeKept();
}

}  // namespace ros
