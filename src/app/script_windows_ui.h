// The judgement script's windows in the application: the main window's
// menu items of the two testers, and the script tab of the staffing window
// put behind the window's slot interface (the script windows and the
// staffing window sit on one layer and do not know each other).
#pragma once

namespace ros {

// Wire mnuDebug_ScriptFunction1, mnuDebug_ScriptFunction2 and mnu勤務可能判定,
// and install the factory of the staffing window's script tab; once, at
// start-up, with the other window commands.
void InstallScriptWindows();

}  // namespace ros
