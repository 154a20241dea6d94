// The automatic work-day adjustment (members below plan take shifts on the
// empty days of lowest staffing surplus, every placement tested against
// the member's rules) and the work-day levelling (work days move by
// same-day exchanges from the member most above plan to the one most
// below). Both keep the roster and its tallies in step; the sheet is the
// caller's. The forms on the loaded model are in sheet_runs/repairs.h.
#pragma once

#include "engine/engine_types.h"
#include "engine/pass_progress.h"
#include "platform/os/array2.h"

#include <QtGlobal>

#include <array>
#include <vector>

namespace ros {

// The candidate day order: days StartIdx..Day_Cnt shuffled, then sorted
// stably by staffing surplus (members at work minus the day's requirement)
// ascending. day[1..n], surplus[1..n].
struct CandidateDays {
    int n = 0;
    std::array<qint32, 33> day{};
    std::array<qint32, 33> surplus{};
};

// 0 when the member plans to work every day, else planned - held days.
float RemainingWorkDays(const Problem& p, const Roster& r, int m);
// Build the order once (draws 3n pairs from the random series); n.
int CandidateDayList(const Problem& p, const Roster& r, RunContext& c, CandidateDays& out);
// The day at position k of a freshly built order; -1 when k > n.
int CandidateDayAt(const Problem& p, const Roster& r, RunContext& c, int k);
// The single-day test of the avoiding mode for an empty cell.
bool SingleDayRisk(const Problem& p, const Roster& r, int m, int d);

// The work-day adjustment: the result of WorkDayDeviationReport (> 0
// members above plan, < 0 some below, 0 all on plan); 0 at once when
// 勤務日数調整 is off or a stop is requested. avoidSingles is the
// optimiser's mode.
// kinds: the assignable shift numbers as 割当勤務リスト作成 gives them
// (kinds[0] is not used).
int AdjustWorkDays(const Problem& p, Roster& r, RunContext& c, bool avoidSingles, const std::vector<qint32>& kinds,
                   PassProgress* progress = nullptr);

// One levelling run; true when at least one exchange stood. table is the
// caller's scratch for the balance table; kept, when given, is told each
// exchange that stood (the sheet's two cells).
bool 勤務日数平準化(const Problem& p, Roster& r, RunContext& c, Array2<qint32>& table,
                   void (*kept)(int a, int b, int d) = nullptr);
// The same with a scratch table of its own (the menu's levelling).
bool 勤務日数平準化(const Problem& p, Roster& r, RunContext& c);
// Rows 1..Mem_Cnt: column 1 the member row, column 2 round-half-even(
// PlannedDaysOf - Member_DaySum), sorted by column 2 descending (stable).
// The table gets rows 0..Mem_Cnt and columns 0..2 when smaller.
void 勤務日数過不足一覧(const Problem& p, const Roster& r, RunContext& c, Array2<qint32>& table);

}  // namespace ros
