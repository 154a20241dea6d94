// The script tab of the staffing window: the application puts the script
// editor tab behind the window's slot interface (the two sit on one layer
// and do not know each other).
#pragma once

namespace ros {

// Install the factory of the staffing window's script tab; once, at start-up.
void InstallScriptTab();

}  // namespace ros
