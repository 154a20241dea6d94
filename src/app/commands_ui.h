// The main window's commands that open windows of the window libraries
// (the core command table cannot reach them): the debug views of the roster
// and of the tallies.
#pragma once

namespace ros {

// Wire ShowTimeTable and ShowMemberSum; call after InstallMainCommands.
void InstallWindowCommands();

}  // namespace ros
