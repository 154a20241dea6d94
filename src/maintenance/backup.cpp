#include "maintenance/backup.h"

#include "common/backup_settings.h"
#include "common/files.h"
#include "common/state.h"
#include "platform/os/clock.h"
#include "platform/db/connection.h"
#include "platform/os/error.h"
#include "store/connections.h"
#include "common/logs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ros {

QString BackupFileName(const QString& baseName, const QDateTime& when)
{
    return baseName + u'_' + when.toString(QStringLiteral("yyyyMMdd_HHmm")) + QStringLiteral(".mde");
}

QString RestoreStagingFile(const QString& database) { return database + QStringLiteral(".restore.part"); }
QString ImportWorkingFile(const QString& database) { return database + QStringLiteral(".import.part"); }
QString ImportPreviousFile(const QString& database) { return database + QStringLiteral(".import.old"); }

QStringList RemoveInterruptedLeftovers(const QString& database)
{
    QStringList removed;
    if (database.isEmpty()) return removed;
    // The restore's copy-back of earlier releases used ".restore".
    const QStringList files = {RestoreStagingFile(database), database + QStringLiteral(".restore"), ImportWorkingFile(database),
                               ImportPreviousFile(database)};
    for (const QString& f : files) {
        for (const QString& one : {f, f + QStringLiteral("-journal")}) {
            const QFileInfo fi(one);
            if (!fi.exists() && !fi.isSymLink()) continue;
            if (fi.isDir() && !fi.isSymLink()) continue;  // nothing of ours
            const bool ok = QFile::remove(one);
            const QString line = (ok ? QStringLiteral("中断された復元・インポートの残りを削除しました: ")
                                     : QStringLiteral("中断された復元・インポートの残りを削除できません: ")) +
                                 QDir::toNativeSeparators(one);
            LogOut(line);
            LogBoot(line);  // at start, log.txt is begun again after this
            if (ok) removed << one;
        }
    }
    return removed;
}

int PruneBackups(const QString& folder, long keep)
{
    if (!QFileInfo(folder).isDir()) return 0;
    const QString pattern = QString::fromLatin1(kBackupPrunePattern);
    int pruned = 0;
    while (CountFilesLike(folder, pattern).toLongLong() > keep) {
        const QString oldest = GetOldestFileLike(folder, pattern);
        if (oldest.isEmpty()) break;
        if (!QFile::remove(oldest))
            throw RosError(err::PermissionDenied, FileErrorDescription(err::PermissionDenied) + u' ' + oldest);
        ++pruned;
    }
    return pruned;
}

QString BackupDatabase(const QString& dbFile, const QString& target, const QString& key, const QDateTime& fileTime)
{
    CloseAllCn();
    // Written beside the target under a name no search counts, and put in
    // place only once it reads back whole: a failed copy replaces nothing.
    const QString part = target + QStringLiteral(".part");
    {
        db::Connection cn;
        const db::OpenResult r = cn.open(dbFile, key);
        if (!r.ok()) return OpenError(r).text();
        try {
            cn.backupTo(part, key);
        } catch (const RosError& e) {
            return e.text();
        }
    }
    QString failure;
    {
        db::Connection check;
        const db::OpenResult r = check.open(part, key);
        failure = r.ok() ? check.quickCheck() : OpenError(r).text();
    }
    if (!failure.isEmpty()) {
        QFile::remove(part);
        return QStringLiteral("整合性の検査に失敗したため削除しました: ") + failure.section(QLatin1Char('\n'), 0, 0);
    }
    if (fileTime.isValid()) {
        QFile f(part);
        if (f.open(QIODevice::ReadWrite)) f.setFileTime(fileTime, QFileDevice::FileModificationTime);
    }
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        QFile::remove(part);
        return FileErrorText(err::PermissionDenied) + u' ' + QDir::toNativeSeparators(target);
    }
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
        return FileErrorText(err::PermissionDenied) + u' ' + QDir::toNativeSeparators(target);
    }
    return QString();
}

BackupOnStartResult BackupOnStart(const QString& baseName)
{
    BackupOnStartResult result;
    const BackupSettings settings = ReadBackupSettings();
    const QString folder = BackupFolder();
    const QString dbFile = CurrentDbFile();

    if (QFileInfo(dbFile).isFile()) {
        if (!QFileInfo(folder).isDir()) {
            const QString e = MakeFolders(folder);
            if (!e.isEmpty() || !QFileInfo(folder).isDir())
                throw RosError(err::PathNotFound, FileErrorDescription(err::PathNotFound) + u' ' + folder);
        }
        const QDateTime dbTime = GetFileDate(dbFile);
        const QString newest = GetNewestFileLike(folder, QString::fromLatin1(kBackupAnyPattern));
        // With no copy the newest time is the zero date, older than any file.
        const QDateTime newestTime = newest.isEmpty() ? QDateTime(QDate(1899, 12, 30), QTime(0, 0)) : GetFileDate(newest);
        // Whole seconds on both sides: "more than the minimum hours" is
        // strictly more seconds than that.
        if (newestTime.secsTo(dbTime) > static_cast<qint64>(settings.minHours) * 3600) {
            const QString target = QDir(folder).filePath(BackupFileName(baseName, clock().now()));
            result.copyError = BackupDatabase(dbFile, target, gPaths.Db_Password, dbTime);
            if (result.copyError.isEmpty()) {
                result.copied = target;
            } else {
                LogBoot(QStringLiteral("バックアップ失敗 ") + result.copyError + u' ' + target);
                LogOut(QStringLiteral("バックアップ失敗 ") + result.copyError + u' ' + QDir::toNativeSeparators(target));
            }
        }
    }
    result.pruned = PruneBackups(folder, settings.generations);
    return result;
}

}  // namespace ros
