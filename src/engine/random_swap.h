// One pass of random same-day exchanges that the swap check allows, no
// score taken into account: for each day from max(F, StartIdx) to L, as
// many tries as there are members, each drawing two member rows from the
// run's random series. Nothing happens when L <= F.
#pragma once

#include "engine/engine_types.h"
#include "engine/pass_progress.h"

namespace ros {

// With t, each try would be followed by the rest/work two-day exchanges of
// the optimiser; until those are built the pass tells so once and goes on
// without them.
// The optimiser's rest/work two-day exchanges of member m from day d,
// every allowed one kept and none scored; the optimiser installs them
// (nullptr: not there, and a pass asked for them says so).
using RestWorkExchanges = void (*)(const Problem& p, Roster& r, RunContext& c, int m, int d);
void SetRestWorkExchanges(RestWorkExchanges f);

void RandomSwapPass(const Problem& p, Roster& r, RunContext& c, int L, int F, bool t,
                    PassProgress* progress = nullptr);

}  // namespace ros
