// The exchange protocol every repair follows: exchange the two members'
// cells on the day (勤務入替), ask the swap check in the pass's mode, undo
// the exchange when it refuses, else tell the caller (on the loaded model
// the sheet's two cells are rewritten, UpdateSwappedCells).
#pragma once

#include "engine/engine_types.h"
#include "engine/swap_check.h"

namespace ros {

// Called for every exchange that stands.
using SwapKept = void (*)(int a, int b, int d);

// True when the exchange of a and b on d stands; refused, the roster and
// its tallies are as before.
bool 入替実行(const Problem& p, Roster& r, RunContext& c, SwapMode mode, int d, int a, int b,
             SwapKept kept = nullptr);

}  // namespace ros

namespace ros {

// Member row m hands each non-empty cell of days from..to (stepping
// towards to, the last day at most Day_Cnt) to the first member row whose
// cell that day is empty and whose main group is not g (-1: every member),
// each exchange subject to the swap check with the day-count rules.
void ExchangeOutMember(const Problem& p, Roster& r, RunContext& c, int m, int from, int to, qint32 g,
                       SwapKept kept = nullptr);
// ExchangeOutMember for every member of group g (sub-groups included).
void ExchangeOutGroup(const Problem& p, Roster& r, RunContext& c, qint32 g, int from, int to,
                      SwapKept kept = nullptr);

}  // namespace ros
