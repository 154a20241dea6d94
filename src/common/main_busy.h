// The long run that holds the program and the main window's busy state
// around it, and the unloading of the windows of a run.
#pragma once

#include <QString>

#include <functional>

namespace ros {

// From a long run's entry to its end the planner waits for it: a close
// request (the main window's close box, the close boxes of the run's own
// windows) must never end the program under it, and nothing of the main
// window or the sheet starts or takes an edit inside it. Each command of
// the main window holds the program for its life, named by its caption
// (CommandHold); a run inside it holds it again (RunHold), with a name and
// a way of stopping of its own. The innermost hold is the one a close
// request asks.
enum class RunStop {
    None,         // no stop: a close request is refused
    StopRequest,  // the run polls the stop request (StopFlag) that ■停止 raises
};

// A run: holds the program and makes the main window busy for its life.
class RunHold {
public:
    // name: the run as the messages name it ("シフト表作成"); empty: the
    // name of the hold around it. stopHint: for a run that stops only by
    // a button of its own window, where the planner finds it.
    explicit RunHold(const QString& name, RunStop stop = RunStop::None, const QString& stopHint = QString());
    ~RunHold();
    RunHold(const RunHold&) = delete;
    RunHold& operator=(const RunHold&) = delete;
};

// The main window busy: while a run holds the program (RunHold) the menus
// munFile, mnuData, mnuオプション, mnu設定 and mnuDebug are disabled, the
// cover lies over the window's controls and the roster sheet takes no click
// or key of the planner's; the stop button cmd停止 on the cover is enabled
// while the innermost run polls the stop request (until ■停止 has asked
// for it). Runs nest: a run inside another leaves the cover as it is and
// changes the stop button only when it polls otherwise; the window is
// idle again once the outermost run has ended. A command's hold
// (CommandHold) covers nothing. Whether the window is busy now:
bool MainBusyNow();

// A command of the main window (or a window it waits for) holding the
// program under its name. It covers nothing: what it waits for keeps the
// main window away by itself (a modal window, the editors' frame) or
// leaves it free (the stored-period loader, the publishing window), and
// the long work inside it is a run of its own (RunHold). Nothing the
// planner starts runs inside it (PlannerMayStart).
class CommandHold {
public:
    explicit CommandHold(const QString& name);
    ~CommandHold();
    CommandHold(const CommandHold&) = delete;
    CommandHold& operator=(const CommandHold&) = delete;
};

// A command or a run holds the program.
bool ProgramHeld();

// Nothing the planner starts runs inside a command that holds the program:
// a command of the main window (its button, menu item or key), a link of a
// list window or the sheet's ★前期勤務更新 is refused while a command or a
// run holds it; nothing happens, as on the busy cover (RunCommand asks
// this). Free again: nothing holds the program, or the command that holds
// it waits for a window that leaves the main window free (MainWindowFree).
// A command that another one runs inside its own work is no planner's
// start and runs.
bool PlannerMayStart();

// A button of a window beside the main window (the re-adjustment window,
// the best-shift list, the run warnings list, the publishing window) that
// reads or changes the roster or the conditions is a command of the
// planner's: while a command or a run holds the program it is refused
// (PlannerMayStart) and nothing happens, as on the busy cover; else it
// holds the program under its name for as long as it works, inside the
// handlers' guard. False: refused, or an error was shown. The command
// table installs the way its own commands run (the cell still being typed
// ended first, the step after a command); until then the hold and the
// guard alone.
using WindowCommandRunner = std::function<bool(const QString& name, const std::function<void()>& work)>;
bool RunWindowCommand(const QString& name, const std::function<void()>& work);
void SetWindowCommandRunner(WindowCommandRunner run);

// The command that holds the program waits for a window that leaves the
// main window free (the stored-period loader, the publishing window): for
// the scope's life the planner's commands start beside it; a command or a
// run inside the wait holds the program again.
class MainWindowFree {
public:
    MainWindowFree();
    ~MainWindowFree();
    MainWindowFree(const MainWindowFree&) = delete;
    MainWindowFree& operator=(const MainWindowFree&) = delete;

private:
    bool was_ = false;
};
// The name of the innermost hold that has one (empty: none).
QString HeldRunName();
// The run that holds the program still hears a stop request: the innermost
// run polls the stop request (■停止 is offered), and none is pending yet.
bool HeldRunStoppable();
// The box that answers a close request that neither ends the program nor
// stops the run: what runs (or is stopping), and that the program can be
// closed once it has ended; with the run's stop hint, how to stop it.
void RefuseCloseWhileHeld();

// Closes the processing and splash notices and every window of a run that
// registered an unloader (the optimisation window, the best-shift list, the
// script engine of the judgement scripts), each without failing when it is
// not there.
void UnloadWorkForms();
// A window or engine of a run registers how it is unloaded (kept for the
// process; a registration under the same key replaces the earlier one).
void RegisterWorkFormUnloader(const char* key, std::function<void()> unload);

}  // namespace ros
