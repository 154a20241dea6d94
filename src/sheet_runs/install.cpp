/*
 * Hands the engine and optimise layers their host and callbacks; no run starts here.
 */
#include "sheet_runs/install.h"

#include "engine/run_host.h"
#include "optimise/best_shift_restore.h"
#include "optimise/weight_window_runs.h"
#include "sheet_runs/loaded_creation.h"
#include "sheet_runs/host.h"
#include "sheet_runs/loaded_optimiser.h"

namespace ros {

void installSheetRuns()
{
    setFallbackRunHost(&sheetRunHost());
    setBestShiftRestore({&RestoreBestShiftNo, &作成後処理});
    // Bound by position, so the order of the lambdas matters; each fixes its flags and leaves only
    // n open.
    weightWindowRuns() = {
        [](int n) { MenuRunOptimization(n, false); },
        [](int n) { MenuOptimizeDayOffSwap(n, false, true); },
        [](int n) { RandomSwap(n, true); },
    };
}

}  // namespace ros
