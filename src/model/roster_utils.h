// Small operations on the roster model: the workbook's file name, the
// neighbour and distance searches along a member's row, per-day and
// per-member counts of unavailable members and days, period dates by day
// index, and the conversion of stored shift-set masks from bits by shift
// number to bits by table position.
#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

namespace ros {

struct Problem;
struct Roster;

// NearestSameShiftDistance on an explicit problem and roster (problem.h).
int NearestSameShiftDistance(const Problem& p, const Roster& r, int m, qint32 s, int d);

// The roster workbook's file name; the in-process workbook is always the
// current format, "shift.xlsm". (The path is accepted for the callers.)
QString SetExcelName(const QString& path);
// The first non-zero shift before (or, with after, after) day d; the
// search goes into the previous period's last ten days; 0 when none.
qint32 FindNeighbourShift(int m, int d, bool after);
// Days from d to the nearest other day holding s (back into day 0 and, with
// the previous period in use, Time_Table_Prev from index 2); 100 when none.
int NearestSameShiftDistance(int m, qint32 s, int d);
// Members whose cell on d is s.
int CountShiftOnDay(qint32 s, int d);
// The date of p's day index d formatted with a runtime-style pattern; empty
// when p has no period. The form without a problem reads the loaded model.
QString FormatPeriodDate(const Problem& p, int d, const QString& format);
QString FormatPeriodDate(int d, const QString& format);
// Mask by shift number -> by table position when byNumber is non-zero;
// bits of numbers that name no kind are dropped.
qint32 RemapFlagMask(qint32 mask, int byNumber);

// Reading the database: T_設定値.フラグNo基準 = 1.
bool IsFlagNoBase();
// Reload members, impossible shifts and reservations (from StartIdx), then
// count per member (List(m), raised to the planned days off) or per day
// (List(d)) the days on which a member is unavailable; List(0) and the
// result are the total.
qint32 CountOffDaysPerMember(std::vector<qint32>& list);
qint32 CountUnavailablePerDay(std::vector<qint32>& list);
// The counting of the two above on the model as it stands (no reload).
qint32 OffDaysPerMember(std::vector<qint32>& list);
qint32 UnavailablePerDay(std::vector<qint32>& list);

}  // namespace ros
