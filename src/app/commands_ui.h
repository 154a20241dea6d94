// The main window's commands that open windows of the window libraries
// (the core command table cannot reach them): the debug views of the roster
// and of the tallies.
#pragma once

namespace ros {

// Wire ShowTimeTable, ShowMemberSum and the judgement script's testers, and
// install the staffing window's script tab; call after InstallMainCommands.
void InstallWindowCommands();

}  // namespace ros
