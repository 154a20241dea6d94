// The loaded roster as a candidate of the list the windows show, for the
// windows and the tests: the candidate's figures and checks are
// optimise/best_shift_store.cpp's.
#include "sheet_runs/loaded_optimiser.h"
#include "optimise/best_shift_store.h"

#include "engine/run_host.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "sheet_runs/host.h"

namespace ros {

void ベストシフト追加()
{
    RunScope scope;
    ベストシフト追加(shownBestShifts(), CurrentProblem(), CurrentRoster(), scope.ctx(), runHost());
}

}  // namespace ros
