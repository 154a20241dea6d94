// The optimiser's windows put in place: the run warnings list and the
// swap partner dialog behind the creation subsystem's list hooks, the
// best-shift list behind the store's opener and among the windows a new
// creation run unloads.
#pragma once

#include <functional>

namespace ros {

class frmリストボックス_交換;

void InstallOptimiserWindows();

// How the swap partner dialog is shown once filled: modally (exec) unless
// a test installs another runner; nullptr puts the modal one back.
void setExchangeDialogRunner(std::function<void(frmリストボックス_交換&)> run);

}  // namespace ros
