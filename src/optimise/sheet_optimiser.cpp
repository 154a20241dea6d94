// The optimiser's runs on the loaded model, as the menus start them: the
// switches of the settings changed and given back, the run's progress
// window and notices, the roster written to the sheet, the sheet's rest
// symbols and colours, the final report with the result log; and the
// random exchanges of the weights window.
#include "optimise/optimiser.h"
#include "optimise/optimiser_internal.h"

#include "common/main_window_services.h"
#include "common/msgbox.h"
#include "common/notices.h"
#include "common/logs.h"
#include "common/state.h"
#include "engine/creation_run.h"
#include "model/day_counting.h"
#include "engine/pass_support.h"
#include "engine/run_entries.h"
#include "engine/random_swap.h"
#include "engine/run_host.h"
#include "engine/run_progress.h"
#include "engine/work_day_adjust.h"
#include "engine/work_hours.h"
#include "model/creation_conditions.h"
#include "model/model_state.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "model/workbook/model_load.h"
#include "model/workbook/workbook_display.h"
#include "model/workbook/roster_colouring.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "optimise/best_shift_store.h"
#include "optimise/moves.h"
#include "optimise/reports.h"
#include "platform/os/clock.h"

#include <QDir>
#include <algorithm>
#include <QFileInfo>

namespace ros {

namespace {

using optimiser_internal::threadCpuNs;

// The switches a run changes, given back on every way out, and the run's
// counts added to the statistics.
class RunGuard {
public:
    RunGuard() : days_(gSettings.Sw_勤務日数調整), background_(gFlags.Sw_バックグラウンド), start_(threadCpuNs()) {}
    ~RunGuard()
    {
        gSettings.Sw_勤務日数調整 = days_;
        gFlags.Sw_バックグラウンド = background_;
        optimiserStats().cpuNs += threadCpuNs() - start_;
    }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

private:
    bool days_, background_;
    qint64 start_;
};

// An optimiser run on the loaded model, with the run's progress window.
class LoadedRun {
public:
    LoadedRun() : run_(CurrentProblem(), CurrentRoster(), scope_.ctx())
    {
        run_.progress = &runPassProgress();
        run_.notice = [](const QString& text) { DspSplashMsg(text, 0, 0, 0, false, 170); };
        // The day adjustment when its switch is on, otherwise the hour
        // adjustment when that one is.
        run_.adjust = [] {
            int r = 0;
            if (gSettings.Sw_勤務日数調整) {
                AdjustWorkDays(true, 割当勤務リスト作成(), &runPassProgress());
                r = AdjustWorkDays(false, 割当勤務リスト作成(), &runPassProgress());
            } else if (gSettings.Sw_勤務時間調整) {
                AdjustWorkHours(true, &runPassProgress());
                r = AdjustWorkHours(false, &runPassProgress());
            }
            return r;
        };
        if (!optimiserStats().seen) {
            optimiserStats().seen = true;
            optimiserStats().before = run_.obj.terms();
        }
    }
    ~LoadedRun()
    {
        optimiserStats().passes += run_.passes;
        optimiserStats().keptExchanges += run_.kept;
        optimiserStats().after = run_.obj.terms();
        if (run_.progress) run_.progress->hide();
    }
    OptimiseRun& operator*() { return run_; }

private:
    // The tallies recounted before the run, as the current-state collection
    // does: the exchanges keep them equal to a recount from there on.
    struct Recount {
        Recount() { RecountStatistics(CurrentProblem(), CurrentRoster()); }
    };
    // The work days each member may reach in the run (fillDayCeiling).
    class DayCeiling {
    public:
        explicit DayCeiling(RunContext& c) : c_(c), before_(c.dayCeiling)
        {
            optimiser_internal::fillDayCeiling(CurrentProblem(), CurrentRoster(), days_);
            c_.dayCeiling = &days_;
        }
        ~DayCeiling() { c_.dayCeiling = before_; }
        DayCeiling(const DayCeiling&) = delete;
        DayCeiling& operator=(const DayCeiling&) = delete;

    private:
        RunContext& c_;
        const std::vector<float>* before_;
        std::vector<float> days_;
    };
    RunScope scope_;
    Recount recount_;
    DayCeiling ceiling_{scope_.ctx()};
    OptimiseRun run_;
};

void finishRun(bool cancelNotice)
{
    WriteRosterRange();
    if (cancelNotice && gFlags.StopFlag) {
        gFlags.StopFlag = false;
        DspSplashMsg(QStringLiteral("最適化キャンセル"), 0, 0, 1000);
    }
}

// The rest symbols of the roster block emptied and the cells coloured, as
// every run that was not quiet leaves the sheet.
void finishSheet()
{
    if (!xlBook) return;
    const RosterModel& md = gModel;
    const xl::Range block = NamedRange(QStringLiteral("Time_Table")).resize(md.Mem_Rows, md.Day_Cnt);
    RangeReplace(block, QString(), gSettings.休み記号);
    RunMacroRetry(&XlApplication(), gPaths.ExcelName + QStringLiteral("!MyMainから起動.勤務色置換"));
    RunMacroRetry(&XlApplication(), gPaths.ExcelName + QStringLiteral("!MyMainから起動.休み色置換"));
}

// The objective report of the run against the values before it, with the
// weight block (and the dump in debug mode), in a box; with log it also
// replaces log_result.txt and the result-log menu follows the file.
void finalReport(const QString& title, qint64 startTick, const ObjectiveParts& before, bool log)
{
    QString text = ros::分散値レポート(CurrentProblem(), CurrentRoster(), clock().msecs() - startTick, &before, QString()) +
                   QStringLiteral("\r\n") + ros::荷重パラメータ表示(CurrentProblem());
    if (gFlags.DebugMode) text += 配列ダンプ();
    MyMsgBox(text, btn::OkOnly, title, gFlags.DebugMode ? 900 : 500, 450);
    if (log) {
        LogResult(text, true);
        const QFileInfo file(QDir(LogFolder()).filePath(QStringLiteral("log_result.txt")));
        mainWindow().SetMenuEnabled(QStringLiteral("mnu実行結果ログ表示"), file.exists() && file.size() > 0);
    }
}

void placeMainWindow() { runHost().setMainWindowOrder(mainWindow().IsMenuChecked(QStringLiteral("mnuBackGround"))); }

}  // namespace

namespace optimiser_internal {

double LoadedOptimizeDayOffSwap(int passes, bool quiet, bool withShiftSwap)
{
    if (gModel.Type_Cnt + gModel.Mem_Cnt <= 0) return 0;
    if (passes <= 0) {
        placeMainWindow();
        return 0;
    }
    RunGuard guard;
    if (!quiet && xlBook) CollectCurrentStatus(false);
    const qint64 start = clock().msecs();
    const ObjectiveParts before = 分散値内訳();
    float score = 0;
    {
        LoadedRun run;
        score = OptimizeDayOffSwapCore(*run, passes, withShiftSwap);
    }
    finishRun(false);
    DspSplashMsg(QString());
    if (!quiet) {
        finishSheet();
        finalReport(QStringLiteral("完了"), start, before, false);
    }
    placeMainWindow();
    return score;
}

double LoadedRunOptimization(bool skip, int passes, bool quiet)
{
    if (skip || passes <= 0) return 0;
    RunGuard guard;
    gRun.StaffSecured = true;
    gFlags.StopFlag = false;
    if (!quiet) DspSplashMsg(QStringLiteral("最適化準備中"));
    if (!quiet && xlBook) CollectCurrentStatus(false);
    gSettings.Sw_勤務日数調整 = false;
    const qint64 start = clock().msecs();
    const ObjectiveParts before = 分散値内訳();
    gFlags.Sw_バックグラウンド = false;
    float score = 0;
    {
        LoadedRun run;
        score = RunOptimizationCore(*run, passes);
    }
    if (!quiet) DspSplashMsg(QString());
    finishRun(true);
    finishSheet();
    if (!quiet) finalReport(QStringLiteral("完了"), start, before, true);
    placeMainWindow();
    return score;
}

double LoadedOptimizeLoop(int limit, int lastDay, int a, double startScore)
{
    float score = 0;
    {
        LoadedRun run;
        score = ros::OptimizeLoop(*run, limit, lastDay, a != 0, static_cast<float>(startScore));
    }
    finishRun(false);
    return score;
}

}  // namespace optimiser_internal

void RandomSwapRepeat(int n, bool withTwoDay)
{
    DspSplashMsg(QStringLiteral("ランダム入替中"));
    gFlags.StopFlag = false;
    Cal(true, false, false);
    for (int i = 1; i <= n; ++i) {
        DspSplashMsg(QStringLiteral("ランダム入替中 ") + QString::number(i) + QLatin1Char('/') + QString::number(n));
        RandomSwapPass(gModel.Day_Cnt, gModel.StartIdx, withTwoDay);
        if (gFlags.StopFlag) break;
    }
    DspSplashMsg(QStringLiteral("後処理中・・・・"));
    placeMainWindow();
}

void RandomSwap(int n, bool withTwoDay)
{
    gFlags.StopFlag = false;
    gRun.StaffSecured = true;
    DspSplashMsg(QStringLiteral("ランダム入替・・準備中・・"));
    if (xlBook) CollectCurrentStatus(false);
    else RecountStatistics(CurrentProblem(), CurrentRoster());
    const qint64 start = clock().msecs();
    const ObjectiveParts before = 分散値内訳();
    DspSplashMsg(QStringLiteral("ランダム入替中"));
    RandomSwapRepeat(n, withTwoDay);
    DspSplashMsg(QStringLiteral("後処理中・・・・"));
    finishSheet();
    DspSplashMsg(QString());
    finalReport(QStringLiteral("ランダム入替完了"), start, before, true);
    placeMainWindow();
}

}  // namespace ros
