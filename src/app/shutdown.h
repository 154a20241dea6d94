// The exit of the program (the button "閉じる", the menu "終了（閉じる）"
// and a close request from the window manager): the save question, the
// period's snapshot, the workbook closed unsaved, the compaction of the
// current database, the end of the process. When the snapshot or the
// compaction fails (a full disk), the user is told once before the end,
// and a lost snapshot ends the process with exit code 1 instead of 0.
#pragma once

#include <QString>

namespace ros {

// False when the user cancelled the save question (nothing happened);
// otherwise the process ends (in tests EndProgram only records and the
// call returns true).
bool cmd閉じる_Click();

// A close request of the main window (the window manager's close box,
// Alt+F4, the button 閉じる, the item 終了（閉じる）). With nothing holding
// the program, the exit command. While a
// long run holds it, never the exit: a run that still hears a stop request
// is asked as ■停止 asks it (中止しますか？), any other run is answered
// with a box that names it. A request while the exit runs changes nothing.
void MainCloseRequest();

// The exit on SIGTERM or SIGHUP (named for the log): cmd閉じる_Click with
// every question answered as nobody is there to answer it (the save
// question: No), after a log line. While the program starts, the locks are
// given up and the process ends at once. A signal during the exit itself
// is only logged (false).
bool ExitOnSignal(const QString& signalName);

// The end when the display has gone away under the program (a logout that
// takes the X server's connection with it, with or without SIGTERM):
// nothing can be shown any more, and the platform would end the process
// from inside whatever was running, a creation run or the exit's own
// steps, with the run's windows still alive. So the program ends here at
// once, without the exit's other steps: a line in the log; when nothing
// is under way (no command, run, exit or transaction), the exit's copy of
// the period's conditions; the database's connections closed (a
// transaction still open is rolled back, so the database holds what it
// held before it; an unsaved roster is not stored), its locks given up,
// exit code 1. Questions met on the way are answered as ExitOnSignal
// answers them.
void EndOnLostDisplay();

}  // namespace ros
