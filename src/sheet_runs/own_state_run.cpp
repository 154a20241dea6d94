#include "sheet_runs/own_state_run.h"

#include "engine/run_host.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "optimise/optimiser.h"

#include "common/main_busy.h"
#include "common/state.h"
#include "sheet_runs/host.h"
#include "sheet_runs/loaded_optimiser.h"

namespace ros {

namespace {

// Does the run's roster differ from the loaded one over the period?
bool rosterChanged(const Problem& p, const Roster& before, const Roster& after)
{
    for (int m = 1; m <= p.Mem_Rows; ++m)
        for (int d = 1; d <= p.Day_Cnt; ++d)
            if (before.Time_Table.get(m, d, 0) != after.Time_Table.get(m, d, 0)) return true;
    return false;
}

}  // namespace

void RunOnOwnState(const Problem& p, const OwnStateRun& run)
{
    // The run polls the stop request: a close request asks to stop it. And
    // nothing of the main window or the sheet starts or takes an edit
    // inside the run, which would put its start's copy back over it.
    const RunHold hold(QString(), RunStop::StopRequest);
    Roster r = CurrentRoster();
    RunContext c = RunContextFromGlobals();
    RunHost& host = runHost();
    c.host = &host;
    try {
        run(p, r, c, host);
    } catch (...) {
        // No notice of the run stays on the screen.
        host.notice(QString());
        host.notice2(QString());
        host.showRoster(p, CurrentRoster(), 1, p.Day_Cnt);
        throw;
    }
    // A changed roster is one the planner has not stored: the exit asks.
    if (rosterChanged(p, CurrentRoster(), r)) gApp.ShiftUnsaved = true;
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
