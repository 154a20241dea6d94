// The repairs, passes, scans and swap checks on the loaded model, for the
// callers that do not run on their own problem and roster yet (the creation run's steps and the
// optimiser's legacy entries): each runs the core form on the process-wide
// model and brings the roster sheet up to date the way the caller expects.
// The menu commands build their own problem and roster and publish instead.
#include "sheet_runs/repairs.h"

#include "common/text_utils.h"
#include "engine/candidate_table.h"
#include "engine/count_minimum.h"
#include "engine/flex_staff.h"
#include "engine/pass_support.h"
#include "engine/priority_assign.h"
#include "engine/random_swap.h"
#include "engine/scans.h"
#include "engine/swap_check.h"
#include "engine/run_host.h"
#include "engine/work_day_adjust.h"
#include "engine/work_hours.h"

#include "common/logs.h"
#include "common/msgbox.h"
#include "common/state.h"
#include "model/creation_conditions.h"
#include "model/model_state.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/shift_kinds.h"
#include "model/run_context.h"
#include "model/workbook/model_load.h"
#include "model/workbook/prev_period.h"
#include "model/workbook/roster_colouring.h"
#include "model/workbook/roster_transfer.h"
#include "model/workbook/speed_mode.h"
#include "model/workbook/workbook_display.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "platform/os/value_utils.h"
#include "platform/ui/ui.h"
#include "sheet_runs/host.h"
#include "store/settings.h"

#include <algorithm>

namespace ros {

namespace {

// Reads the shift from the model, so the model has to be changed before this callback is called.
void placeOnSheet(int m, int d)
{
    if (!xlBook) return;
    // A cell that cannot be written does not stop the repair; the model keeps the change.
    try {
        NamedRange(QStringLiteral("Time_Table")).cell(m, d).setValue(Value(ShiftAbbr(gModel.Time_Table.get(m, d, 0))));
    } catch (...) {
    }
}

// Draws the exchange and, unlike the callback of the release commands, does not itself mark the
// roster unsaved.
void keepOnSheet(int a, int b, int d) { UpdateSwappedCells(a, b, d); }

}  // namespace

// Writes the whole roster block at once. RandomSwapPass and AdjustWorkHours end with it because
// they pass no callback that would draw their exchanges singly.
void WriteRosterRange()
{
    if (!xlBook) return;
    const RosterModel& m = gModel;
    WriteRosterAbbrs(m.Time_Table, NamedRange(QStringLiteral("Time_Table")).resize(m.Mem_Rows, m.Day_Cnt));
}

// --- flexible staff

QString フレックス割当チェック()
{
    // The priority mark comes with the problem's settings.
    const Problem p = BuildProblem();
    return フレックス割当チェック(p, CurrentRoster());
}

// With writeCells the changed cells are drawn through placeOnSheet as the pass goes on; without it
// no callback is passed, and bringing the sheet up to date is left to the caller.
int フレックス要員調整処理(int d, bool writeCells, bool noTally)
{
    RunScope scope;
    return フレックス要員調整処理(CurrentProblem(), CurrentRoster(), scope.ctx(), d, noTally,
                            writeCells ? &placeOnSheet : nullptr);
}

// The form without a result: it passes no cell callback, so the sheet has to be refreshed by the
// caller.
void フレックス要員調整処理(int d)
{
    RunScope scope;
    フレックス要員調整処理(CurrentProblem(), CurrentRoster(), scope.ctx(), d, true, nullptr, true);
}

// --- minimum counts

namespace {

// The roster block's colours after a repair that wrote the sheet.
void RecolourRosterBlock()
{
    // The order matters: the shift colours first, then the rest symbol into the cells, then the
    // rest colours, which need the symbol in place.
    if (!xlBook) return;
    const RosterModel& md = gModel;
    const xl::Range block = NamedRange(QStringLiteral("Time_Table")).resize(md.Mem_Rows, md.Day_Cnt);
    RunMacroRetry(&XlApplication(), gPaths.ExcelName + QStringLiteral("!MyMainから起動.勤務色置換"));
    RangeReplace(block, QString(), gSettings.休み記号);
    RunMacroRetry(&XlApplication(), gPaths.ExcelName + QStringLiteral("!MyMainから起動.休み色置換"));
}

void logAndShow(const QString& text, bool log, bool show)
{
    // The log gets an entry only when there is a shortage, while the message box, when asked for,
    // also reports that there is none.
    if (!text.isEmpty() && log)
        LogWrite(QStringLiteral("log_warning.txt"), QStringLiteral("「勤務回数下限」不足発生") + kCrLf +
                                                         QStringLiteral("------------------------------------------------") +
                                                         kCrLf + text);
    if (show) MsgBox(text.isEmpty() ? QStringLiteral("不足勤務無し！") : text, btn::OkOnly);
}

}  // namespace

int 最大不足メンバー(qint32 s) { return 最大不足メンバー(LoadedProblem(), gModel, s); }

QString 勤務回数下限不足(bool log, bool show)
{
    const QString text = 勤務回数下限不足(CurrentProblem(), CurrentRoster());
    logAndShow(text, log, show);
    return text;
}

QString 勤務回数下限Grp不足() { return 勤務回数下限Grp不足(CurrentProblem(), CurrentRoster()); }

// writeSheet decides only on the recolouring at the end; the exchanges are drawn through
// keepOnSheet either way. The scope is closed before the macros run.
bool 勤務回数下限調整処理(bool writeSheet)
{
    bool result = false;
    {
        RunScope scope;
        result = 勤務回数下限調整処理(CurrentProblem(), CurrentRoster(), scope.ctx(), &keepOnSheet);
    }
    if (writeSheet) RecolourRosterBlock();
    return result;
}

// Runs in the same steps as 勤務回数下限調整処理, for the lower limits set by group.
bool 勤務回数下限Grp調整処理(bool writeSheet)
{
    bool result = false;
    {
        RunScope scope;
        result = 勤務回数下限Grp調整処理(CurrentProblem(), CurrentRoster(), scope.ctx(), &keepOnSheet);
    }
    if (writeSheet) RecolourRosterBlock();
    return result;
}

// --- priority assignment

bool 優先GRP有無() { return 優先GRP有無(CurrentProblem()); }

void 優先割当処理()
{
    // Left before the speed mode is switched on, so a roster with no priority group costs no
    // change of the display.
    if (!優先GRP有無()) return;
    // Declared before the run scope and so destroyed after it: the speed mode lasts until the run
    // has been closed.
    SpeedModeScope fast;
    RunScope scope;
    優先割当処理(CurrentProblem(), CurrentRoster(), scope.ctx(), &keepOnSheet);
}

// --- work days

float RemainingWorkDays(int m) { return RemainingWorkDays(CurrentProblem(), CurrentRoster(), m); }

int CandidateDayList(Array2<qint32>& table)
{
    CandidateDays days;
    {
        RunScope scope;
        CandidateDayList(CurrentProblem(), CurrentRoster(), scope.ctx(), days);
    }
    // The table is enlarged only when it is too small, and then has at least one row even for n 0.
    // A larger table keeps its old rows beyond n, so callers must go by the returned count.
    if (table.rowUpper() < days.n || table.colUpper() < 2) table.redim(std::max(days.n, 1), 2);
    for (int i = 1; i <= days.n; ++i) {
        // Column 1 takes the day and column 2 its surplus; both the table and the source lists
        // count from 1.
        table(i, 1) = days.day[static_cast<size_t>(i)];
        table(i, 2) = days.surplus[static_cast<size_t>(i)];
    }
    return days.n;
}

int CandidateDayAt(int k)
{
    RunScope scope;
    return CandidateDayAt(CurrentProblem(), CurrentRoster(), scope.ctx(), k);
}

bool SingleDayRisk(int m, int d) { return SingleDayRisk(CurrentProblem(), CurrentRoster(), m, d); }

// No sheet callback is passed and no WriteRosterRange follows, in contrast to AdjustWorkHours, so
// the caller has to refresh the sheet.
int AdjustWorkDays(bool avoidSingles, const std::vector<qint32>& kinds, PassProgress* progress)
{
    RunScope scope;
    return AdjustWorkDays(CurrentProblem(), CurrentRoster(), scope.ctx(), avoidSingles, kinds, progress);
}

void 勤務日数過不足一覧(Array2<qint32>& table)
{
    RunScope scope;
    勤務日数過不足一覧(CurrentProblem(), CurrentRoster(), scope.ctx(), table);
}

bool 勤務日数平準化(bool restoreDisplay)
{
    runHost().setSpeedMode(true);
    // Working space for the pass, two columns wide; the minimum of one row keeps the size valid
    // when no member is loaded.
    Array2<qint32> table(std::max(gModel.Mem_Cnt, 1), 2);
    bool result = false;
    {
        RunScope scope;
        result = 勤務日数平準化(CurrentProblem(), CurrentRoster(), scope.ctx(), table, &UpdateSwappedCells);
    }
    // With restoreDisplay false this step is skipped, and the display is left to the caller.
    if (restoreDisplay) Cal(true, true, false);
    return result;
}

// --- random exchanges

void RandomSwapPass(int L, int F, bool t)
{
    // Nothing is run or written unless L is greater than F.
    if (L <= F) return;
    {
        RunScope scope;
        RandomSwapPass(CurrentProblem(), CurrentRoster(), scope.ctx(), L, F, t, nullptr);
    }
    // The pass gets no callback, so the sheet still shows the old roster until this write.
    WriteRosterRange();
}

// --- work hours

int AdjustWorkHours(bool avoidSingles, PassProgress* progress)
{
    // With the adjustment switched off or a stop already requested, the result is 0 and neither
    // model nor sheet is touched.
    if (!gSettings.Sw_勤務時間調整 || gFlags.StopFlag) return 0;
    int result = 0;
    {
        RunScope scope;
        result = AdjustWorkHours(CurrentProblem(), CurrentRoster(), scope.ctx(), avoidSingles, 割当勤務リスト作成(), progress);
    }
    // Written whatever the result, so changes made before a stop also reach the sheet.
    WriteRosterRange();
    return result;
}

// --- scans on the loaded model

int ConsecutiveWorkScan(std::vector<WorkRunEntry>& list, bool noReload)
{
    // With noReload the caller vouches that the run conditions, the roster and the past results
    // are already loaded.
    if (!noReload) {
        連続条件読込();
        int from = 1, to = gModel.Day_Cnt;
        ReadTimeTable(from, to);
        過去結果読込(false);
    }
    return ConsecutiveWorkScan(CurrentProblem(), CurrentRoster(), list);
}

// Has no reload of its own, so it judges whatever is loaded at the time of the call.
int ConsecutiveOffScan(std::vector<OffRunEntry>& list)
{
    return ConsecutiveOffScan(CurrentProblem(), CurrentRoster(), list);
}

// Both days are filled in by the scan; note that the last day comes before the first in the
// parameters.
QString RuleViolationScan(int& toDay, int& fromDay)
{
    RunScope scope;
    return RuleViolationScan(CurrentProblem(), CurrentRoster(), scope.ctx(), toDay, fromDay);
}

QString HissuPatternScan(bool noReload)
{
    // Reloaded before the scope is opened, so the problem is taken from the fresh conditions.
    if (!noReload) ReloadConditions();
    RunScope scope;
    return HissuPatternScan(CurrentProblem(), CurrentRoster(), scope.ctx());
}

// --- the candidate table on the loaded model

void BuildCandidateTable(Array2<qint32>& table, int count, int d, qint32 s)
{
    BuildCandidateTable(CurrentProblem(), CurrentRoster(), table, count, d, s);
}

qint32 CandidateBalanceValue(int m, int d, qint32 s)
{
    return CandidateBalanceValue(CurrentProblem(), CurrentRoster(), m, d, s);
}

// --- the swap check on the loaded model

qint16 入替可否判定(const QString& mode, int d, int a, int b, qint32& reason)
{
    // The mode arrives as text and is turned into the core's own mode value. The reason filled in
    // here can be put into words with 理由コード名称.
    RunScope scope;
    return 入替可否判定(CurrentProblem(), CurrentRoster(), scope.ctx(), SwapModeOf(mode), d, a, b, reason);
}

QString 理由コード名称(qint32 v, qint32& code, qint32& secondId, qint32& firstId)
{
    // The reason value is taken apart into its code and two IDs; secondId stands before firstId,
    // which is easily mixed up in a call.
    return 理由コード名称(CurrentProblem(), v, code, secondId, firstId);
}

}  // namespace ros
