// The optimiser's runs as the menus and the weights window start them, on
// the loaded model: the current state collected from the sheet, the problem
// built, the run on a copy of the loaded roster through the installed host,
// the copy published into the model (whether a stop came or not: every
// exchange kept leaves a valid roster), then the sheet's rest symbols and
// colours and the final report.
#pragma once

namespace ros {

// Up to passes passes of rest exchanges (followed by the shift exchanges
// when withShiftSwap); quiet leaves the state, the sheet's colours and the
// report alone. The final score.
double MenuOptimizeDayOffSwap(int passes, bool quiet, bool withShiftSwap);
// Up to passes repetitions of the shift-exchange optimiser, the work-day
// adjustment off; the report is logged as the run's result.
double MenuRunOptimization(int passes, bool quiet);
// n passes of random same-day exchanges over the adjustable days (with
// rest/work two-day exchanges when withTwoDay), with notices, the sheet
// finished, the final report "ランダム入替完了" and the result log: the
// "ランダム入替" command of the weights window.
void RandomSwap(int n, bool withTwoDay);

}  // namespace ros
