// Priority assignment: a shift kind may name a group (優先GRP) whose
// members should hold it before anyone else. The pass hands each such
// shift held by a non-member to the first group member, in row order,
// with whom the exchange is allowed.
#pragma once

#include "engine/engine_types.h"
#include "engine/exchange.h"

namespace ros {

class RunHost;

// Some kind names a priority group.
bool 優先GRP有無(const Problem& p);
// One pass over every day of the period; the number of exchanges made.
int 優先割当処理(const Problem& p, Roster& r, RunContext& c, SwapKept kept = nullptr);

// The driver, run by the creation run and by the menu alike: the
// problem's priorityTries tries while no stop is requested, each pass in
// speed mode and followed by a random pass and the levelling (the roster
// shown after each); notices through the host. A stop keeps the changes
// made so far in r.
void 優先割当調整(const Problem& p, Roster& r, RunContext& c, RunHost& host);

}  // namespace ros
