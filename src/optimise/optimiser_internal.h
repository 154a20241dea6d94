// What the optimiser's core (optimiser.cpp) and its side on the loaded
// model and the sheet (sheet_optimiser.cpp) share.
#pragma once

#include <QtGlobal>

namespace ros::optimiser_internal {

// The CPU time of the calling thread, in nanoseconds.
qint64 threadCpuNs();

// The optimiser's runs of the menus on the loaded model, drawing on the
// sheet: the bodies of the Optimiser's no-argument hooks (run_entries.h).
double LoadedOptimizeDayOffSwap(int passes, bool quiet, bool withShiftSwap);
double LoadedRunOptimization(bool skip, int passes, bool quiet);
double LoadedOptimizeLoop(int limit, int lastDay, int a, double startScore);

}  // namespace ros::optimiser_internal
