// The main window's busy state around creation and other long commands,
// the long run that holds the program, and the unloading of the windows of
// a run.
#pragma once

#include <QString>

#include <functional>

namespace ros {

// Busy: the stop button cmd停止 enabled, the menus munFile, mnuData,
// mnuオプション and mnu設定 disabled, the cover over the window's controls
// and the roster sheet shown; not busy: the reverse. The calls nest: a
// command busy for its life may run a run that is busy for its own, and
// the window is idle again only once each busy has had its not busy (a
// not busy with none open does nothing).
void SetMainBusy(bool busy);
// Whether a busy call is open (SetMainBusy(true) not yet closed).
bool MainBusyNow();

// The main window busy for the scope's life (SetMainBusy).
class MainBusy {
public:
    MainBusy() { SetMainBusy(true); }
    ~MainBusy() { SetMainBusy(false); }
    MainBusy(const MainBusy&) = delete;
    MainBusy& operator=(const MainBusy&) = delete;
};

// From a long run's entry to its end the planner waits for it: a close
// request (the main window's close box, the close boxes of the run's own
// windows) must never end the program under it. Each command of the main
// window holds the program for its life, named by its caption; a run
// inside it may hold it again with a name and a way of stopping of its own.
// The innermost hold is the one a close request asks.
enum class RunStop {
    None,         // no stop: a close request is refused
    StopRequest,  // the run polls the stop request (StopFlag) that ■停止 raises
};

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

// A long run holds the program.
bool ProgramHeld();
// The name of the innermost hold that has one (empty: none).
QString HeldRunName();
// The run that holds the program still hears a stop request: it polls the
// stop request (by its hold, or the main window is busy with ■停止
// offered), and none is pending yet.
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
