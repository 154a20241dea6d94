// Protection of the roster sheet, the speed mode around bulk writes, and the
// display settings of the database applied to the workbook's window and
// option cells. User-interface thread only.
//
// Protection states of 人員配置表: idle (SheetProtect(sheet, true): contents,
// drawing objects and scenarios protected, column and row formatting
// allowed, any cell selectable), busy (SheetProtect(sheet, false): the same
// without selection), writing (SheetUnprotect). Program writes pass a
// protected sheet anyway; protection is what keeps the user's hands off.
//
// Scope guards restore what a command changed on every exit, an error
// included: SpeedModeScope (model/speed_mode.h), UnprotectScope
// (SheetUnprotect ... the protection found at the start) and ProtectAtExit
// (SheetUnprotect ... SheetProtect).
#pragma once

#include "model/speed_mode.h"
#include "platform/os/value.h"
#include "platform/sheet/workbook.h"

#include <QString>

namespace ros {

// nullptr: xlSheet. Never raise.
void SheetProtect(xl::Worksheet* sheet, bool selectable);
void SheetUnprotect(xl::Worksheet* sheet = nullptr);

// Speed mode (ExcelSpeedOn / ExcelSpeedOff / SpeedModeScope) is in
// model/speed_mode.h.

// Unprotects the sheet (nullptr: xlSheet) and puts the protection found
// back when it ends; keepUnprotectedOnSuccess() leaves the sheet
// unprotected when the scope ends without an error (as ExcelApearance
// leaves it for its callers).
class UnprotectScope {
public:
    explicit UnprotectScope(xl::Worksheet* sheet = nullptr);
    ~UnprotectScope();
    void keepUnprotectedOnSuccess() { keep_ = true; }
    UnprotectScope(const UnprotectScope&) = delete;
    UnprotectScope& operator=(const UnprotectScope&) = delete;

private:
    xl::Worksheet* sheet_ = nullptr;
    xl::Protection saved_;
    int selection_ = 0;
    int uncaught_ = 0;
    bool keep_ = false;
};

// Protects the sheet (nullptr: xlSheet as it is then) in the idle way
// (SheetProtect(sheet, true)) when the scope ends, an error included: for
// the routines that unprotect the sheet to write and end with it protected.
class ProtectAtExit {
public:
    explicit ProtectAtExit(xl::Worksheet* sheet = nullptr) : sheet_(sheet) {}
    ~ProtectAtExit() { SheetProtect(sheet_, true); }
    ProtectAtExit(const ProtectAtExit&) = delete;
    ProtectAtExit& operator=(const ProtectAtExit&) = delete;

private:
    xl::Worksheet* sheet_;
};

// The workbook's idle state, put back at the top of a handler that failed:
// every speed mode left on ended, screen updating, automatic calculation
// and events on, the roster sheet protected when it was left unprotected.
// Without a workbook nothing happens. Never raises.
void RestoreIdleWorkbook();

// Apply the display settings of T_基本設定 and T_設定値 to the workbook's
// window and option cells, in the order of its steps. An error (a missing
// required cell, a Null switch, a font colour that is no number) reaches
// the caller; speed mode and the sheet's protection are restored then.
// On success the sheet is left unprotected for the caller to protect.
void ExcelApearance();

// DisplayWorkbookTabs of the active window and DisplayFormulaBar of the
// application; errors end it silently.
void SetWorkbookTabs(bool flag);

// Screen updating on, automatic calculation, events off. The mode and flag
// are taken by value: the caller's progress-display setting is never
// overwritten (the old form stored 2 into it).
void CalMode(qint32 mode, bool flag);

// The workbook's screen-state macro inside speed mode; an error of the
// macro reaches the caller (speed mode is left again).
void RunScreenStateMacro();

// The sample database's background picture from 作成例背景図 of T_設定値: a
// bare file name inside parts/ of the program folder, shown while a
// database other than the default one is open. A name with a folder part
// or ".." is ignored with a log line; errors are ignored.
void SetSampleBackground();

}  // namespace ros
