// The optimiser behind the creation run's interface (engine/run_entries.h):
// its runs on a problem, a roster and a run context, showing what they do
// through the run's host; each gives the context's switches back on every
// way out (an exception included). The menus' runs on the loaded model are
// in sheet_runs/loaded_optimiser.h.
#pragma once

#include "optimise/objective.h"

#include <QtGlobal>

namespace ros {
class RunHost;
struct Problem;
struct Roster;
struct RunContext;
}  // namespace ros

namespace ros {

// The best-shift candidates of an optimiser this library made; nullptr for
// another (the defaults).
struct BestShiftStore;
class OptimiserHooks;
BestShiftStore* BestShiftStoreOf(OptimiserHooks& o);
// An optimiser this library made keeps its candidates in st from now on
// (st outlives it); another is left alone.
void KeepBestShiftsIn(OptimiserHooks& o, BestShiftStore& st);

// Install the optimiser as the run's OptimiserHooks (idempotent).
void InstallOptimiser();

// n passes of random same-day exchanges over the adjustable days of r
// (with rest/work two-day exchanges when withTwoDay), each announced
// "ランダム入替中 i/n" and shown on the host's sheet; a stop ends them
// after the pass it came in.
void RandomSwapRepeat(const Problem& p, Roster& r, RunContext& c, RunHost& host, int n, bool withTwoDay);

}  // namespace ros
