// Loading the model: the database's settings and conditions and the roster
// sheet read into the global model (gModel, gSettings), in one of the fixed
// sequences below. A run then takes its own copy: BuildProblem() and
// CurrentRoster() after the load, Publish() at its end.
//
// Each sequence is what one kind of caller needs; the order of the steps
// within a sequence matters (a later step reads what an earlier one left,
// and the conditions and the past results are read in different orders by
// the status collection and the conditions reload), so the sequences are
// written out once here, never composed by the callers.
#pragma once

#include "model/month_load.h"
#include "platform/os/error.h"

#include <QString>

namespace ros {

// The one box of a command whose load of the month a fault of the
// database's file ended: in `command` (its caption) the database could not
// be read or written, why, the error with the file, and that the roster is
// as before the command (and, when the sheet holds unsaved work, not
// stored). The fault is the first the load met, or e, the error that ended
// the command. Empty when no load failed since the last was told, or when
// neither is a fault of the file; asked once, it is told.
QString FailedLoadBoxText(const QString& command, const RosError& e);
// The box of a command that a fault of the database's file ended: the
// failed load's (FailedLoadBoxText) when one was put back, else the fault
// told the same way with only whether the sheet's roster is stored. Empty
// when no load failed and e is no fault of the file, or a file that is not
// there (told by its own error).
QString CommandFaultBoxText(const QString& command, const RosError& e);
// The one box of a command that loaded a month and met a fault of the
// database's file afterwards: never a failed load. What it loaded and what
// the sheet shows (`loaded`), then that the database could not be read or
// written, why, the error with the file, and what was not stored or not
// done because of it (`notDone`).
QString LoadedMonthFaultBoxText(const QString& loaded, const RosError& e, const QString& notDone);
// What a box says of a roster the failed command left as it was:
// 「シフト表は<before>のままです。」 and, when the sheet holds unsaved work,
// that it is not stored.
QString RosterAsBeforeText(const QString& before);
enum class LoadWhat {
    // The work arrays emptied; nothing read (the start-up before the
    // workbook opens).
    WorkArrays,
    // The default database taken back: the work arrays emptied, the basic
    // settings read, and with a roster sheet open the full refresh of the
    // sheet.
    DefaultDatabase,
    // A database just opened: the work arrays emptied, the settings and
    // conditions read (reservations left out), the full refresh of the
    // sheet, the splash cleared, the previous period and past totals read.
    OpenedDatabase,
    // The whole current status: settings, conditions (reservations left
    // out), the previous period's data, the past results, the roster of
    // days 1..Day_Cnt from the sheet, the previous period's last day and
    // the tallies recounted.
    CurrentStatus,
    // The conditions and the roster afresh: the consecutive-day
    // conditions, the past results, the conditions (reservations left out)
    // and the roster of the sheet's whole block.
    Conditions,
    // A creation pass: the settings, the workbook's basic-information
    // macro and the past results; the roster is not read.
    Creation,
    // Before the minimum-count and priority repairs: settings, conditions
    // (reservations left out), past results and the roster of days
    // 1..Day_Cnt.
    Repair,
    // Before the work-day and work-hour adjustments: settings, conditions
    // (reservations left out) and the roster of days 1..Day_Cnt.
    Adjustment,
    // Before the single-day exchanges: the conditions (which read the
    // settings first) without reservations and the roster of days
    // 1..Day_Cnt.
    SingleDay,
    // A stored period restored: settings, conditions with the reservations
    // and the workbook's basic-information macro (its failure raised as a
    // RosError).
    StoredPeriod,
};

// Runs the sequence what into the global model, as one MonthLoad. Raises
// what its steps raise and a fault of the file met on the way; after
// either the model is as it was before.
void LoadModel(LoadWhat what);

// The status collection before a report or an analysis: a notice unless
// silent, then LoadModel(LoadWhat::CurrentStatus).
void CollectCurrentStatus(bool silent);
// LoadModel(LoadWhat::Conditions): the reload before a scan or a repair.
void ReloadConditions();

// Runs the workbook macro MyMainから起動.<macro> with one argument; a
// failure it reports ("number description" or a text) is raised as a
// RosError.
void RunWorkbookMacroChecked(const QString& macro, bool arg);

}  // namespace ros
