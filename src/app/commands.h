// The main window's command table: which handler each button and menu
// item runs. An item whose subsystem is not built has no handler, and the
// window shows it disabled. Every handler runs inside RunCommand, which
// runs it through the one guard of the handlers (platform/ui/guarded_slot.h):
// an error is shown as "number description" and logged, and no exception
// ever leaves an event handler.
#pragma once

#include "platform/ui/guarded_slot.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace ros {

// A handler; the index is the element of a control array (-1 otherwise).
using CommandFn = std::function<void(int index)>;

// Wire a control name (without index) to its handler.
void RegisterCommand(const QString& name, CommandFn fn);
bool IsCommandWired(const QString& name);
// The names of the table in alphabetical order.
QStringList CommandNames();
// Who starts a command: the planner (a click, a menu item, a key, a link
// of a list window, the sheet's ★前期勤務更新; each arrives from the message
// loop, also through a pump inside another command), or a command that
// runs another one inside its own work.
enum class StartedBy { Planner, Command };
// Run the handler of name with the project's exception caught; false when
// an error was shown (or nothing is wired), or when the planner's start was
// refused: while another command or a run holds the program
// (PlannerMayStart, common/main_busy.h) the planner's command starts
// nothing, as the busy cover does, except ■停止 (cmd停止), which is there
// to answer the run that holds it. A command started by another one runs.
bool RunCommand(const QString& name, int index = -1, StartedBy by = StartedBy::Planner);
// A handler of the table is running (it may be waiting for a window).
bool IsCommandRunning();
// A step run after each command the planner starts, once its handler has
// returned (not after one that another command runs inside it); none
// until the windows' side installs one (InstallWindowCommands).
void SetAfterCommandStep(std::function<void()> step);
// Forget every handler and the step after them (tests).
void ClearCommands();

// The program's side of the handlers' guard: the box titled with the
// program's title, the line in the run log (log.txt), and the workbook put
// back to its idle state after a failed handler.
void InstallSlotGuard();

// The table of this build: every command that exists is wired. The
// commands that open windows of the window libraries are added by
// InstallWindowCommands (commands_ui.h). The save question that the
// windows below ask before they replace the roster on the sheet
// (common/roster_replace.h) is installed with it.
void InstallMainCommands();

// The clear button: the roster of the sheet emptied by the workbook's own
// macros, the window's opacity applied again, CreateResult -1. Also run by
// the restore of a backup.
void cmd勤務表クリア_Click();

}  // namespace ros
