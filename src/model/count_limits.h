// The exchange of two members' shifts on a day and the per-member limits
// the assignment check and the sequence rules apply: planned hours and
// work days, the weekly work-day limit, the consecutive work-day limit
// with its one-day allowance, and the minimum interval between two equal
// shifts. Each reads the problem, the roster and the run context it is
// given (the old forms: the loaded model and gRun); none allocates or reads
// the database in its answer path.
#pragma once

#include <QString>
#include <QtGlobal>

namespace ros {

struct Problem;
struct Roster;
struct RunContext;

// On an explicit problem, roster and run context (problem.h); the forms
// below without them run on the loaded model and gRun.
// Swaps the two cells and updates the two members' tallies to what a full
// recount gives, to the bit: in O(1) when the kinds' hours and day values
// are sums a float holds exactly (multiples of 1/256), otherwise by
// recounting the two members' rows.
void 勤務入替(const Problem& p, Roster& r, int a, int b, int d);
// Member m's tallies counted afresh from its cells; false (nothing
// changed) when the tallies do not have the full recount's shape.
bool RecountMemberTallies(const Problem& p, Roster& r, int m);
// Member m's tallies have the shape 勤務入替 updates in place (otherwise it
// counts everything afresh).
bool TalliesShaped(const Problem& p, const Roster& r, int m);
QString 出勤時間日数超過(const Problem& p, const Roster& r, const RunContext& ctx, qint32 s, int m, int d, int e);
// Writes ctx.ShortageMsg when it refuses. This form judges the day as a
// work day, whatever the cell holds.
int 週間勤務日数判定(const Problem& p, const Roster& r, RunContext& ctx, int m, int d);
// The weekly test of member m's candidate (or new) cell s on d: a day off
// never breaks a work-day limit, so a rest kind, shift 0 and an empty cell
// pass (0); a work shift is judged as above, over-plan clause included.
int 週間勤務日数判定(const Problem& p, const Roster& r, RunContext& ctx, int m, int d, qint32 s);
// The same test, true where it refuses, without the report: for callers
// that only ask.
bool WeeklyLimitRefuses(const Problem& p, const Roster& r, const RunContext& ctx, int m, int d, qint32 s);
int 連続勤務日数超過判定(const Problem& p, const Roster& r, const RunContext& ctx, int n, int m);
int 勤務最少間隔判定(const Problem& p, const Roster& r, qint32 s, int m, int d);

// Exchange the cells of a and b on d, then recount every tally from the
// grid (RecountStatistics).
void 勤務入替(int a, int b, int d);
// "出勤時間オーバー", "出勤日数オーバー" or "" for member m taking s with e
// extra days counted (the day argument is not used).
QString 出勤時間日数超過(qint32 s, int m, int d, int e);
// -1 when the weekly limit refuses another work day for m in the week of d
// (gRun.ShortageMsg then tells why), 0 otherwise.
int 週間勤務日数判定(int m, int d);
// -1 when a run of n consecutive work days breaks the limit, 0 otherwise.
int 連続勤務日数超過判定(int n, int m);
// -1 when s on d comes closer than the kind's interval to another s.
int 勤務最少間隔判定(qint32 s, int m, int d);

}  // namespace ros
