// What a run shows and asks while it works: the progress windows, notices
// and questions, the roster sheet, speed mode, the menus and the main
// window. Engine and optimiser code reaches none of these directly; it
// takes a RunHost& (or reaches it as the context's host at its yields).
//
// Every method has a do-nothing default, so the base class itself is the
// headless host of benchmarks and tests: questions take their default
// answer, nothing is drawn and the stop request never comes. The host that
// drives the sheet and the windows is SheetRunHost (sheet_runs/host.h);
// the main form derives from it for its caption and window order.
#pragma once

#include "engine/pass_progress.h"
#include "model/run_context.h"

#include <QString>
#include <QtGlobal>

namespace ros {

class OptimiserHooks;
struct Problem;
struct Roster;

class RunHost : public RunYield {
public:
    ~RunHost() override = default;

    // The yield of a long run (RunYield): pending events, the progress
    // windows' timers (the time limit), and the stop button, whose request
    // becomes c.StopFlag here. Never throws.
    void poll(RunContext&) override {}

    // --- the main window
    virtual void setMainCaption(const QString&) {}
    virtual QString initialCaption() const { return QString(); }
    virtual void setMainNotTopMost() {}
    // On top of all windows (background false) or at the bottom.
    virtual void setMainWindowOrder(bool) {}
    // The main window back to the user after a run (activated, focused).
    virtual void activateMain() {}
    // The roster window in front (errors are the window's own business).
    virtual void bringRosterToFront() {}
    // The caption timer runs while a run is busy.
    virtual void setCaptionTimer(bool) {}

    // --- progress: the processing window (frm処理中)
    virtual void loadProcessing() {}
    virtual void showProcessing(bool) {}
    virtual void setTrialText(const QString&) {}
    virtual void setBar(int /*maximum*/, int /*value*/) {}
    virtual void setNote(const QString&) {}
    // The exchange and adjustment passes' window (frm最適化); nullptr
    // when the host shows none.
    virtual PassProgress* passProgress() { return nullptr; }

    // --- notices and questions
    // The notice window (DspSplashMsg; "" closes it); waitMs as there.
    virtual void notice(const QString&, qint32 /*foreColor*/ = 0, qint32 /*backColor*/ = 0, qint32 /*waitMs*/ = 0) {}
    // The second notice line (DspSplash2).
    virtual void notice2(const QString&) {}
    // A notice that waits waitMs and goes by itself (frmMsgWait).
    virtual void timedNotice(const QString&, qint32 /*waitMs*/) {}
    // A message box; returns the answer. The headless host answers with
    // the default button (Yes for a Yes/No question, OK otherwise).
    virtual int ask(const QString& prompt, int buttons, const QString& title);
    // The run's logs (log_result.txt, the warning log with its day).
    virtual void logResult(const QString&, bool /*truncate*/ = false) {}
    virtual void logWarning(int /*day*/, const QString&, bool /*truncate*/ = false) {}
    // A block of the warning log with no day of its own (after the time
    // stamp, as the log writes a line).
    virtual void logWarningText(const QString&) {}
    // The stop request taken back (an optimiser run starts afresh, and a
    // run that was stopped during its last optimisation ends normally):
    // c.StopFlag and the window's request both false.
    virtual void clearStop(RunContext& c);
    // The window's request raised (the progress windows' stop buttons, the
    // time limit): the run hears it at the next poll. The headless host
    // has no windows, and no request reaches its runs.
    virtual void requestStop() {}
    // Notices in background mode: suppressed while the setting is on; a
    // run that must show its notices turns the setting off for its
    // duration. Returns the setting before.
    virtual bool setBackground(bool on) { return on; }
    // Waits ms on the host's clock, yielding meanwhile.
    virtual void wait(RunContext&, qint64 /*ms*/) {}

    // --- the roster sheet
    // Days from..to of the roster into the sheet's cells (colours as a
    // run leaves them are the host's business).
    virtual void showRoster(const Problem&, const Roster&, int /*fromDay*/, int /*toDay*/) {}
    // The roster block as a finished optimisation leaves it: the rest
    // symbols taken out and the cells coloured.
    virtual void finishRosterSheet() {}
    // Speed mode: screen updating, automatic calculation and events off
    // while on (Cal(false,...)); on again when off.
    virtual void setSpeedMode(bool) {}
    // While held (a creation run), showRoster may keep back writes that
    // come faster than the planner can see them: the host writes what it
    // kept at the latest when the sheet can be seen (speed mode off, a
    // question, a wait) and when the hold is released, so the sheet ends
    // equal to the last roster shown. The headless host keeps nothing.
    virtual void holdRosterWrites(bool) {}

    // --- the menus
    virtual bool menuChecked(const QString&) const { return false; }
    virtual void setMenuEnabled(const QString&, bool) {}

    // --- the creation run
    // The run's logs emptied at the start of a pass (the result, warning,
    // sheet and time logs) and the start noted.
    virtual void startPassLogs() {}
    // The result and warning logs as they stand, and put back as they were:
    // a run that ends with the roster of an earlier pass leaves that pass's
    // logs. The headless host writes no logs and keeps none.
    virtual PassLogs passLogs() { return {}; }
    virtual void putBackPassLogs(const PassLogs&) {}
    // The time limit, once it has stopped the run, granted again for ms
    // from now, so that the run can finish the roster it shows; it then
    // stops the run without a further message. The stop button still
    // stops at once.
    virtual void grantGrace(qint64 /*ms*/) {}
    // The demand analysis before an attempt's first cycle of pass
    // bestTryNo (from 1), shown with its countdown; the answer's text ("1":
    // stop the run). The headless host goes on.
    virtual QString analyseDemand(const Problem&, int /*bestTryNo*/) { return QString(); }
    // The status bar's text.
    virtual void setStatus(const QString&) {}
    // The run's best-shift candidates changed (one was added): the host
    // that shows them publishes them to the list window
    // (run.publishBestShifts(the windows' view)).
    virtual void bestShiftsChanged(const OptimiserHooks& /*run*/) {}
};

// The host a context yields to. A context that yields to no run host
// shows nothing: it gets a host of the base class, which keeps no state.
RunHost& HostOf(RunContext& c);

}  // namespace ros
