// The optimiser behind the creation run's interface (engine/run_entries.h):
// its runs on a problem, a roster and a run context, showing what they do
// through the run's host; each gives the context's switches back on every
// way out (an exception included). The menus' runs on the loaded model are
// in sheet_runs/optimiser.h.
#pragma once

#include "optimise/objective.h"

#include <QtGlobal>

namespace ros {
class RunHost;
struct Problem;
struct Roster;
struct OptimiserCounts;
struct RunContext;
}  // namespace ros

namespace ros {

// What the last runs did, for the benchmark and the reports: accumulated
// until ResetOptimiserStats.
struct OptimiserStats {
    qint64 passes = 0;          // OptimizePass calls
    qint64 keptExchanges = 0;   // scored exchanges kept
    qint64 cpuNs = 0;           // thread CPU time spent in the runs
    bool seen = false;          // a run started since the reset
    ObjectiveTerms before;      // at the start of the first run
    ObjectiveTerms after;       // at the end of the last run
};
OptimiserStats& optimiserStats();
void ResetOptimiserStats();
// What one run's optimiser counted (RunContext::optimiser) added to them:
// the layer that starts a run adds its counts when the run is over, so that
// a run itself writes only its own context.
void AddToOptimiserStats(const OptimiserCounts& k);

// Install the optimiser as the run's OptimiserHooks (idempotent).
void InstallOptimiser();

// n passes of random same-day exchanges over the adjustable days of r
// (with rest/work two-day exchanges when withTwoDay), each announced
// "ランダム入替中 i/n" and shown on the host's sheet; a stop ends them
// after the pass it came in.
void RandomSwapRepeat(const Problem& p, Roster& r, RunContext& c, RunHost& host, int n, bool withTwoDay);

}  // namespace ros
