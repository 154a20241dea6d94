// The host of a run started from the program: the processing and
// optimisation windows (through their panels), the notice windows, the
// message boxes of the UI seam, the run's log files, the roster sheet of
// the open workbook and the main window's menus. The main form derives from
// it for its caption and window order; without the main form (a run from
// the workbook, the benchmark) it is the fallback host (installSheetRuns).
#pragma once

#include "engine/run_host.h"
#include "platform/os/array2.h"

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
    // While held, a roster write that comes sooner than kRosterWriteMs
    // after the last one (on the program's clock) is kept in a copy of the
    // cells and written with the next one that is due, or when the sheet
    // can be seen; releasing writes out what is kept.
    void holdRosterWrites(bool on) override;
    static constexpr qint64 kRosterWriteMs = 250;

    bool menuChecked(const QString& name) const override;
    void setMenuEnabled(const QString& name, bool on) override;

    void startPassLogs() override;
    PassLogs passLogs() override;
    void putBackPassLogs(const PassLogs& logs) override;
    void grantGrace(qint64 ms) override;
    QString analyseDemand(const Problem& p, int bestTryNo) override;
    void setStatus(const QString& text) override;
    void bestShiftsChanged(const OptimiserHooks& run) override;

private:
    // The kept cells written out: all of them, or only when a write is due.
    void writeKept(bool onlyWhenDue);
    bool due() const;
    bool holding_ = false;
    Array2<qint32> kept_;  // (members, days): the last cells shown, by day
    int keptRows_ = 0, keptDays_ = 0;
    int keptFrom_ = 0, keptTo_ = -1;  // the days not yet written
    bool wrote_ = false;
    qint64 lastWrite_ = 0;
};

// The process's sheet host.
SheetRunHost& sheetRunHost();

// The installed host (the main form); without one, the fallback host, and
// without that the headless host. The program, its tests and benchmarks
// make the sheet host the fallback (a run started from the workbook without
// the main window); code that installs nothing runs headless. The
// adapters' context (RunScope) yields to the same host.
RunHost& runHost();
void setRunHost(RunHost* h);
// The host runHost() gives while none is installed (nullptr: headless).
void setFallbackRunHost(RunHost* h);
// A host that shows nothing and answers every question with its default.
RunHost& headlessRunHost();

}  // namespace ros
