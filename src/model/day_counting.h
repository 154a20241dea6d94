// The counting layer of the engine: run lengths through a day, weekly
// counts, pattern counts, run counts, work-day deviations and the full
// recount of the member tallies. Each keeps its exact boundary convention
// (where a run starts and stops, whether the day under test is examined,
// how the previous period's last days enter); see each function.
//
// All read the roster model (Time_Table, Time_Table_Prev, Reserve_Table)
// and change nothing except RecountStatistics (the tallies) and
// WeekStartDay (the corrected base weekday). Member arguments are rows
// 1..Mem_Rows and day arguments day indexes, as the callers guarantee; no
// function allocates or reads the database.
//
// Every function comes in two forms: on an explicit problem and roster
// (problem.h; Problem::Sw_初期値使用 stands for the flag) and with the old
// arguments only, running on the loaded model.
//
// The previous period: only gFlags.Sw_初期値使用 lets the run functions go
// on into Time_Table_Prev (index 1 = the day before day 1); WeeklyCount
// always reads it; CountPattern scans it only with the switch on.
#pragma once

#include <QString>
#include <QtGlobal>

namespace ros {

struct Problem;
struct Roster;

int RestRunLength(const Problem& p, const Roster& r, int m, int d);
int RestRunBefore(const Problem& p, const Roster& r, int m, int d);
int WorkRunBefore(const Problem& p, const Roster& r, int m, int d);
int WorkRunAfter(const Problem& p, const Roster& r, int m, int d);
int PastShiftRun(const Problem& p, const Roster& r, int m, int d, qint32 s);
int ReservedRestRunAfter(const Problem& p, const Roster& r, int m, int d);
int WorkRunLength(const Problem& p, const Roster& r, int m, int d, qint32 s, qint32 kind);
// The follow-ups of the required chain that s starts for member m, as the
// fill lays them (after each shift the first pair in table order whose
// first shift it is, a pair whose group holds the member left out):
// f[1..n] the shift numbers of days d+1..d+n (0 an empty day), n returned
// (0: s starts no chain, at most cap).
int ChainFollowUps(const Problem& p, int m, qint32 s, qint32* f, int cap);
// The cell of member m on day e as the fill will leave it: the cell itself
// when filled; for an empty day after floor that follows a reserved chain
// start (a reservation, the planner's or a chain's, on day e-j > floor with
// only empty days between), the chain's follow-up j that the fill places
// there; otherwise 0.
qint32 CellWithReservedChains(const Problem& p, const Roster& r, int m, int e, int floor);
int WeekStartDay(const Problem& p, int d, int& b);
int WeeklyCount(const Problem& p, const Roster& r, int m, int d, int b, qint32 kind, qint32 flag);
int CountPattern(const Problem& p, const Roster& r, qint32 id, int d, qint32 s, const qint32* pattern, int n);
int CountRestRuns(const Problem& p, const Roster& r, int L, int m);
int RunCountOfMember(const Problem& p, const Roster& r, int m, bool restRuns, int L, int start, int end, qint32 min);
qint32 RunCountAll(const Problem& p, const Roster& r, const QString& kind, int L, int start, int& end);
int CountWorkDays(const Problem& p, const Roster& r, int m);
int CountOnShift(const Problem& p, const Roster& r, int d, const QString& g, qint32 s);
float WorkDayDeviation(const Problem& p, const Roster& r, int m);
float WorkDayDeviationReport(const Problem& p, const Roster& r, QString& text);
void RecountStatistics(const Problem& p, Roster& r);

// --- the same on the loaded model

// Length of the rest run through d: rests after d, 1 for d itself (not
// examined), rests before d, then the previous period when every day
// 1..d-1 is a rest.
int RestRunLength(int m, int d);
// 1 + consecutive rest (work) days just before d, continuing into the
// previous period under the same condition.
int RestRunBefore(int m, int d);
int WorkRunBefore(int m, int d);
// 1 + consecutive work days just after d (never the previous period).
int WorkRunAfter(int m, int d);
// Consecutive days of exactly shift s just before d (0 for s = 0).
int PastShiftRun(int m, int d, qint32 s);
// Consecutive days after d reserved with a non-zero rest kind.
int ReservedRestRunAfter(int m, int d);
// Length of the work run (kind <= 0) or of the run of one shift (kind > 0)
// through d with candidate s on d: for kind <= 0, s = -1 counts d as work
// and a rest candidate gives 0; for kind > 0, d adds 1 only when s = kind.
int WorkRunLength(int m, int d, qint32 s, qint32 kind);
// First day index of the week of d (may be 0 or negative); base weekday b
// counted 1 = Sunday .. 7, 0 replaced by 1 (written back).
int WeekStartDay(int d, int& b);
// Work days (kind 0) or days of shift kind in the week of d; d itself by
// its cell when flag is -1, else counted as work for kind 0 only.
int WeeklyCount(int m, int d, int b, qint32 kind, qint32 flag);
// Non-overlapping occurrences of pattern[0..n-1] in the member's line
// (the 10 last days of the previous period, the period with s on d, then
// empty days); -1 when the ID names no member or n is 0.
int CountPattern(qint32 id, int d, qint32 s, const qint32* pattern, int n);
// Rest runs of exactly length L (every run for L = 0).
int CountRestRuns(int L, int m);
// Completed work runs ("勤務") or rest runs ("休み") up to end that have the
// length L or reach min. A run still open at end is not counted.
int RunCountOfMember(int m, const QString& kind, int L, int start, int end, qint32 min);
int RunCountOfMember(int m, bool restRuns, int L, int start, int end, qint32 min);
// Sum over all members with min 31; end 0 becomes Day_Cnt (written back).
qint32 RunCountAll(const QString& kind, int L, int start, int& end);
// Work days 1..Day_Cnt.
int CountWorkDays(int m);
// Members holding exactly s on d, only those of group g when g is not "".
int CountOnShift(int d, const QString& g, qint32 s);
// Planned work days minus the day value, the tolerance applied.
float WorkDayDeviation(int m);
// One line per member off plan appended to text (with its heading);
// -(members below) when any is below, else the members above.
float WorkDayDeviationReport(QString& text);
// The tallies rebuilt from Time_Table (the argument is not used): re-created
// at zero, then every non-empty cell of days 1..Day_Cnt counted as the
// cell-by-cell tally counts it, so a recount and a full roster read agree.
void RecountStatistics(int unused = 0);

}  // namespace ros
