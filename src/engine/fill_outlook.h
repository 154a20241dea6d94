// What a day's fill leaves for the days after it. The day fill takes the
// best-placed member for each place; these counts keep it from spending
// on one day the members that a later day of the same week (under the
// weekly work-day limit) or of the period (under the planned work days)
// cannot do without:
//
// - WeighOutlook, once the later days of the week or the period have less
//   room by the counts than they need beyond what the day takes, lowers the
//   preference of a member whose work on the day takes a day of room the
//   later days need, of a member that a kind few may take still needs that
//   day, and of a member ahead of the planned days (one behind them rises);
//   with room to spare the balance value alone decides, as it always did;
// - LaterDaysCoverable tells, once a day is filled, whether the later days
//   of its week and of the period can still be staffed by the counts, so
//   that a try bound to fail a few days on is chosen again at once.
//
// Both read the problem and the roster only; their counts live in the
// run's creation scratch and allocate nothing once grown.
#pragma once

#include "platform/os/array2.h"

#include <QString>
#include <QtGlobal>

namespace ros {

struct Problem;
struct Roster;
struct RunContext;

// Lower the keys (column Key) of the candidate rows 1..rows of table for
// one more place of work shift s on day d.
void WeighOutlook(const Problem& p, const Roster& r, RunContext& c, int d, qint32 s, Array2<qint32>& table, int rows);

// After day d is filled: false when, by the counts, a later day of its
// week has fewer members free to work than it needs, or the later days of
// its week or of the period need more work days than the members have
// room for; why then says which.
bool LaterDaysCoverable(const Problem& p, const Roster& r, RunContext& c, int d, QString* why);

}  // namespace ros
