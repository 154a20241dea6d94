// The workbook is never saved: everything it shows is rebuilt from the
// database. 強制情報更新 reloads all settings and tables and rewrites every
// block of the roster sheet; 強制情報更新_後処理 rewrites what the change
// keys name. Both keep every roster cell with its member, date and kind
// (model/workbook/roster_keeping.h). Also here: the roster
// re-initialisation, the member list, and the save and restore of the
// roster between the day-count repair passes of a creation run.
//
// None of these routines catches errors: a failing step ends the refresh
// and reaches the caller (speed mode is put back by a scope guard).
#pragma once

#include "platform/os/array2.h"
#include "platform/os/value.h"

namespace ros {

// Initial: start-up, import, the editors' after-step (trace lines go to the
// start-up log). Both refreshes keep every roster cell with its member, date
// and kind (model/workbook/roster_keeping.h).
void 強制情報更新(bool initial);
void 強制情報更新_後処理();
void シフト表初期化();
void 名簿更新();
void SaveShiftArrays();
void RestoreShiftArrays();
void WriteTimeTableCells();

// The caption of the monthly-days menu item from 予定休み日数区分.
QString MonthlyDaysCaption();

}  // namespace ros
