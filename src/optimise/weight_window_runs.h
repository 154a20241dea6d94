// The three stand-alone optimiser runs of the weights window
// (frm最適化荷重設定).
#pragma once

#include <QString>

#include <functional>

namespace ros {

// The runs the window starts with the trial count n. They run on the loaded
// model and the sheet, which the optimiser does not reach: the layer that
// drives the sheet installs them at start-up, and tests replace them. A run
// not installed tells that it is missing.
struct WeightWindowRuns {
    std::function<void(int n)> RunOptimization;     // button 0
    std::function<void(int n)> OptimizeDayOffSwap;  // button 1, followed by the shift swap
    std::function<void(int n)> RandomSwap;          // button 2, with two-day exchanges
};
WeightWindowRuns& weightWindowRuns();
// The run of button i (0..2) as the messages name it.
QString WeightWindowRunName(int i);

}  // namespace ros
