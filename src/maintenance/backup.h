// Dated copies of the workplace database in the folder BackUp of the shared
// folder: the copy at start-up when the database has changed since the
// newest copy by more than the minimum interval, the names of the copies,
// and the pruning of the oldest plain copies beyond the number kept.
//
// A copy is the database file as the engine reads it (opened under the key
// first, which plays back a journal left by a crash), copied whole and
// synced by the durable file layer; it keeps the key and the database's
// modification time. A copy that fails the quick integrity check never
// takes a copy's name: it is deleted (or, when that fails, left under its
// temporary name, told, and removed at the next start) and logged, and
// never counts as the newest copy or a generation. No copy is ever made
// over an earlier one.
#pragma once

#include <QDateTime>
#include <QString>

namespace ros {

// Any copy that takes part in the newest-copy search.
inline constexpr char kBackupAnyPattern[] = R"(.+\.mde)";
// The copies the pruning counts and deletes: plain, numbered, "_x" and
// "bk_" copies, never one with a comment ("-..." after the time).
inline constexpr char kBackupPrunePattern[] = R"(Shift_Db_[0-9]{8}_[0-9]{4}[^-]*\.mde)";

// The name of a copy made at `when`: baseName_yyyymmdd_hhnn.mde.
QString BackupFileName(const QString& baseName, const QDateTime& when);

// What one start-up backup did.
struct BackupOnStartResult {
    QString copied;       // the copy made, empty when none
    QString copyError;    // "number description" and the file of a failed copy (logged)
    QString folderError;  // the backup folder and what is wrong with it (logged)
    int pruned = 0;       // copies deleted by the pruning
};

// Make the backup folder ready for a copy (made when missing): "" when a
// copy can be written there, else the folder's name and what is wrong with
// it (a file or a link that leads to no folder in its place, a folder that
// cannot be made or written), for a box.
QString ReadyBackupFolder(const QString& folder);

// The name a copy meant for target takes: target itself when it is free,
// else the next free numbered name beside it ("…1.mde", "…2.mde"), so that
// a copy of the same minute as an earlier one never meets it.
QString FreeBackupName(const QString& target);

// Copy dbFile, which must open under key, to FreeBackupName(target), the
// earlier copies untouched. The copy is written and synced through the
// durable file layer and checked to read back whole under key before it
// takes its name (durable::CopyFileChecked). Empty on success with the
// name in *made, else the reason ("number description" and the file; for
// a copy that does not read back, the check's reason and whether the
// broken copy could be removed, and if not, its temporary name, which no
// newest-copy search or pruning counts and the next start removes): no
// new copy is then named, and every earlier copy is as it was. The
// program's connections are closed first.
QString BackupDatabase(const QString& dbFile, const QString& target, const QString& key, QString* made = nullptr);

// The start-up backup of the current database (DbPath/DbName), named
// after baseName ("shift_db"); then the pruning, also when no copy was
// made or there is no database. The newest copy is the newest regular
// file of the folder: a symbolic link there is no copy (each one is named
// in the logs), nor is an unfinished one ("….mde.part"). A failed copy
// and a backup folder that is not ready (ReadyBackupFolder) are written
// to the logs and returned for the start to tell; an unreadable settings file and a copy that cannot be deleted
// raise (RosError) to the start-up.
BackupOnStartResult BackupOnStart(const QString& baseName);

// The files a restore or an import from カレンドラ works in beside the
// database and puts in place only when it has finished: the staged copy of
// a restore, the import's working copy and the import's hold on the
// previous database while the new one is refreshed.
QString RestoreStagingFile(const QString& database);
QString ImportWorkingFile(const QString& database);
QString ImportPreviousFile(const QString& database);
// The mark of a finished import, written and synced before the database
// held back loses its name: while it is there, a held-back database is a
// finished import's leftover, never put back.
QString ImportDoneFile(const QString& database);

// The safety copy of the all-tables import beside the database: "tmp_"
// and the database's name.
QString TableImportSafetyFile(const QString& database);

// Clear what an interrupted restore, import or table import left beside
// database. A database an import held back (ImportPreviousFile) after the
// import had finished (ImportDoneFile there) is removed, and the mark with
// it once it is gone. One held back when the
// import was cut off before it had finished (a mark cut off while it was
// written, before its rename, is no mark) is put back under the
// database's name (the imported database's journal removed first, the
// lock taken on it first), with a log line and a message that the import
// did not finish; one that cannot be put back is kept under its name, with
// a log line and a message naming it. The other files above, their
// journals and their unfinished copies (a mark of completion's temporary
// too), and in backupFolder when one is
// given the unfinished copies ("*.mde.part") and every name of the
// database file itself (a restore cut off after naming it there), are
// removed; nothing else (the database's own journal is kept unless an
// import is put back). Each step is logged; the message comes last, once
// everything is cleared, so that a start ended at its box leaves nothing.
// Returns the files removed or put back. Called only by the holder of the
// database's lock.
QStringList RemoveInterruptedLeftovers(const QString& database, const QString& backupFolder = QString());

// Whether file is another name of the database file itself (the same file
// on the same device), never a copy of it.
bool IsSameFileAsDatabase(const QString& file, const QString& database);

// The newest copy in folder by file time, as the start-up backup counts
// copies (a regular file matching kBackupAnyPattern; no symbolic link, no
// unfinished copy "….mde.part") and as the backup list names them (no
// second name of the base or the current database): its path, empty when
// there is none or no folder.
QString NewestBackup(const QString& folder);

// Delete the oldest copies matching the pruning pattern (by file time)
// while more than `keep` remain; the number deleted. Only regular files
// are copies: a symbolic link or an unfinished copy ("….mde.part")
// neither counts nor is deleted. A missing folder has nothing to prune.
// A copy that cannot be deleted raises.
int PruneBackups(const QString& folder, long keep);

}  // namespace ros
