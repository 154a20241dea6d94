// The shift-kind table: the grid flx勤務種別表 (26 columns, rows 1..31 one
// kind each), how it loads from Type_Table, how each column is entered,
// the abbreviation tests, reordering, the working-hours form of the
// minimum time unit, and the rows it writes into T_勤務種別表.
#pragma once

#include "common/grid_data.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace ros::db {
class Connection;
}

namespace ros {

namespace kcol {
enum : int {
    No = 0, 勤務名, 略称, 区分, 開始時刻, 終了時刻, 勤務時間, 間隔, 回数上限, 回数下限, 優先GRP, 色, 並び順, 休憩開始,
    休憩終了, 最適化加重, 休憩2開始, 休憩2終了, 休憩3開始, 休憩3終了, 休憩4開始, 休憩4終了, 休憩5開始, 休憩5終了,
    緩和対象外, メモ, Count
};
}
constexpr int kKindRows = 31;
// The button-face colour of the three leading columns.
constexpr qint32 kButtonFace = 0xF0F0F0;

// The header texts in column order.
const QStringList& KindTableHeaders();
// Whether a column holds a time of day (start, end and the breaks).
bool IsKindTimeColumn(int c);
// Whether the column is an end time (hours 0..47 in its dialog).
bool IsKindEndColumn(int c);

// The unit caption "※ 勤務時間 ： 15分単位　例 …".
QString MinWorkHoursCaption(int unit);
// A stored unit of 0 or less reads as 15.
int SaneMinWorkUnit(int unit);
// Hours in the unit's form: "0.0#" with 15 or 30, else "h:mm" (24 -> "24:00").
QString WorkHoursText(double hours, int unit);
// The choices of the 勤務時間 list for a unit (without the empty first one).
QStringList WorkHoursChoices(int unit);
// Converts the 勤務時間 cells to the new unit's form.
void ConvertWorkHours(GridData& g, int newUnit);

// Builds the grid from Type_Table under the unit.
void Load勤務種別表(GridData& g, int unit);

// True for a non-empty text inside "*- ".
bool 予約文字判定(const QString& text);
// Half-width ASCII (and the blank) to full width.
QString ToFullWidth(const QString& text);
// The abbreviation tests after the text dialog: refuses (with its message)
// a reserved character, the rest symbol and blanks only. True: accept.
bool AbbrAccepted(const QString& text);

// The numbers 1..31 no other row of the grid holds.
QStringList FreeKindNumbers(const GridData& g, int row);
// The cell input of column c on the current row through the dialogs
// (the opener's part of the protocol). True when the input closed with OK.
bool Input勤務種別表(GridData& g, int c, int dayCount, int unit);

// Reordering of the selected rows; false when nothing moved.
bool MoveKindRows(GridData& g, bool down);

// Whole-form check of the table: 回数下限 above 回数上限 (message, the cell
// selected). True when it passes.
bool CheckKindCounts(GridData& g);

// The save's check: the last kind K (0..31), or -1 after its message
// (the failing row selected; a missing 勤務名 or 略称, or a value the
// table cannot hold). Writes the numbers it
// assigns into the No cells.
int PrepareKindSave(GridData& g, int unit);
// Deletes T_勤務種別表 and inserts rows 1..K (inside the caller's transaction).
void WriteKindTable(db::Connection& cn, const GridData& g, int kindCount, int unit);

}  // namespace ros
