#include "maintenance/backup.h"

#include "common/backup_settings.h"
#include "common/files.h"
#include "common/regexp.h"
#include "common/state.h"
#include "platform/os/clock.h"
#include "platform/os/durable_files.h"
#include "platform/ui/ui.h"
#include "platform/db/connection.h"
#include "platform/os/error.h"
#include "store/connections.h"
#include "store/db_release.h"
#include "common/logs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

#include <vector>

namespace ros {

QString BackupFileName(const QString& baseName, const QDateTime& when)
{
    return baseName + u'_' + when.toString(QStringLiteral("yyyyMMdd_HHmm")) + QStringLiteral(".mde");
}

QString RestoreStagingFile(const QString& database) { return database + QStringLiteral(".restore.part"); }
QString ImportWorkingFile(const QString& database) { return database + QStringLiteral(".import.part"); }
QString ImportPreviousFile(const QString& database) { return database + QStringLiteral(".import.old"); }
QString ImportDoneFile(const QString& database) { return database + QStringLiteral(".import.done"); }

QString TableImportSafetyFile(const QString& database)
{
    const QFileInfo fi(database);
    return QDir(fi.path()).filePath(QStringLiteral("tmp_") + fi.fileName());
}

namespace {

void logLeftover(const QString& line)
{
    LogOut(line);
    LogBoot(line);  // at start, log.txt is begun again after this
}

// What a leftover is, for its log line.
enum class Leftover {
    RestoreOrImport,  // beside the database
    Backup,           // an unfinished copy in the backup folder
};

// Remove one leftover with its log line; true when it was there and went.
bool removeLeftover(const QString& one, Leftover what = Leftover::RestoreOrImport)
{
    const QFileInfo fi(one);
    if (!fi.exists() && !fi.isSymLink()) return false;
    if (fi.isDir() && !fi.isSymLink()) return false;  // nothing of ours
    const bool ok = durable::Remove(one);
    const QString whose = what == Leftover::Backup ? QStringLiteral("完了しなかったバックアップの残り")
                                                   : QStringLiteral("中断された復元・インポートの残り");
    logLeftover(whose + (ok ? QStringLiteral("を削除しました: ") : QStringLiteral("を削除できません: ")) + QDir::toNativeSeparators(one));
    return ok;
}

enum class HeldBack {
    None,     // nothing held back
    PutBack,  // put in the database's place again
    Kept,     // kept under its name: it could not be put back
};

// What became of a database an unfinished import held back, and the
// message that tells it ("" when there is nothing to tell).
struct HeldBackResult {
    HeldBack held = HeldBack::None;
    QString message;
};

// The database an unfinished import held back, put in its place again
// (its lock taken before it takes the name). The imported database's
// journal goes first: it must never be played into the database put back.
// A file that cannot be put back, for whatever reason (it does not open as
// a sound database under the current key, it is busy, a step fails), may
// be the only copy of the data from before the import: it is kept, and
// the start says so. The message is the caller's to show once every other
// leftover is gone, so that a start ended at its box leaves none.
HeldBackResult putBackUnfinishedImport(const QString& database, const QString& previous)
{
    const QFileInfo fi(previous);
    if (!fi.exists() && !fi.isSymLink()) return {};
    QString why;
    if (!fi.isFile()) {
        why = QStringLiteral("ファイルではありません");
    } else {
        const db::OpenResult r = CnOpenCheck(previous, gPaths.Db_Password);
        if (!r.ok()) why = OpenError(r).text();
    }
    const QString journal = database + QStringLiteral("-journal");
    if (why.isEmpty() && !durable::Remove(journal, &why)) why = QStringLiteral("ジャーナルを削除できません: ") + why;
    if (why.isEmpty()) {
        bool renamed = false;
        if (ReplaceLockedDb(previous, database, &why, &renamed) || renamed) {
            logLeftover(QStringLiteral("完了しなかったインポートの前のデータベースを戻しました: ") + QDir::toNativeSeparators(database));
            return {HeldBack::PutBack, QStringLiteral("前回のカレンドラからのインポートは完了しませんでした。") + QStringLiteral("\r\n\r\n") +
                                           QStringLiteral("インポート前のデータベースに戻しました。") + QStringLiteral("\r\n\r\n") +
                                           QDir::toNativeSeparators(database)};
        }
    }
    logLeftover(QStringLiteral("完了しなかったインポートの前のデータベースを戻せないため残します: ") + QDir::toNativeSeparators(previous) +
                u' ' + why);
    return {HeldBack::Kept,
            QStringLiteral("前回のカレンドラからのインポートは完了しませんでしたが、インポート前のデータベースを戻せませんでした。") +
                QStringLiteral("\r\n\r\n") + QStringLiteral("インポート前のデータベースは次の名前で残してあります。内容を確かめてから移動または削除して下さい。") +
                QStringLiteral("\r\n\r\n") + QDir::toNativeSeparators(previous) + QStringLiteral("\r\n") + why};
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool named(const QString& path)
{
    const QFileInfo fi(path);
    return fi.exists() || fi.isSymLink();
}

// An import whose completion is on the disk (its mark there): the
// database it held back is removed, never put back, and the mark goes once
// that is gone. True when there was such a mark.
bool clearFinishedImport(const QString& database, QStringList& removed)
{
    const QString done = ImportDoneFile(database);
    if (!named(done)) return false;
    const QString previous = ImportPreviousFile(database);
    bool gone = true;
    for (const QString& one : {previous, previous + QStringLiteral("-journal")}) {
        if (!named(one)) continue;
        QString why;
        const bool ok = durable::Remove(one, &why);
        logLeftover((ok ? QStringLiteral("完了したインポートの前のデータベースを削除しました: ")
                        : QStringLiteral("完了したインポートの前のデータベースを削除できません: ")) +
                    QDir::toNativeSeparators(one) + (ok ? QString() : u' ' + why));
        if (ok) removed << one;
        else gone = false;
    }
    if (gone) {
        QString why;
        if (durable::Remove(done, &why)) removed << done;
        else logLeftover(QStringLiteral("インポートの完了の記録を削除できません: ") + QDir::toNativeSeparators(done) + u' ' + why);
    }
    return true;
}

// A copy in the backup folder and its file time in whole seconds.
struct Copy {
    QString path;
    QDateTime time;
};

// A copy being written, or one that was refused or cut off before it took
// its name ("….mde.part", its journal): no copy, whatever the patterns
// find in its name.
bool unfinishedCopy(const QString& name)
{
    const QString part = QLatin1String(durable::kPartSuffix);
    return name.endsWith(part, Qt::CaseInsensitive) || name.endsWith(part + QStringLiteral("-journal"), Qt::CaseInsensitive);
}

// The copies in the folder whose names match pattern, in name order: its
// regular files only, unfinished copies left out. A symbolic link under a
// copy's name is no copy (its target's date says nothing of the
// database's backups); each one met is named in *links when given.
std::vector<Copy> copiesIn(const QString& folder, const char* pattern, QStringList* links = nullptr)
{
    const QRegularExpression re = VbRegExp(QString::fromLatin1(pattern), /*ignoreCase=*/true, /*multiline=*/false);
    std::vector<Copy> out;
    for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        if (!re.match(fi.fileName()).hasMatch() || unfinishedCopy(fi.fileName())) continue;
        if (fi.isSymLink()) {
            if (links) links->append(fi.fileName());
            continue;
        }
        QDateTime t = fi.lastModified();
        out.push_back({fi.filePath(), t.addMSecs(-t.time().msec())});
    }
    return out;
}

// The newest or oldest of copies (the first in name order of equal times).
size_t pick(const std::vector<Copy>& copies, bool newest)
{
    size_t best = 0;
    for (size_t i = 1; i < copies.size(); ++i)
        if (newest ? copies[i].time > copies[best].time : copies[i].time < copies[best].time) best = i;
    return best;
}

}  // namespace

namespace {

// What cut-off copies left in the backup folder: unfinished copies, and
// names of the database file itself.
void clearBackupFolder(const QString& database, const QString& backupFolder, QStringList& removed)
{
    if (backupFolder.isEmpty() || !QFileInfo(backupFolder).isDir()) return;
    const QDir dir(backupFolder);
    // Copies into the backup folder that were cut off, or refused at their
    // read-back, before they took their names.
    for (const QString& f : dir.entryList({QStringLiteral("*.mde") + QLatin1String(durable::kPartSuffix),
                                           QStringLiteral("*.mde") + QLatin1String(durable::kPartSuffix) + QStringLiteral("-journal")},
                                          QDir::Files | QDir::System | QDir::Hidden))
        if (removeLeftover(dir.filePath(f), Leftover::Backup)) removed << dir.filePath(f);
    // A second name of the database itself (a restore cut off after it had
    // named the database for the backup folder, before it replaced it): no
    // backup, it changes with every write of the database.
    struct stat live {};
    if (::stat(QFile::encodeName(database).constData(), &live) != 0) return;
    for (const QString& f : dir.entryList(QDir::Files | QDir::System | QDir::Hidden)) {
        const QString one = dir.filePath(f);
        struct stat st {};
        if (::lstat(QFile::encodeName(one).constData(), &st) != 0 || !S_ISREG(st.st_mode) || !sameFile(st, live)) continue;
        QString why;
        const bool ok = durable::Remove(one, &why);
        logLeftover((ok ? QStringLiteral("データベースそのものを指すバックアップ名を削除しました（中断された復元の残り）: ")
                        : QStringLiteral("データベースそのものを指すバックアップ名を削除できません: ")) +
                    QDir::toNativeSeparators(one) + (ok ? QString() : u' ' + why));
        if (ok) removed << one;
    }
}

}  // namespace

QStringList RemoveInterruptedLeftovers(const QString& database, const QString& backupFolder)
{
    QStringList removed;
    if (database.isEmpty()) return removed;
    const QString previous = ImportPreviousFile(database);
    const bool finished = clearFinishedImport(database, removed);
    const HeldBackResult heldBack = finished ? HeldBackResult{} : putBackUnfinishedImport(database, previous);
    const HeldBack held = heldBack.held;
    if (held == HeldBack::PutBack) removed << previous;
    // The restore's copy-back of earlier releases used ".restore".
    const QStringList files = {RestoreStagingFile(database), database + QStringLiteral(".restore"), ImportWorkingFile(database),
                               previous, TableImportSafetyFile(database)};
    for (const QString& f : files)
        for (const QString& one : {f, f + QStringLiteral("-journal"), f + QLatin1String(durable::kPartSuffix)}) {
            // What could not be put back stays, with its journal; so does
            // what a finished import held back, until it can be removed.
            if ((held == HeldBack::Kept || finished) && (one == previous || one == previous + QStringLiteral("-journal"))) continue;
            if (removeLeftover(one)) removed << one;
        }
    // A mark of completion cut off while it was written (before its rename,
    // so no mark: the import did not finish): its temporary, which holds
    // no data.
    const QFileInfo done(ImportDoneFile(database));
    const QDir beside(done.absolutePath());
    for (const QString& f : beside.entryList({done.fileName() + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden | QDir::System))
        if (removeLeftover(beside.filePath(f))) removed << beside.filePath(f);
    clearBackupFolder(database, backupFolder, removed);
    // What became of a held-back database is told once everything above is
    // cleared: a start ended while its box waits leaves nothing behind.
    if (!heldBack.message.isEmpty()) MsgBox(heldBack.message, btn::OkOnly | btn::Exclamation, TiTle());
    return removed;
}

bool IsSameFileAsDatabase(const QString& file, const QString& database)
{
    struct stat a {}, b {};
    return ::stat(QFile::encodeName(file).constData(), &a) == 0 && ::stat(QFile::encodeName(database).constData(), &b) == 0 &&
           sameFile(a, b);
}

QString NewestBackup(const QString& folder)
{
    if (!QFileInfo(folder).isDir()) return QString();
    std::vector<Copy> copies = copiesIn(folder, kBackupAnyPattern);
    const QString base = BaseDbFile(), current = CurrentDbFile();
    std::erase_if(copies, [&](const Copy& c) { return IsSameFileAsDatabase(c.path, base) || IsSameFileAsDatabase(c.path, current); });
    return copies.empty() ? QString() : copies[pick(copies, true)].path;
}

int PruneBackups(const QString& folder, long keep)
{
    if (!QFileInfo(folder).isDir()) return 0;
    // Links are no copies: they neither count nor are pruned.
    std::vector<Copy> copies = copiesIn(folder, kBackupPrunePattern);
    int pruned = 0;
    while (static_cast<long>(copies.size()) > keep) {
        const size_t oldest = pick(copies, false);
        if (!durable::Remove(copies[oldest].path))
            throw RosError(err::PermissionDenied, FileErrorDescription(err::PermissionDenied) + u' ' + copies[oldest].path);
        copies.erase(copies.begin() + static_cast<std::ptrdiff_t>(oldest));
        ++pruned;
    }
    return pruned;
}

QString ReadyBackupFolder(const QString& folder)
{
    const QString shown = QDir::toNativeSeparators(folder) + QStringLiteral("\r\n\r\n");
    const QFileInfo fi(folder);
    const QString leadsTo = QDir::toNativeSeparators(fi.symLinkTarget());
    if (fi.isSymLink() && !fi.exists())
        return shown + QStringLiteral("バックアップのフォルダの位置に、存在しない %1 を指すリンクがあります。").arg(leadsTo);
    if (fi.exists() && !fi.isDir())
        return shown + (fi.isSymLink() ? QStringLiteral("バックアップのフォルダの位置に、ファイル %1 を指すリンクがあります。").arg(leadsTo)
                                       : QStringLiteral("バックアップのフォルダの位置にファイルがあります。")) +
               QStringLiteral("フォルダではないため、バックアップを保存できません。");
    if (!fi.exists()) {
        const QString e = MakeFolders(folder);
        if (!e.isEmpty() || !QFileInfo(folder).isDir())
            return shown + QStringLiteral("バックアップのフォルダを作成できません（%1）。").arg(e.trimmed());
    }
    if (const int error = durable::CreateRefused(folder); error != 0)
        return shown + QStringLiteral("バックアップのフォルダに書き込めません（%1）。").arg(FolderRefusalText(error));
    return QString();
}

QString FreeBackupName(const QString& target)
{
    const QString stem = target.endsWith(QStringLiteral(".mde"), Qt::CaseInsensitive) ? target.chopped(4) : target;
    return GetUniqueFileName(stem, QStringLiteral(".mde"));
}

QString BackupDatabase(const QString& dbFile, const QString& target, const QString& key, QString* made)
{
    CloseAllCn();
    // The database as the engine reads it: opened under the key (which
    // plays back a journal a crash left), then closed, so that the file
    // copied is whole.
    {
        db::Connection cn;
        const db::OpenResult r = cn.open(dbFile, key);
        if (!r.ok()) return OpenError(r).text();
    }
    // Never over an earlier copy: one of the same minute keeps its name,
    // the new copy takes the next free one.
    const QString name = FreeBackupName(target);
    // A copy that does not read back whole under the key is no copy: it
    // is checked before it takes its name, so that a broken copy is never
    // counted as a backup, not even when it cannot be removed.
    QString failure;
    const durable::CheckedCopy result = durable::CopyFileChecked(dbFile, name, [&](const QString& written) {
        db::Connection check;
        const db::OpenResult r = check.open(written, key, db::OpenMode::ReadOnly);
        return (r.ok() ? check.quickCheck() : OpenError(r).text()).section(QLatin1Char('\n'), 0, 0);
    }, &failure);
    switch (result) {
    case durable::CheckedCopy::Made: break;
    case durable::CheckedCopy::Failed: return LastDurableFailureText();
    case durable::CheckedCopy::Refused: return QStringLiteral("整合性の検査に失敗したため削除しました: ") + failure;
    case durable::CheckedCopy::RefusedAndLeft:
        return QStringLiteral("整合性の検査に失敗しました: ") + failure + QStringLiteral("\r\n") +
               QStringLiteral("読み戻せないコピーを削除できませんでした: ") + LastDurableFailureText() + QStringLiteral("\r\n") +
               QStringLiteral("このファイルはバックアップとして扱われず、次回の起動時に削除されます。");
    }
    if (made) *made = name;
    return QString();
}

BackupOnStartResult BackupOnStart(const QString& baseName)
{
    BackupOnStartResult result;
    const BackupSettings settings = ReadBackupSettings();
    const QString folder = BackupFolder();
    const QString dbFile = CurrentDbFile();

    if (QFileInfo(dbFile).isFile()) {
        result.folderError = ReadyBackupFolder(folder);
        if (!result.folderError.isEmpty()) {
            const QString line = QStringLiteral("バックアップ失敗 ") + QString(result.folderError).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
            LogBoot(line);
            LogOut(line);
            return result;
        }
        const QDateTime dbTime = GetFileDate(dbFile);
        // With no copy the newest time is the zero date, older than any file.
        QStringList links;
        const std::vector<Copy> copies = copiesIn(folder, kBackupAnyPattern, &links);
        const QDateTime newestTime = copies.empty() ? QDateTime(QDate(1899, 12, 30), QTime(0, 0)) : copies[pick(copies, true)].time;
        for (const QString& link : links) {
            const QString line = QStringLiteral("バックアップフォルダのリンクはバックアップとして数えません: ") +
                                 QDir::toNativeSeparators(QDir(folder).filePath(link));
            LogBoot(line);
            LogOut(line);
        }
        // Whole seconds on both sides: "more than the minimum hours" is
        // strictly more seconds than that.
        if (newestTime.secsTo(dbTime) > static_cast<qint64>(settings.minHours) * 3600) {
            const QString target = QDir(folder).filePath(BackupFileName(baseName, clock().now()));
            result.copyError = BackupDatabase(dbFile, target, gPaths.Db_Password, &result.copied);
            if (!result.copyError.isEmpty()) {
                LogBoot(QStringLiteral("バックアップ失敗 ") + result.copyError + u' ' + target);
                LogOut(QStringLiteral("バックアップ失敗 ") + result.copyError + u' ' + QDir::toNativeSeparators(target));
            }
        }
    }
    result.pruned = PruneBackups(folder, settings.generations);
    return result;
}

}  // namespace ros
