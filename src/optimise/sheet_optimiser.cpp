// The optimiser's runs of the menus on the loaded model (sheet_optimiser.h):
// each loads what it needs, runs the optimiser's own-state form on a copy
// and publishes it; the sheet shows the copy through the host as the run
// goes.
#include "optimise/sheet_optimiser.h"

#include "common/logs.h"
#include "common/msgbox.h"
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
#include "optimise/optimiser.h"
#include "optimise/reports.h"
#include "platform/os/clock.h"

#include <QDir>
#include <QFileInfo>

namespace ros {

namespace {

// A menu run's own state: the problem built from the loaded model, a copy
// of the loaded roster and a context from the process-wide state with the
// host. run(f) runs f on it and publishes the copy into the model with the
// context's counters and stop flag. When f throws, nothing is published and
// the sheet, which may show a pass of the copy, shows the loaded roster
// again.
struct MenuRun {
    explicit MenuRun(RunHost& h) : host(h), p(BuildProblem()), r(CurrentRoster()), c(RunContextFromGlobals())
    {
        c.host = &host;
    }
    template <class F>
    auto run(F&& f)
    {
        try {
            auto result = f();
            Publish(r);
            StoreRunContext(c);
            return result;
        } catch (...) {
            host.showRoster(p, CurrentRoster(), 1, p.Day_Cnt);
            throw;
        }
    }
    RunHost& host;
    const Problem p;
    Roster r;
    RunContext c;
};

// The objective report of the run against the values before it, with the
// weight block (and the dump in debug mode), in a box; with log it also
// replaces log_result.txt and the result-log menu follows the file.
void finalReport(const MenuRun& run, const QString& title, qint64 startTick, const ObjectiveParts& before, bool log)
{
    QString text = 分散値レポート(run.p, run.r, clock().msecs() - startTick, &before, QString()) + QStringLiteral("\r\n") +
                   荷重パラメータ表示(run.p);
    if (gFlags.DebugMode) text += 配列ダンプ(run.p, run.r);
    MyMsgBox(text, btn::OkOnly, title, gFlags.DebugMode ? 900 : 500, 450);
    if (log) {
        run.host.logResult(text, true);
        const QFileInfo file(QDir(LogFolder()).filePath(QStringLiteral("log_result.txt")));
        run.host.setMenuEnabled(QStringLiteral("mnu実行結果ログ表示"), file.exists() && file.size() > 0);
    }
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
    if (!quiet && xlBook) CollectCurrentStatus(false);
    MenuRun run(host);
    const qint64 start = clock().msecs();
    const ObjectiveParts before = 分散値内訳(run.p, run.r);
    const double score =
        run.run([&] { return optimiser().OptimizeDayOffSwap(run.p, run.r, run.c, host, passes, withShiftSwap); });
    if (!quiet) {
        host.finishRosterSheet();
        finalReport(run, QStringLiteral("完了"), start, before, false);
    }
    placeMainWindow(host);
    return score;
}

double MenuRunOptimization(int passes, bool quiet)
{
    if (passes <= 0) return 0;
    RunHost& host = runHost();
    if (!quiet) host.notice(QStringLiteral("最適化準備中"));
    if (!quiet && xlBook) CollectCurrentStatus(false);
    MenuRun run(host);
    const qint64 start = clock().msecs();
    const ObjectiveParts before = 分散値内訳(run.p, run.r);
    // The run takes a stop request back itself ("最適化キャンセル") and
    // finishes the sheet's rest symbols and colours.
    const double score = run.run([&] { return optimiser().RunOptimization(run.p, run.r, run.c, host, passes); });
    if (!quiet) {
        host.notice(QString());
        finalReport(run, QStringLiteral("完了"), start, before, true);
    }
    placeMainWindow(host);
    return score;
}

void RandomSwap(int n, bool withTwoDay)
{
    RunHost& host = runHost();
    gFlags.StopFlag = false;
    gRun.StaffSecured = true;
    host.notice(QStringLiteral("ランダム入替・・準備中・・"));
    if (xlBook) CollectCurrentStatus(false);
    MenuRun run(host);
    if (!xlBook) RecountStatistics(run.p, run.r);
    const qint64 start = clock().msecs();
    const ObjectiveParts before = 分散値内訳(run.p, run.r);
    Cal(true, false, false);
    run.run([&] {
        RandomSwapRepeat(run.p, run.r, run.c, host, n, withTwoDay);
        return 0;
    });
    host.finishRosterSheet();
    host.notice(QString());
    finalReport(run, QStringLiteral("ランダム入替完了"), start, before, true);
    placeMainWindow(host);
}

}  // namespace ros
