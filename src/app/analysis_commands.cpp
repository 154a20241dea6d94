#include "app/analysis_commands.h"

#include "common/text_utils.h"
#include "app/app_window.h"
#include "app/commands.h"
#include "app/menu_state.h"
#include "sheet_runs/host.h"
#include "sheet_runs/own_state_run.h"
#include "common/main_busy.h"
#include "common/main_window_services.h"
#include "common/msgbox.h"
#include "common/notices.h"
#include "common/state.h"
#include "engine/count_minimum.h"
#include "engine/flex_staff.h"
#include "engine/priority_assign.h"
#include "engine/run_entries.h"
#include "engine/run_host.h"
#include "engine/shift_reports.h"
#include "engine/warnings.h"
#include "engine/work_day_adjust.h"
#include "engine/work_hours.h"
#include "model/count_rules.h"
#include "model/creation_conditions.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/prime_loader.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "model/workbook/model_load.h"
#include "model/workbook/prev_period.h"
#include "model/workbook/roster_colouring.h"
#include "model/workbook/roster_transfer.h"
#include "model/workbook/speed_mode.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_display.h"
#include "model/workbook/workbook_handles.h"
#include "optimise/reports.h"
#include "sheet_runs/loaded_optimiser.h"
#include "optimise/single_day.h"
#include "platform/os/jdate.h"
#include "platform/os/value_utils.h"
#include "platform/ui/ui.h"
#include "sheet_runs/loaded_creation.h"
#include "sheet_runs/repairs.h"
#include "sheet_runs/loaded_reports.h"
#include "store/settings.h"

#include <functional>
#include <utility>

namespace ros {

namespace {

// Runs the function on every way out of the scope.
template <class F>
class OnExit {
public:
    explicit OnExit(F f) : f_(std::move(f)) {}
    ~OnExit() { f_(); }
    OnExit(const OnExit&) = delete;
    OnExit& operator=(const OnExit&) = delete;

private:
    F f_;
};

// The report box: one OK button, no countdown, no highlights.
void report(const QString& text, const QString& title, int width, int height, int mode = -1)
{
    MyMsgBox(text, btn::OkOnly, title, width, height, 0, QString(), -1, QString(), -1, QString(), -1, mode);
}

QString ddaaa(int day) { return jdate::format(DateOfDay(day), QStringLiteral("dd(aaa)")); }

// Days 1..Day_Cnt of the sheet into the roster, tallies added.
void readWholeRoster()
{
    int from = 1;
    int to = gModel.Day_Cnt;
    ReadTimeTable(from, to);
}

// The reload of the minimum-count and priority repairs.
void reloadForRepair() { LoadModel(LoadWhat::Repair); }

// The rest symbol taken out of the roster block and the colours put back
// by the workbook's macros.
void clearRestSymbolsAndRecolour()
{
    if (!xlBook) return;
    const qint64 rows = NamedRange(QStringLiteral("Member_Cnt")).value().toInt64();
    const qint64 cols = NamedRange(QStringLiteral("Day_Cnt")).value().toInt64();
    if (rows > 0 && cols > 0) {
        const xl::Range block = NamedRange(QStringLiteral("Time_Table")).resize(int(rows), int(cols));
        RangeReplace(block, QString(), gSettings.休み記号);
    }
    RunMacroRetry(&XlApplication(), gPaths.ExcelName + QStringLiteral("!MyMainから起動.勤務色置換"));
    RunMacroRetry(&XlApplication(), gPaths.ExcelName + QStringLiteral("!MyMainから起動.休み色置換"));
}

QString (*gMemoryDump)() = nullptr;
void (*gShiftSwap)() = nullptr;

struct WindowEntries {
    std::function<void()> weights, functionTester, feasibilityTester, publishing, import;
};
WindowEntries& windows()
{
    static WindowEntries w;
    return w;
}

void registerWindowEntries()
{
    const WindowEntries& w = windows();
    if (w.weights)
        RegisterCommand(QStringLiteral("mnuOptimize"), [](int i) {
            gDialog.DialogParam = QString::number(i);
            windows().weights();
        });
    if (w.functionTester) {
        const CommandFn f = [](int) {
            CollectCurrentStatus(false);
            windows().functionTester();
        };
        RegisterCommand(QStringLiteral("mnuDebug_ScriptFunction1"), f);
        RegisterCommand(QStringLiteral("mnuDebug_ScriptFunction2"), f);
    }
    if (w.feasibilityTester)
        RegisterCommand(QStringLiteral("mnu勤務可能判定"), [](int) {
            CollectCurrentStatus(false);
            windows().feasibilityTester();
        });
    if (w.publishing)
        RegisterCommand(QStringLiteral("mnuCreateHtml"), [](int) {
            windows().publishing();
            appWindow().setWindowOrder(false);
        });
    if (w.import) RegisterCommand(QStringLiteral("mnuImportData"), [](int) { windows().import(); });
}

}  // namespace

void RestoreWindowOrder() { appWindow().setWindowOrder(mainWindow().IsMenuChecked(QStringLiteral("mnuBackGround"))); }

// --- the reports

QString WorkRunReportText(const std::vector<WorkRunEntry>& list, int n)
{
    if (n <= 0) return QString();
    QString t = QStringLiteral("連続勤務日数上限超過（予約以外）：") + QString::number(gSettings.連続勤務日数上限) +
                QStringLiteral("日") + kCrLf;
    t += QStringLiteral("　一日超過許可：") +
         (gSettings.Fazy_連続勤務日数 != 0 ? QStringLiteral("True") : QStringLiteral("False")) + kCrLf;
    t += QStringLiteral("　適用リトライ回数：") + QString::number(gSettings.試行回数) + QStringLiteral("回以降") + kCrLf;
    t += kCrLf;
    for (int i = 0; i < n && i < int(list.size()); ++i) {
        const WorkRunEntry& e = list[size_t(i)];
        t += BlanksInFrontB(QString::number(e.length), 2) + QStringLiteral("日: ") + ddaaa(e.first) +
             QStringLiteral("～") + ddaaa(e.first + e.length - 1) + QStringLiteral("　　") +
             BlanksInFrontB(QString::number(e.m), 2) + QStringLiteral(": ") + QString::number(MemberIdOf(e.m)) +
             QStringLiteral("　") + MemberNameOf(e.m) + kCrLf;
    }
    return t;
}

QString OffRunReportText(const std::vector<OffRunEntry>& list, int n)
{
    if (n <= 0) return QString();
    const QString rule(44, QLatin1Char('-'));
    QString t = QStringLiteral("自動割当の休みから始まる超過連続数") + kCrLf + rule + kCrLf;
    t += QStringLiteral("連続休み日数上限： ") + QString::number(gSettings.連続休み日数上限) + QStringLiteral("日") + kCrLf;
    t += kCrLf;
    t += QStringLiteral("日数: 期間              No: ID     氏名") + kCrLf + rule + kCrLf;
    for (int i = 0; i < n && i < int(list.size()); ++i) {
        const OffRunEntry& e = list[size_t(i)];
        const int m = e.label.section(QLatin1Char(':'), 0, 0).toInt();
        t += BlanksInFrontB(QString::number(e.length), 2) + QStringLiteral("日: ") + ddaaa(e.first) +
             QStringLiteral("～") + ddaaa(e.first + e.length - 1) + QStringLiteral("　　") +
             BlanksInFrontB(QString::number(m), 2) + QStringLiteral(": ") +
             BlanksAfterB(QString::number(MemberIdOf(m)), 6) + QLatin1Char(' ') + MemberNameOf(m) + kCrLf;
    }
    return t;
}

void Sub_mnuChkYoin()
{
    CollectCurrentStatus(false);
    QString t = 要員確保状況();
    if (t.isEmpty()) t = QStringLiteral("要員確保不足はありません！");
    report(t, QStringLiteral("要員確保調査 - Ctrl+C でコピー可"), 500, 400);
}

void Sub_mnuChkWorkLowLimit()
{
    CollectCurrentStatus(false);
    QString t = 勤務回数下限不足(BuildProblem(), CurrentRoster());
    if (t.isEmpty()) t = QStringLiteral("勤務回数下限未満はありません！");
    report(t, QStringLiteral("勤務回数下限調査 - Ctrl+C でコピー可"), 500, 400);
}

namespace {
// The rows of 個人条件_勤務回数下限 whose group or count is no number,
// told before a report or repair would stop on them; true when told.
bool toldMinimumCountFaults()
{
    const QString faults = MinimumCountFaults(gSettings.個人条件_勤務回数下限);
    if (faults.isEmpty()) return false;
    MsgBox(QStringLiteral("「勤務回数下限設定」に読めない値があります。\r\n\r\n") + faults +
               QStringLiteral("\r\n要員設定の「個別条件設定」タブで直して下さい（Grp番号は番号か「*」（全員））。"),
           btn::OkOnly | btn::Exclamation, QStringLiteral("勤務回数下限"));
    return true;
}
}  // namespace

void Sub_mnuChkWorkLowLimitGrp()
{
    CollectCurrentStatus(false);
    if (toldMinimumCountFaults()) return;
    QString t = 勤務回数下限Grp不足(BuildProblem(), CurrentRoster());
    if (t.isEmpty()) t = QStringLiteral("勤務回数下限未満はありません！");
    report(t, QStringLiteral("勤務回数下限調査 - Ctrl+C でコピー可"), 500, 400);
}

void Sub_mnuChkDayOnCnt()
{
    CollectCurrentStatus(false);
    std::vector<WorkRunEntry> list;
    const int n = ConsecutiveWorkScan(list, false);
    if (n == 0)
        MsgBox(QStringLiteral("連続勤務日数の超過はありません！"), btn::OkOnly, QStringLiteral("ロスタリオ"));
    else
        report(WorkRunReportText(list, n), QStringLiteral("連続勤務日数超過発生 - Ctrl+C でコピー可"), 500, 400);
    Cal(true, true, true);
}

void Sub_mnuChkDayOffCnt()
{
    CollectCurrentStatus(false);
    std::vector<OffRunEntry> list;
    const int n = ConsecutiveOffScan(list);
    const QString t = n == 0 ? QStringLiteral("連続休み日数の超過はありません！") : OffRunReportText(list, n);
    report(t, QStringLiteral("連続休み日数超過解析 - Ctrl+C でコピー可"), 500, 400);
}

void Sub_mnuChkKinsiPattern()
{
    CollectCurrentStatus(false);
    int to = -1;
    int from = -1;
    const QString t = RuleViolationScan(to, from);
    if (t.isEmpty())
        report(QStringLiteral("違反はありません！"), QStringLiteral("連続勤務禁止パターン解析"), 300, 400);
    else
        report(t, QStringLiteral("連続勤務禁止パターン解析 - Ctrl+C でコピー可"), 700, 400, 1);
}

void Sub_mnuChkHissuPattern()
{
    CollectCurrentStatus(false);
    const QString t = HissuPatternScan(false);
    Cal(true, true, true);
    if (t.isEmpty())
        report(QStringLiteral("違反はありません！"), QStringLiteral("連続勤務必須パターン解析"), 300, 400);
    else
        report(t, QStringLiteral("連続勤務必須パターン解析 - Ctrl+C でコピー可"), 750, 400);
}

void Sub_mnuHissuMember()
{
    CollectCurrentStatus(false);
    const QString t = DayStaffingReport(0);
    if (t.isEmpty())
        report(QStringLiteral("必須メンバー不足は生じていません。"), QStringLiteral("正常結果"), 300, 400);
    else
        report(QStringLiteral("メンバー必須条件検査結果") + kCrLf + kCrLf + t, QStringLiteral("不足発生 - Ctrl+C でコピー可"),
               300, 400, 1);
}

void Sub_mnuChkFlexYoin()
{
    CollectCurrentStatus(false);
    const QString t = フレックス割当チェック(BuildProblem(), CurrentRoster());
    QString text;
    if (t.isEmpty())
        text = QStringLiteral("不足無し");
    else
        text = QStringLiteral("       要求 不足     Grp  勤務番号") + kCrLf + QString(34, QLatin1Char('-')) + kCrLf + t;
    report(text, QStringLiteral("フレックス要員割当解析"), 300, 400);
}

// --- adjustments and modes
//
// The adjustments after creation are runs that poll the stop request
// (RunHold) from their first load to their last box, as the creation run
// is: the main window and the sheet are busy, nothing starts inside them
// and no edit of the sheet is taken that their roster would put aside.

namespace {

// The work-day and work-hour adjustments from the menu: the roster read back
// from the sheet, the adjustment run with its own setting switched on (the
// command is the request, whatever the setting says), the rest symbols and
// colours put back, and "自動調整完了" unless a stop was asked. The setting,
// and the background switch when the run is kept in the foreground, are
// given back however it ends. True when it ran to the end without a stop.
bool runAdjustment(bool RosterSettings::*adjustSwitch, const OwnStateRun& adjust, bool inForeground)
{
    const RunHold run(QString(), RunStop::StopRequest);
    const bool background = gFlags.Sw_バックグラウンド;
    OnExit restore([&] {
        if (inForeground) gFlags.Sw_バックグラウンド = background;
        Cal(true, true, true);
    });
    if (inForeground) gFlags.Sw_バックグラウンド = false;
    Cal(true, false, false);
    ScopedNotice notice(QStringLiteral("自動調整準備中"));
    LoadModel(LoadWhat::Adjustment);
    {
        Problem p = BuildProblem();
        p.settings.*adjustSwitch = true;
        RunOnOwnState(p, adjust);
    }
    notice.close();
    clearRestSymbolsAndRecolour();
    Cal(true, true, true);
    const bool completed = !gFlags.StopFlag;
    if (completed)
        MsgBox(QStringLiteral("自動調整完了"), btn::OkOnly | btn::SystemModal, QStringLiteral("ロスタリオ"));
    else
        gFlags.StopFlag = false;
    Cal(true, true, true);
    appWindow().showMain();
    return completed;
}

}  // namespace

void Sub_mnuDayAdj()
{
    gFlags.StopFlag = false;
    gRun.StaffSecured = true;
    const auto adjust = [](const Problem& p, Roster& r, RunContext& c, RunHost&) {
        AdjustWorkDays(p, r, c, false, p.assignableKinds);
    };
    if (runAdjustment(&RosterSettings::Sw_勤務日数調整, adjust, true)) gRun.CreateResult = 1;
}

void Sub_mnuTimeAdj()
{
    const auto adjust = [](const Problem& p, Roster& r, RunContext& c, RunHost&) {
        AdjustWorkHours(p, r, c, false, p.assignableKinds);
    };
    runAdjustment(&RosterSettings::Sw_勤務時間調整, adjust, false);
}

void Sub_mnuAdjDayOffCnt()
{
    const RunHold run(QString(), RunStop::StopRequest);
    gFlags.StopFlag = false;
    {
        MonthLoad load;
        作成条件読込(true);
        readWholeRoster();
        load.done();
    }
    AdjConsecutiveDaysOff();
}

void Sub_mnuErase1dayWork()
{
    LoadModel(LoadWhat::SingleDay);
    単日勤務入替();
}

void Sub_mnuErase1dayOff()
{
    LoadModel(LoadWhat::SingleDay);
    単日休み入替();
}

void Sub_mnuBestShift()
{
    const QString item = QStringLiteral("mnuBestShift");
    const bool on = !mainWindow().IsMenuChecked(item);
    mainWindow().SetMenuChecked(item, on);
    gSettings.ベストシフト = on ? 1 : 0;
    if (on)
        MyMsgBox(QStringLiteral("制限時間を全て使ってシフト表を作成します。\r\n\r\n"
                                "制限時間後に作成された中でベストのシフト表を表示します。\r\n\r\n"
                                "最適化の詳細は「サブメニュー」から指定\r\n\r\n"
                                "制限時間内でも「中止」可能"),
                 btn::OkOnly, QStringLiteral("ベストシフト作成"), 450, 220);
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("ベストシフト"), Value(qint64(gSettings.ベストシフト)));
}

void Sub_mnuPri(int index)
{
    gSettings.優先項目 = index;
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("優先項目"), Value(qint64(index)));
    for (int i = 0; i <= 5; ++i) mainWindow().SetMenuChecked(QStringLiteral("mnuPri(%1)").arg(i), i == index);
    KakuhoCaption(index);
}

void Sub_mnu単勤単休総数()
{
    MsgBox(単勤単休総数情報(), btn::OkOnly, QStringLiteral("単勤単休総数"));
}

// --- the repair menus

void mnuChkAllAlert_Click()
{
    ScopedNotice notice(QStringLiteral("解析中・・・・"));
    CollectCurrentStatus(false);
    警告一覧作成(true);
    notice.close();
    Cal(true, true, true);
    RestoreWindowOrder();
}

void mnuAdjOveroff_Click()
{
    const RunHold run(QString(), RunStop::StopRequest);
    gFlags.StopFlag = false;
    ReloadConditions();
    Cal(false, false, false);
    RunOnOwnState([](const Problem& p, Roster& r, RunContext& c, RunHost&) { 勤務日数平準化(p, r, c); });
    勤務略称設定();
    勤務色設定();
    Cal(true, true, true);
    RestoreWindowOrder();
    MsgBox(QStringLiteral("均等化完了"), btn::OkOnly, QStringLiteral("ロスタリオ"));
}

void mnuDebugMinKinmuModefy_Click()
{
    const RunHold run(QString(), RunStop::StopRequest);
    gFlags.StopFlag = false;
    reloadForRepair();
    QString left;
    Cal(false, false, false);
    RunOnOwnState([&left](const Problem& p, Roster& r, RunContext& c, RunHost& host) {
        left = 勤務回数下限調整(p, r, c, host, false);
    });
    clearRestSymbolsAndRecolour();
    Cal(true, true, true);
    ShowMinimumRepairResult(runHost(), left);
}

void mnuDebugMinKinmuModefyGrp_Click()
{
    const RunHold run(QString(), RunStop::StopRequest);
    const bool background = gFlags.Sw_バックグラウンド;
    OnExit idle([&] { gFlags.Sw_バックグラウンド = background; });
    gFlags.StopFlag = false;
    reloadForRepair();
    if (toldMinimumCountFaults()) return;
    gFlags.Sw_バックグラウンド = false;
    QString left;
    RunOnOwnState([&left](const Problem& p, Roster& r, RunContext& c, RunHost& host) {
        left = 勤務回数下限Grp調整(p, r, c, host, false);
    });
    if (xlBook) {
        勤務略称設定();
        勤務色設定();
    }
    Cal(true, true, true);
    gFlags.Sw_バックグラウンド = background;
    MsgBox(left.isEmpty() ? QStringLiteral("処理完了") : QStringLiteral("処理完了 - 不成功"), btn::OkOnly,
           QStringLiteral("ロスタリオ"));
}

void mnu優先割当_Click()
{
    const RunHold run(QString(), RunStop::StopRequest);
    ScopedNotice notice(QStringLiteral("優先割当準備中・・・"));
    gFlags.StopFlag = false;
    gRun.StaffSecured = true;
    gRun.CreateResult = 1;
    reloadForRepair();
    RunOnOwnState([](const Problem& p, Roster& r, RunContext& c, RunHost& host) { 優先割当調整(p, r, c, host); });
    勤務略称設定();
    勤務色設定();
    予約勤務強調表示();
    ExcelSpeedOn();
    ExcelSpeedOff();
    notice.close();
    MsgBox(QStringLiteral("優先割当完了"), btn::OkOnly, QStringLiteral("ロスタリオ"));
}

void mnuFlexYoin_Click()
{
    const RunHold run(QString(), RunStop::StopRequest);
    ReloadConditions();
    const Problem problem = BuildProblem();
    QString text = フレックス割当チェック(problem, CurrentRoster());
    if (!text.isEmpty()) {
        const bool background = gFlags.Sw_バックグラウンド;
        OnExit idle([&] { gFlags.Sw_バックグラウンド = background; });
        gFlags.StopFlag = false;
        gFlags.Sw_バックグラウンド = false;
        ClearTimeTableSheet();
        Cal(false, false, false);
        RunOnOwnState(problem, [&text](const Problem& p, Roster& r, RunContext& c, RunHost& host) {
            text = フレックス要員調整(p, r, c, host);
        });
        勤務色設定();
        if (xlBook) RangeReplace(NamedRange(QStringLiteral("Time_Table")), QString(), gSettings.休み記号);
        Cal(true, true, true);
    }
    RestoreWindowOrder();
    if (text.isEmpty())
        MsgBox(QStringLiteral("不足無し"), btn::OkOnly, QStringLiteral("ロスタリオ"));
    else
        report(text, QString(), 300, 400);
}

void mnuChkConsHolidays_Click()
{
    report(RestReportText(), QStringLiteral("連休個数一覧"), 600, 500);
}

void SetMemoryDumpEntry(QString (*dump)())
{
    gMemoryDump = dump;
    if (dump)
        RegisterCommand(QStringLiteral("mnuDebugMemoryDump"), [](int) {
            report(gMemoryDump(), QString(), 1000, 400);
        });
}

void SetShiftSwapDebugEntry(void (*swap)())
{
    gShiftSwap = swap;
    if (swap)
        RegisterCommand(QStringLiteral("cmdCommand3"), [](int) {
            gFlags.StopFlag = false;
            gShiftSwap();
        });
}

void SetOptimiseWeightsWindow(std::function<void()> showAndWait)
{
    windows().weights = std::move(showAndWait);
    registerWindowEntries();
}

void SetScriptTesterWindows(std::function<void()> functionTester, std::function<void()> feasibilityTester)
{
    windows().functionTester = std::move(functionTester);
    windows().feasibilityTester = std::move(feasibilityTester);
    registerWindowEntries();
}

void SetPublishingWindow(std::function<void()> showAndWaitVisible)
{
    windows().publishing = std::move(showAndWaitVisible);
    registerWindowEntries();
}

void SetImportEntry(std::function<void()> importData)
{
    windows().import = std::move(importData);
    registerWindowEntries();
}

void InstallAnalysisCommands()
{
    registerWindowEntries();
    // Pattern R: the report, then the window order restored.
    const std::pair<const char*, void (*)()> reports[] = {
        {"mnuChkYoin", Sub_mnuChkYoin},
        {"mnuChkWorkLowLimit", Sub_mnuChkWorkLowLimit},
        {"mnuChkWorkLowLimitGrp", Sub_mnuChkWorkLowLimitGrp},
        {"mnuChkDayOnCnt", Sub_mnuChkDayOnCnt},
        {"mnuChkDayOffCnt", Sub_mnuChkDayOffCnt},
        {"mnuChkKinsiPattern", Sub_mnuChkKinsiPattern},
        {"mnuChkHissuPattern", Sub_mnuChkHissuPattern},
        {"mnuChkFlexYoin", Sub_mnuChkFlexYoin},
        {"mnuAdjDayOffCnt", Sub_mnuAdjDayOffCnt},
    };
    for (const auto& [name, fn] : reports) {
        auto run = fn;
        RegisterCommand(QString::fromUtf8(name), [run](int) {
            run();
            RestoreWindowOrder();
        });
    }
    const std::pair<const char*, void (*)()> plain[] = {
        {"mnuHissuMember", Sub_mnuHissuMember},
        {"mnuChkAllAlert", mnuChkAllAlert_Click},
        {"mnuChkConsHolidays", mnuChkConsHolidays_Click},
        {"mnuChk週間勤務日数一覧", WeeklyWorkSurvey},
        {"mnu組合せ回数一覧", 勤務組合せ回数一覧},
        {"chk勤務日数調整可否一覧", 勤務日数調整可否一覧},
        {"mnu交換可能勤務一覧", 交換可能勤務一覧},
        {"mnuAdjOveroff", mnuAdjOveroff_Click},
        {"mnuDayAdj", Sub_mnuDayAdj},
        {"mnuTimeAdj", Sub_mnuTimeAdj},
        {"mnuDebugMinKinmuModefy", mnuDebugMinKinmuModefy_Click},
        {"mnuDebugMinKinmuModefyGrp", mnuDebugMinKinmuModefyGrp_Click},
        {"mnuRemoveWorkIndv", ReleaseShiftsOfMember},
        {"mnuRemoveWorkGrp", ReleaseShiftsOfGroup},
        {"mnu優先割当", mnu優先割当_Click},
        {"mnuFlexYoin", mnuFlexYoin_Click},
        {"mnuBestShift", Sub_mnuBestShift},
        {"mnuRestoreBestTimeTable", Sub_mnuRestoreBestTimeTable},
        {"mnu単勤単休総数", Sub_mnu単勤単休総数},
        {"mnuErase1dayWork", Sub_mnuErase1dayWork},
        {"mnuErase1dayOff", Sub_mnuErase1dayOff},
        {"cmdCommand2", [] { 処理結果表示(); }},
    };
    for (const auto& [name, fn] : plain) {
        auto run = fn;
        RegisterCommand(QString::fromUtf8(name), [run](int) { run(); });
    }
    RegisterCommand(QStringLiteral("mnuPri"), [](int i) { Sub_mnuPri(i); });
    RegisterCommand(QStringLiteral("cmdCommand1"), [](int) { MenuOptimizeDayOffSwap(1, false, false); });
    RegisterCommand(QStringLiteral("mnuDebugMinKinmu"), [](int) {
        const QString t = 勤務回数下限不足(BuildProblem(), CurrentRoster());
        MsgBox(t.isEmpty() ? QStringLiteral("不足勤務無し！") : t, btn::OkOnly);
    });
    if (gMemoryDump) SetMemoryDumpEntry(gMemoryDump);
    if (gShiftSwap) SetShiftSwapDebugEntry(gShiftSwap);
}

}  // namespace ros
