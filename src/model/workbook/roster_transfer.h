// The roster between the workbook (sheet 人員配置表; named ranges
// Time_Table_Ex for reading, its first column not a day, and Time_Table for
// writing, one row per member row and one column per day) and the
// in-memory Time_Table, with the tallies and the holiday flags.
//
// The sheet is read from the cells' displayed texts directly; the user's
// clipboard is never touched.
#pragma once

#include "platform/os/array2.h"
#include "platform/sheet/workbook.h"

#include <QString>

#include <optional>
#include <vector>

namespace ros {

// Read days from..to (-1: 1 and Day_Cnt, written back) of every member row
// into Time_Table: an abbreviation no kind has reads as 0, "??" 200, "*"
// 999. The tallies are re-created first (at zero after 集計配列初期化 with
// resetTallies) and count every non-empty cell read unless noTally. Ends
// with 休日調査読込. Workbook failures reach the caller.
void ReadTimeTable(int& from, int& to, bool noTally = false, bool resetTallies = false);
// The displayed texts of a range as a table (0..rows, 0..cols): cells(i, j)
// is line i (from 1) field j (from 0) trimmed; row 0 and field cols empty.
Array2<QString> ReadRangeTexts(const xl::Range& range);
// The reserved shifts from startDay on into the sheet (one block write)
// and into Time_Table; other cells are left as they are, and so is a
// stored cell while a refresh shows the month as stored (StoredCellsFirst,
// model/stored_rosters.h). Whether a cell's text changed.
bool WriteReservedToSheet(int startDay);
// Rewrite the two cells of an exchange; every error is ignored.
void UpdateSwappedCells(int a, int b, int d);
// Holiday_Flag of days 1..31 from T_休日リスト; 0.
int 休日調査読込();
// A member ID of the sheet's member list (column B): 0 for an empty cell
// or a text that is no whole number above 0.
qint64 ListedMemberId(const Value& v);
// The first roster row of the sheet whose member ID (column B, the member
// list) is not that of the loaded member of the row, told as
// 「n 行目（シート: ID a、名簿: ID b）」; empty when every row of the loaded
// members shows its own member.
QString SheetMemberMismatch();

// A roster cell of the sheet whose shown text is no abbreviation of a kind
// (nor the rest symbol, "??" or "*"): what ReadTimeTable reads as rest and
// no save may store as such. row is the member row, day the day.
struct RosterCellOfNoKind {
    int row = 0;
    int day = 0;
    QString text;
};
// Those cells of member rows 1..Mem_Rows and of the days of the month the
// sheet shows (its own cells say which: the model or the database may hold
// another month), row by row; within `only` (a block of the sheet) when
// given.
std::vector<RosterCellOfNoKind> RosterCellsOfNoKind(const std::optional<xl::Range>& only = std::nullopt);
// The cells one per line as the planner finds them on the sheet (the date
// in the month the sheet shows, then the member's ID and name of the row's
// member list, then the text: 「1月5日 1001 山田 花子「zz」」), at most
// `limit`, then how many more.
QString RosterCellsText(const std::vector<RosterCellOfNoKind>& cells, int limit = 5);

}  // namespace ros
