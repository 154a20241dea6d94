#include "sheet_runs/host.h"

#include "common/logs.h"
#include "common/main_window_services.h"
#include "common/msgbox.h"
#include "common/notices.h"
#include "common/state.h"
#include "common/stop_wait.h"
#include "engine/run_entries.h"
#include "engine/run_progress.h"
#include "model/lookups.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/model_state.h"
#include "model/workbook/roster_colouring.h"
#include "model/workbook/sheet_appearance.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_display.h"
#include "model/workbook/workbook_handles.h"
#include "platform/os/clock.h"
#include "platform/os/small_file.h"
#include "platform/ui/ui.h"
#include "sheet_runs/loaded_demand_analysis.h"
#include "sheet_runs/loaded_optimiser.h"
#include "sheet_runs/progress.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace ros {

namespace {
// When the last yield let pending events run (clock().msecs()).
qint64 gLastEvents = -1000;

RunHost* gHost = nullptr;
RunHost* gFallback = nullptr;

class HeadlessHost final : public RunHost {};
}  // namespace

RunHost& runHost()
{
    if (gHost) return *gHost;
    return gFallback ? *gFallback : headlessRunHost();
}

// The adapters' context yields to the host a run would get.
void setRunHost(RunHost* h)
{
    gHost = h;
    setAdapterYield(gHost ? gHost : gFallback);
}

void setFallbackRunHost(RunHost* h)
{
    gFallback = h;
    setAdapterYield(gHost ? gHost : gFallback);
}

RunHost& headlessRunHost()
{
    static HeadlessHost h;
    return h;
}

SheetRunHost& sheetRunHost()
{
    static SheetRunHost sheet;
    return sheet;
}

void SheetRunHost::poll(RunContext& c)
{
    if (keptTo_ >= keptFrom_) writeKept(true);
    // The panels' timers that are due, then pending events (at most once
    // per 10 ms of the clock).
    processingPanel().poll();
    optimisePanel().poll();
    const qint64 now = clock().msecs();
    if (now - gLastEvents >= 10 || now < gLastEvents) {
        gLastEvents = now;
        DoEvents();
    }
    if (gFlags.StopFlag) c.StopFlag = true;
}

// The limit of the creation settings from the start of the run.
void SheetRunHost::loadProcessing() { processingPanel().load(*this, gSettings.作成時間上限, gCreation.StartTick); }

void SheetRunHost::showProcessing(bool on)
{
    if (on) {
        loadProcessing();
        processingPanel().show();
    } else {
        processingPanel().hide();
    }
}

void SheetRunHost::setTrialText(const QString& text) { processingPanel().setTrialText(text); }
void SheetRunHost::setBar(int maximum, int value) { processingPanel().setBar(maximum, value); }
void SheetRunHost::setNote(const QString& text) { processingPanel().setNote(text); }
PassProgress* SheetRunHost::passProgress() { return &runPassProgress(); }

void SheetRunHost::notice(const QString& text, qint32 foreColor, qint32 backColor, qint32 waitMs)
{
    DspSplashMsg(text, foreColor, backColor, waitMs);
}

void SheetRunHost::notice2(const QString& text) { DspSplash2(text); }
void SheetRunHost::timedNotice(const QString& text, qint32 waitMs) { ShowMsgWait(text, waitMs); }
int SheetRunHost::ask(const QString& prompt, int buttons, const QString& title)
{
    writeKept(false);  // the question is asked with the roster in view
    return MsgBox(prompt, buttons, title);
}
void SheetRunHost::logResult(const QString& text, bool truncate) { LogResult(text, truncate); }
void SheetRunHost::logWarning(int day, const QString& text, bool truncate) { LogWarning(day, text, truncate); }
void SheetRunHost::logWarningText(const QString& text) { LogWrite(QStringLiteral("log_warning.txt"), text); }

void SheetRunHost::clearStop(RunContext& c)
{
    c.StopFlag = false;
    gFlags.StopFlag = false;
}

void SheetRunHost::requestStop() { gFlags.StopFlag = true; }

bool SheetRunHost::setBackground(bool on)
{
    const bool before = gFlags.Sw_バックグラウンド;
    gFlags.Sw_バックグラウンド = on;
    return before;
}

void SheetRunHost::wait(RunContext& c, qint64 ms)
{
    writeKept(true);
    // A stop request ends the wait at once.
    do {
        poll(c);
        if (c.StopFlag) return;
        clock().sleep(10);
        ms -= 10;
    } while (ms > 0);
}

void SheetRunHost::showRoster(const Problem& p, const Roster& r, int fromDay, int toDay)
{
    if (!xlBook) return;
    fromDay = std::max(fromDay, 1);
    toDay = std::min(toDay, p.Day_Cnt);
    if (p.Mem_Rows < 1 || toDay < fromDay) return;
    if (holding_) {
        // Kept: the cells of these days as shown now, written when due.
        if (keptRows_ != p.Mem_Rows || keptDays_ != p.Day_Cnt) {
            writeKept(false);
            keptRows_ = p.Mem_Rows;
            keptDays_ = p.Day_Cnt;
            kept_.redim(keptRows_, keptDays_);
        }
        for (int m = 1; m <= keptRows_; ++m) {
            qint32* row = kept_.row(m);
            for (int d = fromDay; d <= toDay; ++d) row[d] = r.Time_Table.get(m, d, 0);
        }
        if (keptTo_ < keptFrom_) {
            keptFrom_ = fromDay;
            keptTo_ = toDay;
        } else {
            keptFrom_ = std::min(keptFrom_, fromDay);
            keptTo_ = std::max(keptTo_, toDay);
        }
        writeKept(true);
        return;
    }
    const int days = toDay - fromDay + 1;
    Array2<qint32> block(p.Mem_Rows, days);
    for (int m = 1; m <= p.Mem_Rows; ++m)
        for (int k = 1; k <= days; ++k) block(m, k) = r.Time_Table.get(m, fromDay + k - 1, 0);
    WriteRosterAbbrs(block, NamedRange(QStringLiteral("Time_Table")).cell(1, fromDay).resize(p.Mem_Rows, days));
}

bool SheetRunHost::due() const
{
    const qint64 now = clock().msecs();
    return !wrote_ || now - lastWrite_ >= kRosterWriteMs || now < lastWrite_;
}

void SheetRunHost::writeKept(bool onlyWhenDue)
{
    if (keptTo_ < keptFrom_ || (onlyWhenDue && !due())) return;
    const int from = keptFrom_, to = keptTo_;
    keptFrom_ = 0;
    keptTo_ = -1;
    if (!xlBook || keptRows_ < 1) return;
    const int days = to - from + 1;
    Array2<qint32> block(keptRows_, days);
    for (int m = 1; m <= keptRows_; ++m)
        for (int k = 1; k <= days; ++k) block(m, k) = kept_(m, from + k - 1);
    WriteRosterAbbrs(block, NamedRange(QStringLiteral("Time_Table")).cell(1, from).resize(keptRows_, days));
    wrote_ = true;
    lastWrite_ = clock().msecs();
}

void SheetRunHost::holdRosterWrites(bool on)
{
    if (!on) writeKept(false);
    holding_ = on;
    wrote_ = false;
}

void SheetRunHost::finishRosterSheet()
{
    writeKept(false);
    if (!xlBook) return;
    const xl::Range block = NamedRange(QStringLiteral("Time_Table")).resize(gModel.Mem_Rows, gModel.Day_Cnt);
    RangeReplace(block, QString(), gSettings.休み記号);
    RunMacroRetry(&XlApplication(), gPaths.ExcelName + QStringLiteral("!MyMainから起動.勤務色置換"));
    RunMacroRetry(&XlApplication(), gPaths.ExcelName + QStringLiteral("!MyMainから起動.休み色置換"));
}

void SheetRunHost::setSpeedMode(bool on)
{
    if (!on) writeKept(false);  // the end of a pass: the sheet is seen again
    if (on)
        Cal(false, false, false);
    else
        Cal(true, true, true);
}

bool SheetRunHost::menuChecked(const QString& name) const { return mainWindow().IsMenuChecked(name); }
void SheetRunHost::setMenuEnabled(const QString& name, bool on) { mainWindow().SetMenuEnabled(name, on); }

void SheetRunHost::startPassLogs()
{
    LogResult(QString(), true);
    LogExl(QString(), true);
    LogWarning(0, QString(), true);
    TimeStamp(QString(), true);
    LogOut(QStringLiteral("シフト表作成開始"), true);
}

namespace {

QString logPath(const char* name) { return QDir(LogFolder()).filePath(QString::fromLatin1(name)); }

// A log as it stands (a missing one empty); false, the reason in log.txt,
// for a name that is no regular file or a log beyond the cap of the files
// read whole. A copy missing a log is not kept: put back, it would write
// over what it could not read.
bool readLog(const char* name, QByteArray& bytes)
{
    const SmallFile f = ReadSmallFile(logPath(name));
    if (!f.ok() && f.status != SmallFileStatus::Missing) {
        LogOut(QStringLiteral("passLogs: ") + QDir::toNativeSeparators(logPath(name)) + QLatin1Char(' ') + f.why);
        return false;
    }
    bytes = f.bytes;
    return true;
}

void writeLog(const char* name, const QByteArray& text)
{
    QFile f(logPath(name));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(text);
}

}  // namespace

PassLogs SheetRunHost::passLogs()
{
    PassLogs logs;
    logs.kept = readLog("log_result.txt", logs.result) && readLog("log_warning.txt", logs.warning);
    return logs;
}

void SheetRunHost::putBackPassLogs(const PassLogs& logs)
{
    if (!logs.kept) return;
    writeLog("log_result.txt", logs.result);
    writeLog("log_warning.txt", logs.warning);
}

void SheetRunHost::grantGrace(qint64 ms) { processingPanel().grantGrace(ms); }

QString SheetRunHost::analyseDemand(const Problem& p, int bestTryNo)
{
    // The window comes to the front in the run's first pass only: it reads
    // the pass the run is in.
    gRun.BestTryNo = bestTryNo;
    RestDayAnalysis(p);
    return gDialog.DialogValue.toText();
}

void SheetRunHost::setStatus(const QString& text) { SetStatusBar(text); }

void SheetRunHost::bestShiftsChanged(const OptimiserHooks& run) { run.publishBestShifts(optimiser()); }

}  // namespace ros
