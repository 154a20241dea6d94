// The host of a run started from the program: the processing and
// optimisation windows (through their panels), the notice windows, the
// message boxes of the UI seam, the run's log files, the roster sheet of
// the open workbook and the main window's menus. The main form derives from
// it for its caption and window order; without the main form (a run from
// the workbook, the benchmark) it is the fallback host (installSheetRuns).
#pragma once

#include "engine/run_host.h"

namespace ros {

class SheetRunHost : public RunHost {
public:
    void poll(RunContext& c) override;

    void loadProcessing() override;
    void showProcessing(bool on) override;
    void setTrialText(const QString& text) override;
    void setBar(int maximum, int value) override;
    void setNote(const QString& text) override;
    PassProgress* passProgress() override;

    void notice(const QString& text, qint32 foreColor = 0, qint32 backColor = 0, qint32 waitMs = 0) override;
    void notice2(const QString& text) override;
    void timedNotice(const QString& text, qint32 waitMs) override;
    int ask(const QString& prompt, int buttons, const QString& title) override;
    void logResult(const QString& text, bool truncate = false) override;
    void logWarning(int day, const QString& text, bool truncate = false) override;
    void logWarningText(const QString& text) override;
    void clearStop(RunContext& c) override;
    void requestStop() override;
    bool setBackground(bool on) override;
    void wait(RunContext& c, qint64 ms) override;

    void showRoster(const Problem& p, const Roster& r, int fromDay, int toDay) override;
    void finishRosterSheet() override;
    void setSpeedMode(bool on) override;

    bool menuChecked(const QString& name) const override;
    void setMenuEnabled(const QString& name, bool on) override;

    void startPassLogs() override;
    PassLogs passLogs() override;
    void putBackPassLogs(const PassLogs& logs) override;
    void grantGrace(qint64 ms) override;
    QString analyseDemand(const Problem& p) override;
    void setStatus(const QString& text) override;
    void bestShiftsChanged(const OptimiserHooks& run) override;
};

// The process's sheet host.
SheetRunHost& sheetRunHost();

}  // namespace ros
