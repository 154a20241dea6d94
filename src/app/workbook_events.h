// The roster sheet talking back to the program: the workbook application's
// events SheetCalculate and SheetChange, bound to the main window's
// handlers at the end of the start-up (BindWorkbookEvents).
//
// - Every recalculation of 人員配置表 while the program is idle
//   (gApp.ProcStatus empty) mirrors the option cells 旧暦表示, FixShift,
//   行列ハイライト and シート見出し into the settings tables.
// - Edits of the previous-period block 先月_結果 warn once per series that
//   they are not stored yet. The workbook's buttons and menu items ("★更新"
//   and "★前期勤務更新" write 1 into 前期勤務変更; "戻" and "入力を戻す" change
//   前期勤務復元) ask for the write-back of the block into T_勤務表, with its
//   difference list and two confirmations, or for its restore from memory.
// - Edits of the roster itself (Time_Table: typed, pasted or cleared) mark
//   the roster unsaved (gApp.ShiftUnsaved), so that the exit asks for it.
//   A text that names no kind stays on the sheet as typed, and one box
//   names its cells: no save stores it (SaveShiftData refuses them).
//
// Program writes to the sheet are silent (no event), so only what the user
// and the workbook's own buttons do reaches these handlers. No exception
// leaves a handler: an error is shown as "number description".
#pragma once

#include "platform/sheet/workbook.h"

#include <functional>

namespace ros {

// Connect the handlers to the application that holds the workbook
// ExcelName (replacing an earlier binding) and start a fresh series of
// block edits. RosError 9 when the workbook is not open.
void BindWorkbookEvents();
// Disconnect them (the exit and tests); nothing happens when unbound.
void UnbindWorkbookEvents();

// The event handlers (called by the application's events; public for the
// window's own use and for tests).
void xls_SheetCalculate(xl::Worksheet& sheet);
void xls_SheetChange(xl::Worksheet& sheet, const xl::Range& target);
void WarnPrevPeriodEdit(const xl::Range& target);

// Write-back of the previous-period block into T_勤務表, and its restore
// from the previous period in memory (Time_Table_Prev).
void mnu前期データ更新_Click();
void mnu前期データ復元_Click();

// True once the warning about unsaved block edits was shown; false again
// after a trigger cell was handled.
bool PrevEditWarned();
void SetPrevEditWarned(bool warned);

// Runs one event handler: a RosError (or any other exception) ends it with
// a box showing "number description" and a log line; nothing leaves it. A
// fault of the database's file is told as a command's guard tells it,
// naming the command that holds the program, else `step` (the handler's
// own step, as the planner knows it), else 「処理」.
void RunEventHandler(const char* where, const std::function<void()>& fn, const QString& step = QString());

}  // namespace ros
