// The roster sheet's cells as the planner sees them: each roster cell the
// abbreviation of its shift kind, filled with the kind's colour and written
// in its text colour; the previous period right-aligned into its 31
// columns; reserved cells framed thick in 予約罫線色; thin grid lines; and
// the routines that clear or blank the sheet's blocks.
//
// Results of the single operations: 0 done, -1 an error stopped it (the
// error is not raised). 勤務色設定, 勤務略称設定, WriteAbbrArray and
// ClearAllSheetData raise what goes wrong (a missing name, for one).
#pragma once

#include "model/workbook/roster_transfer.h"
#include "platform/os/array2.h"
#include "platform/sheet/workbook.h"

#include <QString>

#include <vector>

namespace ros {

// The grid colour of the roster: the theme's background colour darkened by
// a quarter, and the fallback colour (colour index 15).
constexpr xl::Color kRosterGridColour = xl::rgb(191, 191, 191);
constexpr xl::Color kRosterGridFallback = xl::rgb(192, 192, 192);

// A named block of the workbook (raises 1004 when it is missing).
xl::Range NamedRange(const QString& name);

void 勤務色設定();
int ColorByReplaceFormat(const xl::Range& target, qint32 restColour, bool inSpeed);
int ColorCellsByValue(const xl::Range& target, qint32 restColour, bool inSpeed);
// The roster cells whose text names no kind (typed on the sheet: a slip,
// a note; not a mark the program writes itself, a run's "-" or the "Err" of
// a kind that is gone), as the sheet shows them: what the read of the
// roster takes as rest and the save refuses to store as such. For a caller that empties the
// roster block before it writes it from memory (the full refresh): taken
// before, put back after, each on its cell unless memory now holds a kind
// there (a reservation).
class NoKindTexts {
public:
    static NoKindTexts take();
    void putBack() const;

private:
    std::vector<RosterCellOfNoKind> cells_;
};

// The roster (Time_Table) and the previous period (先月_結果) of the loaded
// members written from memory, each cell its kind's abbreviation or the
// rest symbol. Without an argument a roster cell whose text names no kind
// keeps it where memory holds rest (WriteRosterAbbrs); with one (a caller
// that emptied the block after it took them), the texts given are put back.
void 勤務略称設定();
void 勤務略称設定(const NoKindTexts& typed);
// Shift numbers (1-based block; missing elements count 0) to abbreviations,
// written into target in one assignment (rows and columns of target).
void WriteAbbrArray(const Array2<qint32>& source, const xl::Range& target);
// The same for a block of the roster (Time_Table) written from memory or a
// run's roster: a cell whose text names no kind (typed by the planner) keeps
// it where source holds rest, so that no writer of the roster empties it
// without a word; where source holds a kind, the kind is written.
void WriteRosterAbbrs(const Array2<qint32>& source, const xl::Range& target);
// The previous-period block: B(m, 32 - j) = Time_Table_Prev(m, j) for the
// N days of the previous period, the rest 0.
Array2<qint32> PrevPeriodBlock(int members, int prevDays);
// Days of the previous period (28..31).
int PrevPeriodDays();
// The reserved cells framed (thick, in 予約罫線色; none when it is 0), and a
// reservation the cell does not show framed dashed (HeldReservations,
// model/workbook/roster_keeping.h).
void 予約勤務強調表示();
// Whether the last of them framed such a reservation.
bool HeldReservationsFramed();
int ResetBordersThin(const xl::Range& target);
int ResetBorders(const xl::Range& target);
int ClearRangeFromColumn(const xl::Range& target, int firstColumn);
void RangeReplace(const xl::Range& target, const QString& replacement, const QString& what);
int ClearXlRange(const xl::Range& target);
void ClearAllSheetData();

}  // namespace ros
