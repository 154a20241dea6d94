// Flexible staff: up to three conditions (A, B, C) that ask, day by day,
// for at least a number of people on any of a few listed shifts,
// optionally counting only the members of one group. The check reports
// the short days; the one-day repair fills empty cells of members with
// planned work days left; the driver repeats it over the period.
#pragma once

#include "engine/engine_types.h"
#include "engine/exchange.h"

#include <QString>
#include <QtGlobal>

#include <array>

namespace ros {

class RunHost;

// Shift numbers of attribute lines 1..5 of a day (element 0 not used).
using FlexList = std::array<qint32, 6>;

// Members holding each listed shift (entries above 0; a number listed
// twice counts twice), only members of group g when g is not empty.
int フレックス確保人数(const Problem& p, const Roster& r, int d, const QString& g, const FlexList& list, int entries = 5);
// 0 when the member's cell on d is empty, 1 when it holds a listed shift,
// -1 otherwise.
int フレックス勤務状態(const Roster& r, int m, int d, const FlexList& list);
// The report of the short days ("" when none is short; else it starts with
// CR LF).
QString フレックス割当チェック(const Problem& p, const Roster& r);
// Repair day d for all three conditions: the remaining shortfall (0 or
// negative). placed, when given, is told each filled cell; noTally leaves
// the tallies alone. beforeFill is the creation attempt's pass on a day not
// yet filled: members are taken in an order drawn from the run's series
// and each takes the first listed kind still below the day's requirement
// (the first listed kind it may take when none is), so that the pass
// neither locks the same members (those a required combination needs) on
// every try nor staffs one kind over its requirement while another waits.
int フレックス要員調整処理(const Problem& p, Roster& r, RunContext& c, int d, bool noTally,
                        void (*placed)(int m, int d) = nullptr, bool beforeFill = false);

// The driver, run by the creation run and by the menu alike: the tries of
// the problem's flexTries over the period, each followed by a random pass
// and the levelling while some day is short; the check text after the
// repair, "" when no condition is set or nothing was short. The work-day
// adjustment is off meanwhile (the context's own switch, restored on every
// exit); notices and the roster go to the host. A stop ends it at the next
// day with the changes made so far kept in r.
QString フレックス要員調整(const Problem& p, Roster& r, RunContext& c, RunHost& host);

}  // namespace ros
