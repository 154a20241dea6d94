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
// the tallies alone.
int フレックス要員調整処理(const Problem& p, Roster& r, RunContext& c, int d, bool noTally,
                        void (*placed)(int m, int d) = nullptr);

// On the loaded model.
QString フレックス割当チェック();
int フレックス要員調整処理(int d, bool writeCells, bool noTally);
// The creation attempt's form: no sheet writes, no tallies.
void フレックス要員調整処理(int d);
// The driver; the check text after the repair, "" when no condition is set
// or nothing was short. 勤務日数調整 is off meanwhile and restored on every
// exit.
QString フレックス要員調整(bool writeCells);

}  // namespace ros
