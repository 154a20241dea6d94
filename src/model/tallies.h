// The member tallies that follow every cell written one by one: the count
// of each shift number, all counted entries, the work-day value, holiday
// work days and hours (single precision, as they have always been kept).
#pragma once

#include <QtGlobal>

namespace ros {

struct Problem;
struct Roster;

// Add c entries of shift q on day d to member p's tallies (c < 0 takes
// them away). Display codes (100, 200, 999) and numbers beyond the
// columns count in column 32 only; they are rests, so nothing else moves.
void メンバー集計設定(int p, qint32 q, int d, int c);
// The same on a roster of the engine, with the kinds of the problem's rule
// tables (TallyCell).
void メンバー集計設定(const Problem& pr, Roster& r, int p, qint32 q, int d, int c);

}  // namespace ros
