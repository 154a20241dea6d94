// The rule grids of the shift-kind window's second tab: the next-day
// forbidden matrix (flx連続勤務禁止表, masks DayBefore_Table by shift
// number), the forbidden patterns (flx連続勤務禁止パターン, T_KinsiPattern)
// and the required pairs (flx連続勤務必須パターン, T_HissuPattern).
#pragma once

#include "common/grid_data.h"

#include <QString>
#include <QStringList>

namespace ros::db {
class Connection;
}

namespace ros {

inline const QString kForbidMark = QStringLiteral("×");
constexpr int kKinsiRows = 99;
constexpr int kHissuRows = 30;
constexpr int kKinsiGrpCol = 8;
constexpr int kHissuGrpCol = 3;

// --- next-day matrix
// "03 公  公休": number, abbreviation padded to 3 CP932 bytes, name.
QString DayBeforeRowHeader(qint32 no);
void LoadDayBeforeTable();
void BuildDayBeforeGrid(GridData& g);
void DayBeforeMatrixToMasks(const GridData& g);
// Toggle of the selection by the current cell's text.
void ToggleDayBefore(GridData& g);
// Delete: the selection emptied with the default background.
void ClearDayBefore(GridData& g);
// After the menu's paste: the selection's colour by the current cell.
void ColourPastedDayBefore(GridData& g);
// 31 rows No 1..31: the mask of a number that names a kind (a bit of
// kindNumbers, the kinds as saved), else 0.
void WriteDayBeforeTable(db::Connection& cn, qint32 kindNumbers);

// --- patterns
struct PatternLoadReport {
    QStringList unfit;  // stored rows that have no place in the grids
};
void BuildKinsiGrid(GridData& g);
void BuildHissuGrid(GridData& g);
// A stored day mask as the grids show it ("混" of the forbidden grid as
// "*", of the required grid as "混").
QString PatternDayText(qint32 mask, bool forbidden);
// Load both tables; rows that do not fit are listed in report and kept
// by the save. The mask of each forbidden day is remembered in the grid
// so that an unchanged "混" day is saved back as it was.
void LoadKinsiPattern(GridData& g, PatternLoadReport& report);
void LoadHissuPattern(GridData& g, PatternLoadReport& report, bool* skipHoliday);
// Required grid check: the first failing row becomes current; its
// message shown. True when every row passes.
bool CheckHissuGrid(GridData& g);
// The memos of a pattern grid (forbidden or required) are one line of
// text: the first memo holding a control character becomes the current
// cell and the box names it. True when none does.
bool CheckPatternMemos(GridData& g, bool forbidden);
// Replace the rows (unfit stored rows kept) inside the caller's transaction.
void WriteKinsiPattern(db::Connection& cn, const GridData& g);
void WriteHissuPattern(db::Connection& cn, const GridData& g, bool skipHoliday);

// Cell input by column (the opener's part); true when confirmed or a
// group chosen.
bool 禁止パターン入力(GridData& g, const QString& caption);
bool 必須パターン入力(GridData& g, const QString& caption);
// The tooltip of a column.
QString PatternTooltip(bool forbidden, int col);

}  // namespace ros
