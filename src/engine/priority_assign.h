// Priority assignment: a shift kind may name a group (優先GRP) whose
// members should hold it before anyone else. The pass hands each such
// shift held by a non-member to the first group member, in row order,
// with whom the exchange is allowed.
#pragma once

#include "engine/engine_types.h"
#include "engine/exchange.h"

namespace ros {

// Some kind names a priority group.
bool 優先GRP有無(const Problem& p);
// One pass over every day of the period; the number of exchanges made.
int 優先割当処理(const Problem& p, Roster& r, RunContext& c, SwapKept kept = nullptr);

// On the loaded model (the sheet's cells follow each exchange).
bool 優先GRP有無();
void 優先割当処理();
// The tries of the setting 優先割当試行回数, each followed by a random pass
// and the levelling (declared for the run in run_entries.h too).
void 優先割当調整();

}  // namespace ros
