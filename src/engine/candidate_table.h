// The ranking of the members for one place of the daily allocation: for
// day d and shift kind s, columns 2..6 of rows 1..count of the candidate
// table (column 1, the member row, is the caller's), column 5 the key the
// caller sorts on, highest first. Allocates nothing.
//
// Column 4 starts with the balance value: x = the member's days of kind s,
// y = its work days, both over days 1..d-1 and capped at 8; the value is
// round-half-even((2(y - mean y) + (x - mean x)) × -500), means over all
// members, so members who already hold more such days rank lower.
#pragma once

#include "engine/engine_types.h"
#include "platform/os/array2.h"

#include <QtGlobal>

namespace ros {

namespace ccol {
enum : int { Member = 1, WorkBefore = 2, RestBefore = 3, Balance = 4, Key = 5, Interval = 6 };
}

struct CandidateTallies;

// The table has rows 0..count+1 and columns 0..7; nothing happens for
// count 0. With counted tallies (the daily allocation's), the tallies of
// the days before d come from them: counted at the first table of day d,
// they serve every later table of that day until ClearCandidateTallies,
// which must come whenever a day before d may have changed (every try of a
// day begins with it).
void BuildCandidateTable(const Problem& p, const Roster& r, Array2<qint32>& table, int count, int d, qint32 s,
                         CandidateTallies* counted = nullptr);
void ClearCandidateTallies(CandidateTallies& t);
// Only the values of the day's own fill are counted afresh at the next
// table (the days before d are kept): for a day filled again from the
// roster it had before.
void ForgetFillTallies(CandidateTallies& t);

// The balance value of member m for kind s on day d (as above).
qint32 CandidateBalanceValue(const Problem& p, const Roster& r, int m, int d, qint32 s);

}  // namespace ros
