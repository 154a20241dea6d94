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

// n passes of random same-day exchanges over the adjustable days (with
// rest/work two-day exchanges when withTwoDay), with notices, the sheet
// finished, the final report "ランダム入替完了" and the result log: the
// "ランダム入替" command of the weights window.
void RandomSwap(int n, bool withTwoDay);
// The passes alone, each announced "ランダム入替中 i/n"; a stop ends them
// after the pass it came in.
void RandomSwapRepeat(int n, bool withTwoDay);

}  // namespace ros
