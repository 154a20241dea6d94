// SIGTERM and SIGHUP (a logout, a shutdown, `kill`) end the program the
// orderly way, as the close button does. The signal handler itself only
// writes the signal's number into a pipe; the event loop reads it there
// and runs the exit (ExitOnSignal).
#pragma once

namespace ros {

// Install the handlers of SIGTERM and SIGHUP and (once per process) the
// pipe's watch on the running QCoreApplication's thread; false (with a
// line on the error stream) when the pipe or a handler cannot be set up.
bool InstallSignalExit();
// The number of signals the pipe has delivered to the exit: a test's view.
int SignalExitsSeen();

}  // namespace ros
