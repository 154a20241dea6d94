// The shared recordset Rs, the opens of the program's recordsets with the
// one rule by which a failed open is shown, and the small retry wrappers
// around Update, MoveNext, AddNew and Execute.
//
// A failed open shows the box "テーブル／クエリオープンエラー" unless the
// silent flag is set: for the shared recordset only at the first failure
// of the process (and never after a silent failure), for a caller's own
// recordset at every failure. gFlags.DbError tells that the last open
// failed and showed its box. A fault of the database's file that no hold
// (FileFaultHold) keeps is raised instead of shown, unless the open is
// silent: the command that met it stops and tells it once.
#pragma once

#include "platform/db/db_error.h"
#include "platform/db/recordset.h"
#include "platform/os/error.h"

#include <QString>

namespace ros {

// The shared recordset, on Cn.
db::Recordset& Rs();

// Open Rs with the statement (values bound from params) on Cn, opened on
// path first (empty: the current database, or whatever Cn is open on).
// A statement without rows runs and leaves Rs closed. 0 or -1.
int OpenRs(const QString& sql, bool readOnly = false, const QString& path = QString(), bool forwardOnly = false,
           bool silent = false);
int OpenRs(const QString& sql, const db::Params& params, bool readOnly = false, const QString& path = QString(),
           bool forwardOnly = false, bool silent = false);
// The same on the caller's recordset.
int OpenRsObj(db::Recordset& rs, const QString& sql, bool readOnly = false, const QString& path = QString(),
              bool forwardOnly = false, bool silent = false);
int OpenRsObj(db::Recordset& rs, const QString& sql, const db::Params& params, bool readOnly = false,
              const QString& path = QString(), bool forwardOnly = false, bool silent = false);

// Show the open-error box for an error and a statement (title
// "テーブル／クエリオープンエラー", OK only, system-modal).
void ShowOpenError(const RosError& e, const QString& sql);

// What an error of the table layer says of the database's file (the
// engine's code, or the connection's own open that found no file): None
// for any other error (a statement, a missing table or column).
db::FileFault FileFaultOf(const RosError& e);

// While one lives (a creation run holds one for its whole request, a
// roster save for its own), a failed open whose error is a fault of the
// file shows no box of its own and sets the flags as the box would have
// (a loader that stops on DbError still stops); the first fault met, by
// an open (silent or not) or by an update that fails for good, is kept
// for the holder to tell once. Holds nest: the outermost keeps the fault.
class FileFaultHold {
public:
    FileFaultHold();
    ~FileFaultHold();
    FileFaultHold(const FileFaultHold&) = delete;
    FileFaultHold& operator=(const FileFaultHold&) = delete;
};
// The fault kept while a hold lives, or null. It tells what its failing
// call did (RosError::access): read the file or wrote it.
const RosError* HeldFileFault();
// Raise the kept fault, when there is one.
void RaiseHeldFileFault();
// Whether e is a fault of the file met while a hold lives (kept when it
// is the first): the caller then tells nothing of it.
bool HoldFileFault(const RosError& e);
// The faults of the file held so far in the process, the first of each hold
// and every later one: a step can tell whether one was met while it ran.
int HeldFileFaultCount();

// A failed open of one of the program's recordsets with its error e: a
// fault of the database's file is held while a hold lives (true: the open
// shows no box of its own); with no hold it is raised, so that the command
// stops and tells it once, never an open's box with its SQL nor a closed
// recordset read on as empty; unless the open is silent (its caller tells
// it) or the connection's own open refused the database itself (no file, a
// folder, another password, no database: told by the open's box as
// always). False for those and for any other error.
bool HoldOrRaiseFileFault(const RosError& e, bool silent, bool atConnectionOpen);

// The one box that tells a fault e of the database's file: what could not
// be done `during` (「シフト表作成中に」): read or write the database, as
// the failing call did; what the fault says of the file where the error
// does not; the error with the file it names; and `roster`, what became of
// the roster.
QString FileFaultBoxText(const QString& during, const RosError& e, const QString& roster);
// What to do first about the cause of e, to be followed by the step to
// take again: 「ディスクを確かめてから、」 for a fault of the file, 「ディスクの
// 空きを確かめてから、」 for a full disk, for a lock that the other program
// is done with the database; empty for any other error.
QString FileFaultAdvice(const RosError& e);
// What the box of a step that leaves the roster sheet alone says of it:
// its roster is as it was, and, when it holds unsaved work, not stored.
QString SheetRosterUntouchedText();

void CloseRs();
void CloseRsObj(db::Recordset& rs);

// Update of Rs. Never raises; a failed update is logged and answered -1.
int UpdateRs();
// One Update: 0, or -1 when it raised.
int UpdateTry(db::Recordset& rs);
// Up to 5 tries, waiting 10, 20, 40, 80 and 160 ms after the failures.
// When the fifth try fails too, the last error reaches the caller (the
// first, when that was a fault of the file: what the tries after it met
// follows from it); so does at once a fault of the file met reading back a
// write that went through (a later try would find nothing to write and
// pass).
void UpdateRetry(db::Recordset& rs);
// Update then Close; never raises: a failed update is logged, the pending
// row dropped and -1 answered.
int UpdateAndClose(db::Recordset& rs);

int MoveNextTry();
// MoveNext of Rs with up to 10 retries after Wait of 10, 20, ... 5120 ms;
// the waits end early on a stop request. -1 when every try failed.
int MoveNextRetry();
int AddNewTry(db::Recordset& rs);
// Failed tries before the one that succeeded (0..9), or -1 after 10.
int AddNewRetry(db::Recordset& rs);

// Open a caller's recordset whose rows stay addressable while a grid edits
// them (a view or join that selects the base table's rowid as ros_rowid).
// 0, or -1 without a message.
int OpenRsIdentity(db::Connection& cn, db::Recordset& rs, const QString& source, const db::Params& params = {});

// Execute a statement on cn: 0, or -1 on failure.
int ExecuteSql(db::Connection& cn, const QString& sql, const db::Params& params = {});
// Up to 10 tries, about one second apart.
int ExecuteWithRetry(db::Connection& cn, const QString& sql, const db::Params& params = {});

// The last error a Try or Retry wrapper swallowed (for logs and callers
// that want to say why).
const RosError& LastDbError();

}  // namespace ros
