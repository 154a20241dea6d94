#include "engine/creation_run.h"

#include "common/main_busy.h"
#include "common/main_window_services.h"
#include "common/msgbox.h"
#include "common/notices.h"
#include "common/state.h"
#include "common/stop_wait.h"
#include "model/workbook/workbook_display.h"
#include "model/workbook/cal_events.h"
#include "engine/creation.h"
#include "engine/creation_state.h"
#include "model/day_counting.h"
#include "engine/random_swap.h"
#include "engine/scans.h"
#include "engine/work_day_adjust.h"
#include "engine/run_entries.h"
#include "engine/run_host.h"
#include "engine/run_progress.h"
#include "common/not_built.h"
#include "model/creation_conditions.h"
#include "model/comb_rules.h"
#include "model/model_state.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/roster_utils.h"
#include "model/workbook/prev_period.h"
#include "model/prime_loader.h"
#include "model/workbook/roster_colouring.h"
#include "model/workbook/roster_transfer.h"
#include "model/workbook/sheet_appearance.h"
#include "model/shift_kinds.h"
#include "model/tallies.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "model/workbook/workbook_refresh.h"
#include "platform/os/clock.h"
#include "platform/os/error.h"
#include "platform/ui/ui.h"
#include "store/log_viewer.h"
#include "common/logs.h"
#include "store/settings.h"
#include "store/upgrade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace ros {

CreationState gCreation;

void NotBuiltOncePerRun(const QString& feature)
{
    if (gCreation.told.contains(feature)) return;
    gCreation.told.insert(feature);
    NotBuilt(feature);
}

namespace {
const QString kBase = QStringLiteral("T_基本設定");
const QString kProgram = QStringLiteral("T_プログラム設定値");

qint32 baseWhole(const QString& column)
{
    const Value v = GetDt(kBase, column, true);
    return static_cast<qint32>(cellInt(v));
}

qint32 storedSeries()
{
    // Kept in 32 bits: a series beyond the 16-bit range is put back as it was.
    return static_cast<qint32>(cellInt(GetDt(kProgram, QStringLiteral("乱数系列"), true)));
}

bool logHasText(const QString& name)
{
    const QFileInfo fi(QDir(LogFolder()).filePath(name));
    return fi.exists() && fi.size() > 0;
}

// A retry notice: frmMsgWait outside best-shift mode.
void retryNotice(const QString& text, const QString& row, bool best)
{
    const int wait = GetActionInterval(row);
    if (!best) ShowMsgWait(text, wait);
}

// How good a complete roster of a pass is: no shortfall first, then fewer
// broken rules, then the smaller day-count deviation.
struct PassRank {
    int shortfall = 0;      // person-days below the requirement
    int broken = 0;         // findings of the rule scans
    double deviation = 0;   // sum of the members' day-count deviations
    bool operator<(const PassRank& o) const
    {
        if ((shortfall == 0) != (o.shortfall == 0)) return shortfall == 0;
        if (broken != o.broken) return broken < o.broken;
        if (deviation != o.deviation) return deviation < o.deviation;
        return shortfall < o.shortfall;
    }
};

int reportLines(const QString& text)
{
    int n = 0;
    for (const QString& line : text.split(QStringLiteral("\r\n")))
        if (!line.trimmed().isEmpty()) ++n;
    return n;
}

PassRank rankOfRoster()
{
    const RosterModel& md = gModel;
    PassRank r;
    for (int d = 1; d <= md.Day_Cnt; ++d)
        for (int k = 1; k <= md.Type_Cnt; ++k) {
            const int missing = md.Require_Table.get(k, d, 0) - CountShiftOnDay(ShiftNoAt(k), d);
            if (missing > 0) r.shortfall += missing;
        }
    int to = -1, from = -1;
    r.broken += reportLines(RuleViolationScan(to, from));
    r.broken += reportLines(HissuPatternScan(true));
    std::vector<WorkRunEntry> runs;
    r.broken += ConsecutiveWorkScan(runs, true);
    for (int d = 1; d <= md.Day_Cnt; ++d) {
        if (メンバー組合せ判定(0, d) != 0) ++r.broken;
        QString detail;
        if (必須メンバー判定(d, detail) == 0) ++r.broken;
    }
    for (int m = 1; m <= md.Mem_Rows; ++m) r.deviation += std::fabs(static_cast<double>(WorkDayDeviation(m)));
    return r;
}

// The best complete roster of the run's passes, kept outside best-shift
// mode for a run that ends while retrying.
struct BestPass {
    bool kept = false;
    int pass = 0;
    PassRank rank;
    Roster roster;
};
BestPass gBestPass;
// What the result message says about a roster put back at the end.
QString gRestoredNote;

void keepIfBest()
{
    if (!gRun.StaffSecured) return;
    const PassRank rank = rankOfRoster();
    if (gBestPass.kept && !(rank < gBestPass.rank)) return;
    gBestPass.kept = true;
    gBestPass.pass = gRun.BestTryNo;
    gBestPass.rank = rank;
    gBestPass.roster = CurrentRoster();
}

// The kept roster back in memory and on the sheet.
void restoreBestPass()
{
    Publish(gBestPass.roster);
    WriteTimeTableCells();
    gRun.StaffSecured = true;
    gRun.CreateResult = 1;
    gRestoredNote = QStringLiteral("作成が途中で終了したため、") + QString::number(gBestPass.pass) +
                    QStringLiteral("回目の試行で完成したシフト表（これまでで最良のもの）を復元しました。\r\n");
    if (gBestPass.rank.shortfall > 0 || gBestPass.rank.broken > 0 || gBestPass.rank.deviation > 0)
        gRestoredNote += QStringLiteral("（確保不足 ") + QString::number(gBestPass.rank.shortfall) +
                         QStringLiteral("人日、違反 ") + QString::number(gBestPass.rank.broken) +
                         QStringLiteral("件、勤務日数のずれ ") + QString::number(gBestPass.rank.deviation) +
                         QStringLiteral("日）\r\n");
    gRestoredNote += QStringLiteral("\r\n");
}

}  // namespace

QString ReadLogText(const QString& fileName)
{
    QFile f(QDir(LogFolder()).filePath(fileName));
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromLocal8Bit(f.readAll());
}

bool BestShiftModeOn() { return gSettings.ベストシフト != 0 && optimiser().bestShiftStoreBuilt(); }

// --- the request

void cmd勤務表作成_Click()
{
    gApp.ProcStatus = QStringLiteral("Go");
    qint32 remembered = gRun.乱数系列;
    bool haveSeries = false;
    try {
        runHost().setCaptionTimer(true);
        SetMainBusy(true);
        // The process priority is left alone: lowering it could not be undone.
        UnloadWorkForms();
        remembered = storedSeries();
        haveSeries = true;
        {
            xl::Worksheet& sheet = RosterSheet();
            sheet.workbook().activate(sheet);
        }
        mainWindow().SetMenuEnabled(QStringLiteral("mnu設定条件値ログ表示"), false);
        cmd開始_Click();
        runHost().bringRosterToFront();
        runHost().setMainWindowOrder(false);
    } catch (const RosError& e) {
        MsgBox(e.text(), btn::OkOnly, TiTle());
    } catch (const std::exception& e) {
        MsgBox(QStringLiteral("0 ") + QString::fromLocal8Bit(e.what()), btn::OkOnly, TiTle());
    }
    // Closing steps, on every exit.
    try {
        if (haveSeries) {
            gRun.乱数系列 = remembered;
            PutDt(kProgram, QStringLiteral("乱数系列"), Value(remembered));
        }
    } catch (const RosError& e) {
        MsgBox(e.text(), btn::OkOnly, TiTle());
    }
    gCreation.running = false;
    try {
        processingPanel().unload();
        optimisePanel().unload();
        DspSplashMsg(QString());
        SetMainBusy(false);
        gFlags.StopFlag = false;
        runHost().setCaptionTimer(false);
        runHost().activateMain();
        Cal(true, true, true);
        SheetProtect(&RosterSheet(), true);
        runHost().setMainWindowOrder(mainWindow().IsMenuChecked(QStringLiteral("mnuBackGround")));
    } catch (const RosError& e) {
        MsgBox(e.text(), btn::OkOnly, TiTle());
    } catch (const std::exception& e) {
        MsgBox(QStringLiteral("0 ") + QString::fromLocal8Bit(e.what()), btn::OkOnly, TiTle());
    }
    gApp.ProcStatus.clear();
}

void cmd停止_MouseUp()
{
    if (MsgBox(QStringLiteral("中止しますか？"), btn::YesNo | btn::DefaultButton2, QStringLiteral("中止")) != answer::Yes)
        return;
    gFlags.StopFlag = true;
    DoEvents();
    mainWindow().SetMenuEnabled(QStringLiteral("cmd停止"), false);
}

QString BestShiftCaption(int count, int ok, int ng, float limitMinutes, qint64 elapsedMs, qint32 series)
{
    QString c = QStringLiteral("★ ベストシフト ") + QString::number(count + 1) + QStringLiteral("th");
    if (ok > 0) c += QStringLiteral(" ok=") + QString::number(ok);
    if (ng > 0) c += QStringLiteral(" ?=") + QString::number(ng);
    const double elapsed = static_cast<double>(elapsedMs) / 1000.0;
    const double left = std::floor((static_cast<double>(limitMinutes) * 60.0 - elapsed) / 60.0);
    c += QStringLiteral(" 残") + QString::number(static_cast<qint64>(left));
    if (series < 0) c += QStringLiteral(" r=") + QString::number(series);
    return c;
}

void Timer_Caption_Timer()
{
    if (gSettings.ベストシフト != 1) return;
    const OptimiserHooks& o = optimiser();
    runHost().setMainCaption(BestShiftCaption(o.BestShiftCount(), o.BestShiftOkCount(), o.BestShiftNgCount(),
                                              gSettings.作成時間上限, clock().msecs() - gCreation.StartTick,
                                              gRun.乱数系列));
}

// --- the loop

void cmd開始_Click()
{
    RosterModel& md = gModel;
    SheetProtect(&RosterSheet(), false);
    TimeStamp(QStringLiteral("シフト表作成 Start"), true);
    gFlags.StopFlag = false;
    gCreation.told.clear();
    gCreation.running = true;
    DspSplashMsg(QStringLiteral("シフト作成開始！"));
    mainWindow().SetMenuEnabled(QStringLiteral("mnu実行結果ログ表示"), false);
    mainWindow().SetMenuEnabled(QStringLiteral("mnu実行結果注意ログ表示"), false);
    gApp.ShiftUnsaved = false;
    gCreation.StartTick = clock().msecs();
    bool repeat = true;
    gCreation.ScriptDebugStop = true;
    gRun.BestTryNo = 0;
    gRun.RetryNo = 0;
    RegisterWorkFormUnloader("frm処理中", [] { processingPanel().unload(); });
    RegisterWorkFormUnloader("frm最適化", [] { optimisePanel().unload(); });
    if (gSettings.ベストシフト != 0 && !optimiser().bestShiftStoreBuilt())
        NotBuiltOncePerRun(QStringLiteral("ベストシフト"));
    if (BestShiftModeOn()) {
        optimiser().ベストシフト初期化();
        runHost().setMainCaption(QStringLiteral("★ ベストシフト 作成中 ★"));
    }

    bool skipFinal = false;
    gBestPass = BestPass{};
    gRestoredNote.clear();
    bool passDone = false;  // the last pass reached its end or its retry
    for (;;) {
        passDone = false;
        const bool best = BestShiftModeOn();
        DspSplash2(QStringLiteral("準備中・・・・・"));
        作業配列初期化();
        ReadPrimeData();
        XlApplication().run(gPaths.ExcelName + QStringLiteral("!MyMainから起動.基本情報設定"));
        過去結果読込(false);
        DspSplash2(QString());

        LogResult(QString(), true);
        LogExl(QString(), true);
        LogWarning(0, QString(), true);
        TimeStamp(QString(), true);
        LogOut(QStringLiteral("シフト表作成開始"), true);

        gRun.CreateResult = -1;
        ++gRun.BestTryNo;
        if (best)
            DspSplashMsg(QStringLiteral("ベストシフト トライ ") + QString::number(gRun.BestTryNo) + QStringLiteral("回目"), 0, 0,
                         2000);

        bool newPass = false;  // a retry notice ends the pass early
        const bool attempted = CreateShiftOnce();
        if (!attempted) {
            if (!best) {
                repeat = false;
                gFlags.StopFlag = true;
            }
        } else {
            if (gFlags.StopFlag) break;
            集計配列再定義();
            過去結果読込(true);
            {
                int from = 1, to = md.Day_Cnt;
                ReadTimeTable(from, to);
            }
            if (baseWhole(QStringLiteral("個人条件_フレックス要員_優先")) == 0) フレックス要員調整(true);
            if (gFlags.StopFlag) break;

            QString text;
            float dev = WorkDayDeviationReport(text);
            if (dev != 0) {
                SaveShiftArrays();
                const int cycles = baseWhole(QStringLiteral("日数調整試行回数"));
                for (int i = 1; i <= cycles; ++i) {
                    bool flag = false;
                    CalDoEvents(flag);
                    if (i >= 2) {
                        RestoreShiftArrays();
                        RunRandomSwapPass(md.Day_Cnt, md.StartIdx);
                    }
                    勤務日数平準化(false);
                    RunAdjustWorkDays();
                    text.clear();
                    if (WorkDayDeviationReport(text) == 0) break;
                    flag = false;
                    CalDoEvents(flag);
                    if (gFlags.StopFlag) break;
                }
            }
            text.clear();
            dev = WorkDayDeviationReport(text);
            if (gFlags.StopFlag) {
                // A stop during the repair: the pass ends here.
                skipFinal = dev != 0;
                break;
            }
            if (dev == 0) {
                AdjConsecutiveDaysOff();
                std::vector<OffRunEntry> runs;
                const int over = ConsecutiveOffScan(runs);
                if (gSettings.ベストシフト == 1 || over == 0) {
                    gRun.CreateResult = 1;
                } else if (gSettings.Sw_自動再挑戦) {
                    retryNotice(QStringLiteral("連続休み日数超過が発生しました。再挑戦！！"),
                                QStringLiteral("連続休み数超過！再挑戦！"), best);
                    if (gFlags.StopFlag) break;
                    gRun.CreateResult = 0;
                    newPass = true;
                } else {
                    MsgBox(QStringLiteral("連続休み日数超過が発生しました。"), btn::OkOnly | btn::SystemModal,
                           QStringLiteral("作成失敗"));
                    gRun.CreateResult = 1;
                }
            } else if (!gSettings.Sw_勤務日数調整) {
                if (dev < 0) RunOptimizationOnce();
                gRun.CreateResult = 1;
            } else if (gSettings.Sw_自動再挑戦) {
                if (dev > 0)
                    retryNotice(QStringLiteral("休みが多過ぎる人が出ました。再挑戦！！"), QStringLiteral("休みが多過ぎる"), best);
                else
                    retryNotice(QStringLiteral("休みが少な過ぎる人が出ました。再挑戦！！"), QStringLiteral("休みが少な過ぎる"),
                                best);
                if (gFlags.StopFlag) break;
                newPass = true;
            } else if (dev > 0) {
                gRun.CreateResult = gDialog.DialogValue.toText() == QStringLiteral("1") ? 0 : 1;
            } else {
                MsgBox(QStringLiteral("休みが少な過ぎる人が出ました。"), btn::OkOnly | btn::SystemModal, QStringLiteral("作成失敗"));
                gRun.CreateResult = 1;
            }

            if (!newPass) {
                for (int cycle = 1; cycle <= 2; ++cycle) {
                    Cal(false, false, false);
                    勤務回数下限調整(false, false);
                    Cal(true, true, true);
                    Cal(false, false, false);
                    const QString left = 勤務回数下限Grp調整(false, false);
                    Cal(true, true, true);
                    Cal(false, false, false);
                    優先割当調整();
                    Cal(true, true, true);
                    if (left.isEmpty() || gFlags.StopFlag || cycle == 2) break;
                    RunRandomSwapPass(md.Day_Cnt, md.StartIdx);
                    勤務日数平準化(false);
                    Cal(true, true, true);
                }
                optimiser().OptimizeDayOffSwap(baseWhole(QStringLiteral("最適化休み回数")), true, false);
                if (gFlags.StopFlag) break;
                optimiser().RunOptimization(false, baseWhole(QStringLiteral("最適化回数")), true);
                repeat = false;
                passDone = true;
            }
        }

        // The candidate of a best-shift pass; a failed attempt leaves none
        // (its roster is blank or half filled).
        if (best && attempted) {
            optimiser().ベストシフト追加();
            gRun.RetryNo = 0;
            DspSplashMsg(QStringLiteral("ベストシフト作成継続・・・") + QString::number(optimiser().BestShiftCount()));
            Wait(2000);
            DspSplashMsg(QString());
            if (mainWindow().IsMenuChecked(QStringLiteral("mnuDebugRndChange"))) {
                const qint32 s = gRun.乱数系列;
                gRun.乱数系列 = s == 0 ? 0 : (std::abs(s) + 1) * (s < 0 ? -1 : 1);
                PutDt(kProgram, QStringLiteral("乱数系列"), Value(gRun.乱数系列));
            }
        }
        // A complete pass that a retry follows may be the best roster the
        // run makes.
        if (newPass) passDone = true;
        if (!best && newPass && !gFlags.StopFlag) keepIfBest();
        if (gFlags.StopFlag) break;
        if (!(repeat || best)) break;
    }
    gCreation.running = false;
    // A run that ends while retrying shows the best complete roster of its
    // passes rather than what its last, unfinished pass left: a roster the
    // attempt did not complete, or a complete one that ranks lower.
    if (!BestShiftModeOn() && !passDone && gBestPass.kept &&
        (!gRun.StaffSecured || gBestPass.rank < rankOfRoster())) {
        restoreBestPass();
        skipFinal = false;
    }
    gBestPass = BestPass{};
    EndOfCreationRun(skipFinal);
}

// --- end of the run

int AskWithRosterDrawn(const QString& prompt, int buttons, const QString& title)
{
    // The run's speed mode stops the roster window's drawing; the planner
    // decides with the roster in view, so it is drawn for the question.
    xl::Application* app = xlApp;
    const bool updating = app && app->screenUpdating();
    if (app && !updating) app->setScreenUpdating(true);
    const int a = MsgBox(prompt, buttons, title);
    if (app && !updating) app->setScreenUpdating(false);
    return a;
}

void EndOfCreationRun(bool skipFinal)
{
    qint32 result = gRun.CreateResult;
    if (skipFinal) {
        UnloadWorkForms();
        result = 0;
    } else {
        UnloadWorkForms();
        DspSplashMsg(QStringLiteral("最終処理中"));
        RefreshTimeTableCell();
        if (警告一覧作成(false) > 0 && !gFlags.StopFlag) 警告一覧作成(true);
        if (BestShiftModeOn() && optimiser().BestShiftCount() > 0) {
            gRun.CreateResult = 1;
            if (AskWithRosterDrawn(QStringLiteral("試行内で作成されたベストシフト表を復元しますか？"), btn::YesNo,
                                   QStringLiteral("最優秀シフト表")) == answer::Yes)
                Sub_mnuRestoreBestTimeTable();
        } else if (result == 1) {
            if (!mainWindow().IsMenuChecked(QStringLiteral("mnuSkipEnding"))) {
                作成後処理(QStringLiteral("成功"));
                DspSplashMsg(QStringLiteral("★★ 全て終了しました ★★"), 0xFF0000, 0xFFFFC0);
                DspSplashMsg(QString());
            }
            LogWrite(QStringLiteral("log_result.txt"), QString(), true, true);
            const QString where = QStringLiteral("ログファイルを表示しますか？\r\n< メニューの[ファイル]からも表示できます >\r\n\r\n"
                                                 "設定条件値概要も[ファイル]から表示できます。");
            if (logHasText(QStringLiteral("log_warning.txt")) &&
                MsgBox(QStringLiteral("確保不足\r\n\r\n") + where, btn::YesNo | btn::SystemModal, QStringLiteral("確保不足")) ==
                    answer::Yes)
                DspLog(QStringLiteral("log_warning.txt"));
            QString notes;
            std::vector<WorkRunEntry> work;
            std::vector<OffRunEntry> runs;
            if (ConsecutiveWorkScan(work, true) > 0)
                notes += QStringLiteral("「連続勤務日数超過」が発生しています。\r\n詳細は[オプション]→[シフト解析]→[連続勤務日数超過]から確認可\r\n\r\n");
            if (ConsecutiveOffScan(runs) > 0)
                notes += QStringLiteral("「連続休み日数超過」が発生しています。\r\n詳細は[オプション]→[シフト解析]→[連続休み日数超過]から確認可\r\n\r\n");
            if (!notes.isEmpty()) MsgBox(notes, btn::OkOnly, QStringLiteral("注意事項発生"));
        } else if (gRun.StaffSecured) {
            作成後処理(QStringLiteral("失敗"));
        } else {
            作成後処理(QStringLiteral("失敗"));
            if (logHasText(QStringLiteral("log_result.txt")) &&
                MsgBox(QStringLiteral("確保失敗\r\n\r\nログファイルを表示しますか？\r\n< メニューの[ファイル]からも表示できます >\r\n\r\n"
                                      "設定条件値概要も[ファイル]から表示できます。"),
                       btn::YesNo | btn::SystemModal, QStringLiteral("確保エラー")) == answer::Yes)
                DspLog(QStringLiteral("log_result.txt"));
        }
    }

    // Closing steps.
    mainWindow().SetMenuEnabled(QStringLiteral("mnu設定条件値ログ表示"), logHasText(QStringLiteral("log_analyze.txt")));
    mainWindow().SetMenuEnabled(QStringLiteral("mnu実行結果注意ログ表示"), logHasText(QStringLiteral("log_warning.txt")));
    mainWindow().SetMenuEnabled(QStringLiteral("mnu実行結果ログ表示"), logHasText(QStringLiteral("log_result.txt")));
    gRun.乱数系列 = storedSeries();
    Cal(true, true, true);
    PokeTimeTableCell();
    SetStatusBar(QString());
    gRun.CreateResult = result;
    if (result == 1) {
        const QString hint = QStringLiteral("さらに最適(均等)化を行うには、下記から行って下さい。\r\n"
                                            "・オプション＞作成後の個別調整＞最適化(勤務/休み 交換)\r\n\r\n");
        const QString text = gRestoredNote + optimiser().分散値レポート(gCreation.StartTick, hint) +
                             QStringLiteral("\r\n") + optimiser().荷重パラメータ表示();
        MyMsgBox(text, 0, QStringLiteral("作成完了"), 500, 450, 0, QString(), -1, QString(), -1, QString(), -1, -1);
        SetStatusBar(text);
        gApp.ShiftUnsaved = true;
    }
    gRestoredNote.clear();
    TimeStamp(QStringLiteral("シフト表作成 End"), false);
    runHost().setMainCaption(runHost().initialCaption());
    SheetUnprotect();
}

void 作成後処理(const QString&)
{
    Cal(false, false, false);
    勤務略称設定();
    勤務色設定();
    Cal(true, true, true);
    予約勤務強調表示();
    DspSplashMsg(QString());
}

QString 単勤単休総数情報()
{
    RosterModel& md = gModel;
    int from = 1, to = md.Day_Cnt;
    ReadTimeTable(from, to, true);
    bool any = false;
    for (int m = 1; m <= md.Mem_Rows && !any; ++m)
        for (int d = 1; d <= md.Day_Cnt && !any; ++d) any = md.Time_Table.get(m, d, 0) > 0;
    if (!any) return QString();
    static const char* const captions[] = {"単勤・単休 最少化（高）", "単勤・単休 最少化（低）", "確保優先"};
    const int i = gSettings.確保優先;
    const QString caption = i >= 0 && i <= 2 ? QString::fromUtf8(captions[i]) : QString();
    int end = md.Day_Cnt;
    const qint32 work = RunCountAll(QStringLiteral("勤務"), 1, 1, end);
    end = md.Day_Cnt;
    const qint32 rest = RunCountAll(QStringLiteral("休み"), 1, 1, end);
    return caption + QStringLiteral("\r\n\r\n　単勤総数：") + QString::number(work) + QStringLiteral("\r\n　単休総数：") +
           QString::number(rest) + QStringLiteral("\r\n");
}

void RefreshTimeTableCell()
{
    try {
        const xl::Range c = NamedRange(QStringLiteral("Time_table")).cell(1, 1);
        c.setValue(c.value());
    } catch (...) {
    }
}

void PokeTimeTableCell()
{
    QString text;
    xl::Range c;
    try {
        c = NamedRange(QStringLiteral("Time_Table")).cell(1, 1);
        text = c.text();
    } catch (...) {
    }
    try {
        if (c.isValid()) c.setValue(Value(QStringLiteral(".")));
    } catch (...) {
    }
    try {
        if (c.isValid()) c.setValue(text.isEmpty() ? Value() : Value(text));
    } catch (...) {
    }
}

// --- reload sequences and adjustments

int AdjConsecutiveDaysOff()
{
    std::vector<OffRunEntry> runs;
    if (ConsecutiveOffScan(runs) == 0) return 0;
    DspSplashMsg(QStringLiteral("連続休み日数調整中・・"));
    for (int pass = 0; pass < 3; ++pass) {
        for (const OffRunEntry& r : runs) optimiser().最適化ループ(1, r.m, r.first, 0, 0);
        if (ConsecutiveOffScan(runs) == 0) break;
    }
    DspSplashMsg(QString());
    optimiser().OptimizeLoop(1, 1, gModel.Day_Cnt, 1, true, 0);
    optimiser().OptimizeLoop(1, 1, gModel.Day_Cnt, 1, true, 0);
    return 0;
}

void RunOptimizationOnce() { optimiser().RunOptimization(false, 1, false); }

int BestShiftChoice(const std::vector<std::pair<QString, QString>>& c)
{
    const auto value = [](const QString& t) {
        bool ok = false;
        const double v = t.trimmed().toDouble(&ok);
        return ok ? v : 0.0;
    };
    int choice = 0;
    double best = 999999;
    for (size_t i = 0; i < c.size(); ++i) {
        const double v = value(c[i].first);
        if (c[i].second.isEmpty() && v < best) {
            best = v;
            choice = static_cast<int>(i) + 1;
        }
    }
    if (choice == 0) {
        best = 999999;
        for (size_t i = 0; i < c.size(); ++i) {
            const double v = value(c[i].first);
            if (v < best) {
                best = v;
                choice = static_cast<int>(i) + 1;
            }
        }
    }
    return choice == 0 ? 1 : choice;
}

int BestShiftList()
{
    const OptimiserHooks& o = optimiser();
    std::vector<std::pair<QString, QString>> c;
    for (int i = 1; i <= o.BestShiftCount(); ++i) c.emplace_back(o.BestShiftValue(i), o.BestShiftMark(i));
    return BestShiftChoice(c);
}

bool RestoreBestShiftNo(int n)
{
    RosterModel& md = gModel;
    bool failed = true;
    if (optimiser().BestShiftCount() > 0) {
        DspSplashMsg(QStringLiteral("No") + QString::number(n) + QStringLiteral("のシフト表復元中・・・"));
        Cal(false, false, false);
        if (optimiser().LoadBestShift(n)) {
            集計配列初期化();
            Array2<Value> block(md.Mem_Rows, md.Day_Cnt);
            for (int m = 1; m <= md.Mem_Rows; ++m)
                for (int d = 1; d <= md.Day_Cnt; ++d) {
                    const qint32 s = md.Time_Table.get(m, d, 0);
                    メンバー集計設定(m, s, d, 1);
                    block(m, d) = s <= 0 ? Value(QString()) : Value(ShiftAbbr(s));
                }
            NamedRange(QStringLiteral("Time_Table")).resize(md.Mem_Rows, md.Day_Cnt).setValues(block);
            failed = false;
        }
    }
    DspSplashMsg(QString());
    return failed;
}

void Sub_mnuRestoreBestTimeTable()
{
    if (optimiser().BestShiftCount() <= 0) {
        MsgBox(QStringLiteral("データがありません！"), btn::OkOnly, TiTle());
        return;
    }
    DspSplashMsg(QStringLiteral("ベストシフト 復元処理中・・・"));
    RunMacroRetry(&XlApplication(), gPaths.ExcelName + QStringLiteral("!MyMainから起動.勤務Clear"));
    ClearCounterArrays();
    const int n = BestShiftList();
    if (RestoreBestShiftNo(n)) {
        作成後処理(QStringLiteral("失敗"));
    } else {
        作成後処理(QStringLiteral("成功"));
        optimiser().ShowBestShiftList();
    }
    runHost().setMainWindowOrder(mainWindow().IsMenuChecked(QStringLiteral("mnuBackGround")));
    DspSplashMsg(QString());
}

}  // namespace ros
