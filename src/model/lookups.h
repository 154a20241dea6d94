// Member, day and reservation look-ups: member row <-> ID, name and group;
// reserved shifts and planned days; day index <-> date, weekday and the
// days left out of automatic adjustment. Pure reads of the model with a
// fixed fallback each; none raises.
#pragma once

#include "platform/os/jdate.h"  // WeekdayOf
#include "platform/os/value.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QtGlobal>

namespace ros {

struct Problem;
struct Roster;
struct RunContext;

// The same look-ups on an explicit problem, roster and run context
// (problem.h); the forms further down read the loaded model and gRun.
int MemberIndexOfId(const Problem& p, qint32 id);
qint32 MemberIdOf(const Problem& p, int m);
qint32 ReservedShift(const Roster& r, int m, int d, bool raw = false);
float PlannedDaysOf(const Problem& p, const RunContext& ctx, int m);
QDate DateOfDay(const Problem& p, int d);
QDate GetPeriodStartDate(const Problem& p);
QString MemberNameOf(const Problem& p, int m);
// The member rows a problem holds: Mem_Cnt, at most the rows of its table.
int MemberRowsOf(const Problem& p);
int DayOfMonthOf(const Problem& p, int d);
int WeekdayOfDay(const Problem& p, int d);

int MemberIndexOfId(qint32 id);     // ID <= 0 or not found -> -1

// MemberIndexOfId for a stretch of many look-ups against a member table
// that does not change meanwhile (the rows of a loader): the table is
// walked once, and each answer is the one MemberIndexOfId gives.
class MemberRowsById {
public:
    explicit MemberRowsById(const Problem& p);
    int operator()(qint32 id) const;

private:
    const Problem* p_;
    QHash<qint64, int> rows_;  // each ID: its first row
    bool asked_ = false;       // an ID cell that is not a whole number: each answer from MemberIndexOfId
};
qint32 MemberIdOf(int m);           // outside 1..Mem_Cnt -> -1
QString MemberNameOf(int m);        // outside 1..Mem_Cnt -> ""
QString MemberNameOfId(qint32 id);  // not found -> ""
qint32 GroupNoOfId(qint32 id);      // not found -> 0
qint32 GroupNoOfIndex(int m);       // outside the table -> -1

// Reserve_Table of the cell; 200 (undecided) reads as 0 unless raw.
qint32 ReservedShift(int m, int d, bool raw = false);
// -1 when no shift is reserved; else the reserved kind's 区分 as a whole
// number, halves to even (0.5 -> 0).
int ReservedShiftWeight(int m, int d);
// Planned work days, plus the tolerance once RetryNo >= 許容適用再試行回数 - 1.
float PlannedDaysOf(int m);

QDate DateOfDay(int d);       // day index -> date (month overflow)
// log_warning.txt by period day (0 the last day before the period): the
// day's date as mm/dd, two blanks and the text.
void LogWarning(int day, const QString& text, bool truncate = false);
int DayOfMonthOf(int d);
int WeekdayOfDay(int d);      // 1 = Sunday .. 7 = Saturday
int DayIndexOfDate(int dayOfMonth);  // the last index with that day of month; 0 none
bool IsAutoAdjustExcludedDay(int d);
QDate GetPeriodStartDate();
// First and last day of the previous period (from 作成年, 作成月, 基準開始日).
QDate PrevPeriodFirstDay();
QDate PrevPeriodLastDay();
// The weekday (1 = Sunday) of the period's first date when reservations
// and impossible shifts are stored by weekday (不可予約_曜日固定), else 0.
// The setting is passed in by the caller that read it.
int FixedWeekdayOffset(const Value& 不可予約_曜日固定);
// The same with the setting read from T_PrimeData.
int GetFixedWeekdayOffset();

}  // namespace ros
