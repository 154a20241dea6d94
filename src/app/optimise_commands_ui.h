// The optimiser's menu commands and windows in the command table: the
// weights window of mnuOptimize(0..2), the best-shift restore, and the
// analysis commands the optimiser's windows open from a warning.
#pragma once

namespace ros {

// Call after InstallMainCommands and InstallWindowCommands.
void InstallOptimiserCommands();

}  // namespace ros
