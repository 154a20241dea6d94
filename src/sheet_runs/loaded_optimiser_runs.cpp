// The optimiser's runs of the menus on the loaded model (optimiser.h): each
// loads what it needs and runs the optimiser's own-state form on its own
// state (own_state_run.h); the sheet shows the copy through the host as the
// run goes.
#include "sheet_runs/loaded_optimiser.h"

#include "common/logs.h"
#include "common/main_busy.h"
#include "common/msgbox.h"
#include "common/notices.h"
#include "common/state.h"
#include "engine/run_entries.h"
#include "engine/run_host.h"
#include "model/day_counting.h"
#include "model/model_state.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "model/workbook/model_load.h"
#include "model/workbook/workbook_display.h"
#include "model/workbook/workbook_handles.h"
#include "optimise/best_shift_store.h"
#include "optimise/optimiser.h"
#include "optimise/reports.h"
#include "platform/os/clock.h"
#include "platform/os/error.h"
#include "platform/ui/ui.h"
#include "sheet_runs/host.h"
#include "sheet_runs/own_state_run.h"
#include "store/recordset_access.h"

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <memory>
#include <optional>

namespace ros {

namespace {
OptimiserStats gStats;
}  // namespace

BestShiftStore& shownBestShifts()
{
    static BestShiftStore shown;
    return shown;
}

OptimiserHooks& optimiser()
{
    static std::unique_ptr<OptimiserHooks> view;
    static quint64 made = 0;
    if (!view || made != OptimiserMakerChanges()) {
        view = MakeOptimiser();
        KeepBestShiftsIn(*view, shownBestShifts());
        made = OptimiserMakerChanges();
    }
    return *view;
}

QString BestShiftField(int k, int f) { return BestShiftField(shownBestShifts(), k, f); }

OptimiserStats& optimiserStats() { return gStats; }
void ResetOptimiserStats() { gStats = OptimiserStats{}; }

void AddToOptimiserStats(const OptimiserCounts& k)
{
    if (!k.seen) return;
    if (!gStats.seen) {
        gStats.seen = true;
        gStats.before = ObjectiveTerms{k.before, k.beforeScore};
    }
    gStats.passes += k.passes;
    gStats.keptExchanges += k.keptExchanges;
    gStats.cpuNs += k.cpuNs;
    gStats.after = ObjectiveTerms{k.after, k.afterScore};
}

namespace {

// The objective report of a run against the values before it, with the
// weight block (and the dump in debug mode).
QString reportText(const Problem& p, const Roster& r, qint64 startTick, const ObjectiveParts& before)
{
    QString text = 分散値レポート(p, r, clock().msecs() - startTick, &before, QString()) + QStringLiteral("\r\n") +
                   荷重パラメータ表示(p);
    if (gFlags.DebugMode) text += 配列ダンプ(p, r);
    return text;
}

// A run of the menus that ends with its report. A fault of the database's
// file met while it runs is held: one at the status read before the run
// ends it there (the load raises and is told as a failed load); one the
// run went past (the sheet's events write its option cells as the run
// shows the roster) is told once, at the run's end, in place of the
// report: a run that met a failure never ends with its 完了.
class ReportedRun {
public:
    // The report in a box, unless a fault was met (then the one box that
    // tells it); with log it also replaces log_result.txt and the
    // result-log menu follows the file.
    void report(RunHost& host, const QString& text, const QString& title, bool log) const
    {
        if (tellFault()) return;
        MyMsgBox(text, btn::OkOnly, title, gFlags.DebugMode ? 900 : 500, 450);
        if (log) {
            host.logResult(text, true);
            const QFileInfo file(QDir(LogFolder()).filePath(QStringLiteral("log_result.txt")));
            host.setMenuEnabled(QStringLiteral("mnu実行結果ログ表示"), file.exists() && file.size() > 0);
        }
    }

private:
    bool tellFault() const
    {
        const RosError* fault = HeldFileFault();
        if (HeldFileFaultCount() == before_ || !fault) return false;
        const QString name = HeldRunName().isEmpty() ? QStringLiteral("最適化") : HeldRunName();
        QString roster = name + QStringLiteral("は最後まで実行され、シートのシフト表はその結果です（結果の報告は表示していません）。");
        if (gApp.ShiftUnsaved)
            roster += QStringLiteral("\r\nシートのシフト表はデータベースに保存されていません。") + FileFaultAdvice(*fault) +
                      QStringLiteral("シフト表を保存して下さい。");
        const QString text = FileFaultBoxText(name + QStringLiteral("中に"), *fault, roster);
        LogOut(name + QStringLiteral(": ") + QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
        MsgBox(text, btn::OkOnly | btn::Critical, TiTle());
        return true;
    }

    FileFaultHold hold_;
    int before_ = HeldFileFaultCount();
};

// A scored run on its own state (own_state_run.h), the objective counted
// before it; with reported, its report text into report. The run's score.
using ScoredRun = std::function<double(const Problem&, Roster&, RunContext&, RunHost&)>;
double runOwnState(bool reported, QString& report, const ScoredRun& run)
{
    double score = 0;
    RunOnOwnState([&](const Problem& p, Roster& r, RunContext& c, RunHost& h) {
        const qint64 start = clock().msecs();
        const ObjectiveParts before = 分散値内訳(p, r);
        score = run(p, r, c, h);
        if (reported) report = reportText(p, r, start, before);
    });
    return score;
}

void placeMainWindow(RunHost& host) { host.setMainWindowOrder(host.menuChecked(QStringLiteral("mnuBackGround"))); }

}  // namespace

double MenuOptimizeDayOffSwap(int passes, bool quiet, bool withShiftSwap)
{
    if (gModel.Type_Cnt + gModel.Mem_Cnt <= 0) return 0;
    RunHost& host = runHost();
    if (passes <= 0) {
        placeMainWindow(host);
        return 0;
    }
    std::optional<ReportedRun> reported;
    if (!quiet) reported.emplace();
    if (!quiet && xlBook) CollectCurrentStatus(false);
    QString report;
    const double score = runOwnState(!quiet, report, [&](const Problem& p, Roster& r, RunContext& c, RunHost& h) {
        return optimiser(c).OptimizeDayOffSwap(p, r, c, h, passes, withShiftSwap);
    });
    if (!quiet) {
        host.finishRosterSheet();
        reported->report(host, report, QStringLiteral("完了"), false);
    }
    placeMainWindow(host);
    return score;
}

double MenuRunOptimization(int passes, bool quiet)
{
    if (passes <= 0) return 0;
    RunHost& host = runHost();
    std::optional<ReportedRun> reported;
    if (!quiet) reported.emplace();
    ScopedNotice notice([&host](const QString& text) { host.notice(text); }, quiet ? QString() : QStringLiteral("最適化準備中"));
    if (!quiet && xlBook) CollectCurrentStatus(false);
    // The run takes a stop request back itself ("最適化キャンセル") and
    // finishes the sheet's rest symbols and colours.
    QString report;
    const double score = runOwnState(!quiet, report, [&](const Problem& p, Roster& r, RunContext& c, RunHost& h) {
        return optimiser(c).RunOptimization(p, r, c, h, passes);
    });
    if (!quiet) {
        notice.close();
        reported->report(host, report, QStringLiteral("完了"), true);
    }
    placeMainWindow(host);
    return score;
}

void RandomSwap(int n, bool withTwoDay)
{
    RunHost& host = runHost();
    const ReportedRun reported;
    gFlags.StopFlag = false;
    gRun.StaffSecured = true;
    ScopedNotice notice([&host](const QString& text) { host.notice(text); }, QStringLiteral("ランダム入替・・準備中・・"));
    if (xlBook) CollectCurrentStatus(false);
    Cal(true, false, false);
    QString report;
    RunOnOwnState([&](const Problem& p, Roster& r, RunContext& c, RunHost& h) {
        if (!xlBook) RecountStatistics(p, r);
        const qint64 start = clock().msecs();
        const ObjectiveParts before = 分散値内訳(p, r);
        RandomSwapRepeat(p, r, c, h, n, withTwoDay);
        report = reportText(p, r, start, before);
    });
    host.finishRosterSheet();
    notice.close();
    reported.report(host, report, QStringLiteral("ランダム入替完了"), true);
    placeMainWindow(host);
}

}  // namespace ros
