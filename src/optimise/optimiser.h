// The optimiser behind the creation run's interface (engine/run_entries.h):
// its runs on the loaded model, each restoring the switches it changes on
// every way out (an exception included).
#pragma once

#include "optimise/objective.h"

#include <QtGlobal>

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

// Install the optimiser as the run's OptimiserHooks (idempotent).
void InstallOptimiser();

}  // namespace ros
