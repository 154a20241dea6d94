// Stored periods: the roster rows of a period in T_勤務表 and its condition
// snapshot, a copy of the condition tables under names that begin with the
// period's year and month ("202404_T_名簿"). SaveShiftData stores the
// period shown and takes its snapshot; the other routines list, copy,
// restore and drop the snapshot tables of one period, or drop tables by a
// name pattern.
//
// A snapshot is whole or not at all: each copy, restore and drop of a list
// runs inside one savepoint, so the first table that fails puts every
// table of the list back as it was, and the failure is reported.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace ros {

// The snapshot list: "table,key" (or the table alone), in copy order.
QStringList GetSnapshotTables();

// The name prefix of a period's snapshot: "yyyymm_".
QString SnapshotPrefix(int year, int month);

// Copy SourcePrefix+table to TargetPrefix+table for every entry of the
// list (an existing target is replaced). 0 when every table was copied;
// otherwise -1 and nothing changed, with the reason in *failure. A prefix
// is empty or "yyyymm_"; any other text is refused.
int CopySnapshotTables(const QStringList& list, const QString& sourcePrefix, const QString& targetPrefix,
                       QString* failure = nullptr);
// The same copy, then each restored table gets its key back (none for
// T_休平日要人数 and for T_Work_要員, T_Work_不可, T_Work_予約 and
// T_Work_組み合せ条件_Sub, whose keys the upgrade at start removes). A key
// that the rows would break, or that cannot be added, is passed over: the
// table keeps every row, without the key.
int RestoreSnapshotTables(const QStringList& list, const QString& sourcePrefix, const QString& targetPrefix,
                          QString* failure = nullptr);
// Drop Prefix+table for every entry (a missing table counts as dropped).
int DropSnapshotTables(const QStringList& list, const QString& prefix, QString* failure = nullptr);

// Whether a name matches a pattern of the wildcard rules: # one decimal
// digit, ? one character, * any run of characters; case matters.
bool LikeMatch(const QString& name, const QString& pattern);
// Drop every ordinary table of the current database whose name matches
// the pattern ("######_T_*": the snapshots of all periods). Any error ends
// the walk and is written to log_result.txt ("yyyy/mm/dd hh:nn:ss number
// description"); tables dropped before it stay dropped. The number dropped.
int DropTablesLike(const QString& pattern);

// The period the database holds (T_PrimeData's 作成年, 作成月 and
// 基準開始日): the month whose conditions the live tables are, whatever
// month the sheet and the model show (an editor's change of the period
// whose refresh failed leaves them on the month before). Every copy of the
// live tables is kept under this month's prefix.
struct DatabasePeriod {
    qint64 year = 0;
    qint64 month = 0;
    qint64 startDay = 0;
    // A database that holds no period (a new one) has no month of its own.
    bool held() const { return year >= 100 && month >= 1 && month <= 12; }
    QString prefix() const;
};
// Read in one go through GetDt: a read that fails is raised, or, while a
// hold (FileFaultHold) lives, kept for its holder to raise.
DatabasePeriod ReadDatabasePeriod();

// Keep the live condition tables as the copy of `held`, the month the
// database holds (nothing to keep for a database that holds no period). 0,
// or -1 with nothing changed and the reason in *failure.
int KeepLiveConditions(const DatabasePeriod& held, QString* failure = nullptr);

// Save the period shown (SaveRoster) and take its snapshot; Silent asks
// nothing and shows nothing (a failure is logged). 0 done, 2 cancelled at
// a question, -1 failed: the roster rows and the snapshot are written in
// one transaction, so a failure leaves the stored period and its snapshot
// as they were. Without SaveRoster only the snapshot is taken
// (KeepLiveConditions: the exit's copy). On failure *failure, when given,
// receives the text that was logged (or shown).
int SaveShiftData(bool silent, bool saveRoster, QString* failure = nullptr);

}  // namespace ros
