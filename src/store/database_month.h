// The month the database holds and the copies of its conditions.
//
// The live condition tables are always the conditions of the month the
// database holds (T_PrimeData's 作成年, 作成月 and 基準開始日). A month's
// copy is the condition tables under names that begin with the month's
// year and month ("202404_T_名簿"), keyed by the month the database held
// when it was taken, never by the month a sheet or a model shows.
//
// A copy is whole or not at all: each copy, restore and drop of a list
// runs inside one savepoint, so the first table that fails puts every
// table of the list back as it was, and the failure is reported.
//
// The month the database holds changes only through ChangeDatabaseMonth,
// which keeps the live tables as the copy of the month it leaves first.
#pragma once

#include "platform/db/connection.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

namespace ros {

// The snapshot list: "table,key" (or the table alone), in copy order.
QStringList GetSnapshotTables();

// The name prefix of a period's snapshot: "yyyymm_".
QString SnapshotPrefix(int year, int month);

// Copy SourcePrefix+table to TargetPrefix+table for every entry of the
// list (an existing target is replaced), on the current database (Cn). 0
// when every table was copied; otherwise -1 and nothing changed, with the
// reason in *failure. A prefix is empty or "yyyymm_"; any other text is
// refused.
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

// What becomes of the month the database leaves.
enum class LeftMonth {
    // Its live tables are kept as its copy: every change of the period of a
    // workplace, so that what was committed there is loaded back with it.
    KeepCopy,
    // Nothing of it stays in this database: the database is reset or
    // replaced whole (every copy dropped with it, the way back being the
    // file kept before), or a file is being made that no planner has held.
    NoCopy,
};

// The one way the month the database holds changes. On cn, inside one
// savepoint: first, with KeepCopy and a database that holds a month, the
// live condition tables are kept as that month's copy; then `enter` writes
// the month entered (T_PrimeData's 作成年, 作成月, 基準開始日, written or
// restored with a copy of that month, and what goes with them). 0 done; -1
// when the live tables could not be kept, nothing written and the reason
// in *failure (never with NoCopy). A fault of the file met by the keep, a
// read of the month held that fails and whatever `enter` raises are
// raised, nothing changed.
int ChangeDatabaseMonth(db::Connection& cn, LeftMonth left, const std::function<void()>& enter,
                        QString* failure = nullptr);

}  // namespace ros
