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
// which keeps the live tables as the copy of the month it leaves first,
// when that month holds something of its own; every door into a month
// goes through EnterDatabaseMonth, which restores the month's copy whole
// or tells why it could not.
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
// database holds, when it holds something of its own (MonthHoldsItsOwn;
// nothing to keep for a database that holds no period). 0, or -1 with
// nothing changed and the reason in *failure.
int KeepLiveConditions(const DatabasePeriod& held, QString* failure = nullptr);

// Whether the month the database holds is one to keep a copy of when it
// is left: it has a copy already, or a stored roster, or it was not
// entered with the carried conditions (EnterDatabaseMonth), or what it was
// entered with was changed since (a commit made while it was shown).
// A month only glanced at (entered with the carried conditions and left
// with nothing committed) is none. A read that fails raises.
bool MonthHoldsItsOwn(db::Connection& cn, const DatabasePeriod& held);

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

// What the entry into a month found of the month's own copy.
struct MonthEntry {
    enum class Conditions {
        Held,     // the month the database holds already: its live tables
        Own,      // the month's copy, restored whole over the live tables
        Carried,  // the current conditions, carried into the month
    };
    Conditions conditions = Conditions::Held;
    // The month has a copy that could not be restored whole: which tables
    // it lacks, or why the restore failed (empty otherwise). The current
    // conditions are carried; the door's own box tells it, for the copy is
    // replaced by them when the month is left.
    QString damaged;
};

// The one entry into a month, for every door (the period change of
// 作成日・動作設定, the load of a stored month, the start's load of the
// newest, the refresh after the window). Through ChangeDatabaseMonth
// (KeepCopy: the month left keeps its copy when it holds something of its
// own), inside its savepoint:
//  - the month held already: `carry` alone (the door writes the period);
//  - a month with a whole copy: the copy restored over the live tables,
//    its 作成年, 作成月 and 月日数 those of the month;
//  - a month without a copy, or with one that cannot be restored whole
//    (entry->damaged): `carry`, the current conditions becoming the
//    month's. A month without a copy is noted as entered so, with the
//    digest of its conditions, so that left unchanged it keeps no copy.
// 0 done; -1 when the month left could not be kept, nothing written and
// the reason in *failure. A fault of the file is raised, nothing changed.
int EnterDatabaseMonth(db::Connection& cn, int year, int month, const std::function<void()>& carry,
                       MonthEntry* entry, QString* failure = nullptr);

// The door's box for a month whose copy could not be restored whole: the
// month, why (MonthEntry::damaged), that the current conditions are used
// and become the month's when it is left.
QString DamagedCopyText(int year, int month, const QString& damaged);
QString DamagedCopyTitle();

}  // namespace ros
