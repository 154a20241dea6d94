#include "sheet_runs/own_state_run.h"

#include "engine/run_host.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "optimise/optimiser.h"

namespace ros {

void RunOnOwnState(const Problem& p, const OwnStateRun& run)
{
    Roster r = CurrentRoster();
    RunContext c = RunContextFromGlobals();
    RunHost& host = runHost();
    c.host = &host;
    try {
        run(p, r, c, host);
    } catch (...) {
        host.showRoster(p, CurrentRoster(), 1, p.Day_Cnt);
        throw;
    }
    Publish(r);
    host.showRoster(p, r, 1, p.Day_Cnt);
    StoreRunContext(c);
    AddToOptimiserStats(c.optimiser);
}

void RunOnOwnState(const OwnStateRun& run)
{
    const Problem p = BuildProblem();
    RunOnOwnState(p, run);
}

}  // namespace ros
