// The thin layer under every read and write of the roster workbook:
// attachment (the one in-process application and its workbook), macros by
// name, the busy-retry wrappers and a few range routines. User-interface
// thread only.
//
// On this platform the workbook lives in the process (platform/sheet):
// GetXlApp creates the application object, GetWorkbook finds a workbook in
// it by name prefix, EnumExcelApps lists the applications made so far.
//
// Busy calls: while the roster window has a cell editor open the
// application refuses the single tries (Application::isBusy); the retry
// wrappers try ten times, waiting 100 ms (Wait: the event loop runs, the
// fake clock in tests) after each failed try, and then raise RosError with
// the last error's number and description, so a caller never carries on
// with a stale sheet.
//
// Macro references: "shift.xlsm!MyMainから起動.基本情報設定", "shift.xlsm!Macro",
// "Module.Macro" or "Macro" (Application::run).
#pragma once

#include "platform/os/array2.h"
#include "platform/os/error.h"
#include "platform/os/value.h"
#include "platform/sheet/workbook.h"

#include <QList>
#include <QString>

namespace ros {

// Attachment.
QList<xl::Application*> EnumExcelApps(bool suspendFilter = true);
// The workbook whose name begins with `name` (case-insensitive) in the
// last application that holds one; with an empty name the active workbook
// of the first application; nullptr when none.
xl::Workbook* GetWorkbook(const QString& name);
// A new application object (kept by this module until ReleaseXlApps).
xl::Application* GetXlApp();
// Drop every application made by GetXlApp and clear the handles (exit and
// tests).
void ReleaseXlApps();

// Macros. RunMacro: one run through xlApp (`app` is accepted and not
// used), 0 done or -1 failed; the failure is kept in LastBridgeError().
int RunMacro(xl::Application* app, const QString& macro);
// RunMacro until it succeeds, at most 10 tries; RosError after the last.
void RunMacroRetry(xl::Application* app, const QString& macro);
// Runs ExcelName & name with up to four positional arguments; returns what
// the macro returns (Empty when it returns nothing) or, on any error, the
// text "number description". Five or more arguments: nothing runs, the
// empty text is returned. `name` holds ExcelName & name afterwards. A
// failure is a non-empty text: test with result.toText().isEmpty().
Value RunMacroArgs(QString& name, const QList<Value>& args);

// Busy retries (ten tries; RosError after the last).
void SetValueRetry(const xl::Range& target, const Value& v);
void SetValueRetry(const xl::Range& target, const Array2<Value>& block);  // 1-based block
void SheetCalculateRetry(xl::Worksheet* sheet);  // nullptr: xlSheet
void CopyRetry(const xl::Range& target);
void SetCutCopyModeRetry(const xl::Range& any, bool mode);

// Single tries and range routines.
int SetValue(const xl::Range& target, const Value& v);                 // 0 or -1
int SetValue(const xl::Range& target, const Array2<Value>& block);     // 0 or -1
// True when the sheet of the active workbook holds the name (or address).
bool RangeExists(const QString& sheetName, const QString& rangeName);
// Why a conditional format's formula cannot be set on the named range of
// the sheet of the active workbook ("number description"), or the empty
// text when it can. Reads the formula only: the sheet is not changed.
QString FormatConditionFormulaError(const QString& sheetName, const QString& rangeName, const QString& formula);
// "$C$5:$AG$40" for C5, 36 rows, 31 columns: the first cell of the range
// and the cell rows-1 below and cols-1 right of it. RosError 1004 when that
// cell lies outside the sheet.
QString BlockAddress(const xl::Range& start, long rows, long cols);
// The application's status bar text; errors are ignored.
void SetStatusBar(const QString& text);

// The error of the last failed single try ("number description" form via
// RosError::text()).
const RosError* LastBridgeError();

}  // namespace ros
