// The roster workbook "shift.xlsm", built in the process at start-up: its
// sheets, layout, names, buttons, context-menu items, computed cells and
// macros. Nothing is loaded from a file and nothing is ever saved; the
// roster lives in the database. The layout is in model/roster_layout.h and
// docs/workbook.md.
//
// The workbook's macros (module MyMainから起動, and 行列ハイライト条件付き書式 in
// a module of its own) are C++ functions registered by name and run through
// Application::run / the bridge. They read the database through the
// program's own connection (Cn) and never hold one of their own; the
// password never goes into a cell.
//
// The computed cells (Day_Cnt, shift_データ数, 行番号, 列番号, 先月_末日, the
// header rows of the period and the tallies) are kept by the sheets' own
// recalculation: with automatic calculation they follow every edit at once;
// in speed mode (manual calculation) they follow at the next Calculate or
// the return to automatic.
#pragma once

#include "platform/sheet/workbook.h"

#include <QDate>
#include <QString>

#include <utility>
#include <vector>

namespace ros {

// Build the workbook named `name` in `app` and make it the active one.
xl::Workbook& CreateRosterWorkbook(xl::Application& app, const QString& name);

// The start-up's part: the workbook named ExcelName in xlApp (made with
// GetXlApp when there is none yet), the handles xlBook and xlSheet, and
// the workbook's half of CloseDb.
void OpenRosterWorkbook();

// The database cells of the roster sheet: DbPath and DbName from the
// current database, DbPasswd always the empty text (the workbook's macros
// use the program's connection), status = the text given. Program writes.
void WriteDbCells(xl::Worksheet& roster, const QString& status);

// Recalculate every computed cell of the workbook now (the benchmark and
// the macros; the sheets also do it by themselves).
void RecalcRosterWorkbook(xl::Workbook& book);

// The month the roster sheet shows, from its own cells: the first day and
// the number of days (from 年, 月 and 基準開始日: no valid first day while
// they hold no period), the rows of its member list (Member_Cnt), and its
// kinds as its sheet DB keeps them (No and abbreviation, in its order)
// with the rest symbol. What the sheet's cells mean until a refresh
// rewrites them, whatever the database or the model say by then.
struct ShownMonth {
    QDate first;
    int days = 0;
    int members = 0;
    std::vector<std::pair<int, QString>> kinds;
    QString restSymbol;
    bool shown() const { return first.isValid() && days > 0; }
};
ShownMonth ShownMonthOf(xl::Workbook& book);

// The workbook's macros by name, for callers that hold a name ("基本情報設定"
// …): the full reference "shift.xlsm!MyMainから起動.<name>".
QString RosterMacroRef(const QString& macro);

}  // namespace ros
