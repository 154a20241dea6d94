// Stored rosters (T_勤務表, one row per member and day, read back through
// the view Q_勤務表) and the update history T_管理_更新履歴: saving the
// current period, counting and deleting the rows of a date range, the days
// before a period, and the three tallies of past periods that cumulative
// balancing uses.
#pragma once

#include "platform/os/array2.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <utility>
#include <vector>

namespace ros {

// Append every member row 1..Mem_Rows and day 1..Day_Cnt of the current
// period to T_勤務表, in one transaction. With replace, the rows of the
// period's dates are deleted first inside the same transaction, so the
// stored period is the old one or the new one, never a mixture. 0 on
// success; -1 after an error, which is shown in a box (a fault of the
// file under a FileFaultHold is kept for the holder instead) and leaves the
// table as it was.
int SaveShiftTable(bool replace = false);
// Rows of Q_勤務表 whose date lies in from..to (both included).
qint64 CountShiftRecords(const QDate& from, const QDate& to);
// The stored shifts of from..to (both included): (member ID, Julian day of
// the date) -> 勤務No, one per stored row (a row whose date cannot be read
// is left out and logged). A statement that fails raises.
using StoredShifts = QHash<std::pair<qint64, qint64>, qint32>;
StoredShifts StoredShiftsOf(const QDate& from, const QDate& to);

// What a refresh shows of a stored month is what is stored: while one of
// these is active, a reservation goes onto the roster (the model's cells
// and the sheet's) only where the month stores no row for the member and
// date. A stored cell keeps what it shows, and a reservation that differs
// from it is marked on the cell and told once (model/workbook), until a
// creation run or the planner's typing brings it in. The refreshes of a
// sheet that shows a month hold an active one; runs hold none, and place
// every reservation. The innermost one decides: an inactive one (a sheet
// that showed no month yet) holds nothing back.
class StoredCellsFirst {
public:
    explicit StoredCellsFirst(bool active);
    ~StoredCellsFirst();
    StoredCellsFirst(const StoredCellsFirst&) = delete;
    StoredCellsFirst& operator=(const StoredCellsFirst&) = delete;

    // Whether the reservation of the loaded member row on the loaded
    // period's day stays off its cell. The period's stored rows are read
    // once per period (a read that fails raises, as StoredShiftsOf does).
    static bool holds(int memberRow, int day);
    // The stored rows of first..last as the caller read them already (a
    // refresh's put-back), so that they are not read again.
    void knowStored(const QDate& first, const QDate& last, const StoredShifts& stored);

private:
    bool active_;
    StoredCellsFirst* outer_;
    QDate first_, last_;
    StoredShifts stored_;
};
// Delete the rows of T_勤務表 in from..to (both included); 0.
int DeleteShiftDays(const QDate& from, const QDate& to);
// arr(member row, k) := the shift stored k days (1..31) before the date
// (year, month, day; day and month overflow as dates do). Rows of members
// not in the member list are skipped; cells without a row keep their
// content. Returns the number of stored rows in the 31 days.
qint64 ReadPreviousShifts(Array2<qint32>& arr, qint32 year, qint32 month, qint32 day);

// The past span of the tallies: the 過去参照スパン months before the
// period's first date, up to the day before it. Empty (from > to) when the
// span is 0 months or no period is set.
struct DateSpan {
    QDate from;
    QDate to;
    qint64 days() const { return from.isValid() && to.isValid() && from <= to ? from.daysTo(to) + 1 : 0; }
};
DateSpan PastSpan();

// Member_Sum_Past afresh (151, 35): per member row and shift number 0..31,
// the sum of the day values (区分) worked in the past span. Returns the
// number of days of the span.
qint64 過去勤務集計(Array2<float>& arr);
// arr(member row) += the member's work days in the span that fell on a
// holiday class (1 or 2). The caller sizes and clears arr. Returns 0.
int 過去休日勤務集計(std::vector<float>& arr);
// arr(member row, shift number 0..31) := the member's days of that shift
// in the span that fell on a holiday class. Returns 0.
int 過去休日勤務種別集計(Array2<float>& arr);

// Append (now, table) to the update history; an unopenable table is
// reported by the open rule and nothing is written.
void AddUpdateHistory(const QString& table);
void 更新履歴消去();

}  // namespace ros
