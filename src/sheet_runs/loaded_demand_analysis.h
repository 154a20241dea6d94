// The demand analysis as the sheet's host shows it before a creation
// attempt: the figures of the run's problem with the tolerance days the
// workplace stores, in the analysis window (engine/demand_analysis.h).
#pragma once

namespace ros {

struct Problem;

// The sum of the members' tolerance days (T_Work_予定休み数); 0 when the
// table cannot be read.
double StoredToleranceDays();

// The figures of p into the window's AnalyzeStat, then the window's
// decision through the UI seam (its answer also in gDialog.DialogValue).
// True when the user (or the countdown) chose to stop the creation.
bool RestDayAnalysis(const Problem& p);

}  // namespace ros
