// The main window's commands that open windows of the window libraries
// (the core command table cannot reach them): the debug views of the roster
// and of the tallies. And what the windows leave behind after a command.
#pragma once

namespace ros {

// Wire ShowTimeTable and ShowMemberSum; call after InstallMainCommands.
// After each command the planner starts, the style's pictures of the
// windows' buttons and frames are let go: every window made anew (a
// message box, a notice, the windows of シフト表作成) has a palette of its
// own, and the style keeps its pictures by palette, so the pictures of
// closed windows would never be drawn again, yet be kept up to the
// cache's 10 MB (about 0.15 MB more with each シフト表作成). The windows
// still open draw theirs again once.
void InstallWindowCommands();

}  // namespace ros
