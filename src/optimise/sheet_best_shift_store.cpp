// The best-shift store's side on the loaded model: the warning checks, and
// the entry of the loaded roster's figures with the menu and the status bar.
#include "optimise/best_shift_store.h"

#include "common/main_window_services.h"
#include "common/state.h"
#include "engine/count_minimum.h"
#include "engine/flex_staff.h"
#include "engine/scans.h"
#include "engine/warnings.h"
#include "model/day_counting.h"
#include "model/model_state.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "model/shift_kinds.h"
#include "model/workbook/workbook_bridge.h"
#include "optimise/objective.h"

namespace ros {

namespace {

// These tests return true when their check fails. For those that read a report, a non-empty text
// is the failure.
bool staffingShort() { return !要員確保状況().isEmpty(); }
bool memberMinimumShort() { return !勤務回数下限不足(true, false).isEmpty(); }
bool groupMinimumShort() { return !勤務回数下限Grp不足().isEmpty(); }
bool workDaysAbove()
{
    // With the work-day adjustment switched off, neither this test nor workDaysBelow can fail.
    // With it on, the sign of the deviation decides which one does, and 0 passes both.
    if (!gSettings.Sw_勤務日数調整) return false;
    QString text;
    return WorkDayDeviationReport(text) > 0;
}
bool workDaysBelow()
{
    if (!gSettings.Sw_勤務日数調整) return false;
    QString text;
    return WorkDayDeviationReport(text) < 0;
}
bool workRunsLong()
{
    std::vector<WorkRunEntry> list;
    return ConsecutiveWorkScan(CurrentProblem(), CurrentRoster(), list) != 0;
}
bool restRunsLong()
{
    std::vector<OffRunEntry> list;
    return ConsecutiveOffScan(CurrentProblem(), CurrentRoster(), list) != 0;
}
bool memberCombinationMissing() { return !DayStaffingReport(CurrentProblem(), CurrentRoster()).isEmpty(); }
bool flexShort() { return !フレックス割当チェック().isEmpty(); }
bool forbiddenPattern()
{
    int to = -1, from = 1;
    return !RuleViolationScan(to, from).isEmpty();
}
bool requiredPatternMissing() { return !HissuPatternScan(true).isEmpty(); }

}  // namespace

const std::array<BestShiftCheck, 11>& BestShiftChecks()
{
    // The position in this table is the index that ベストシフト追加 receives from BestShiftWarningText, so
    // label and test must stay paired. Two rows share a label because excess and shortage of days
    // off are separate tests.
    static const std::array<BestShiftCheck, 11> checks{{
        {"要員確保状況", staffingShort},
        {"勤務回数下限", memberMinimumShort},
        {"回数下限_Grp", groupMinimumShort},
        {"休み数過不足", workDaysAbove},
        {"休み数過不足", workDaysBelow},
        {"連続勤務上限", workRunsLong},
        {"連続休み上限", restRunsLong},
        {"メンバー組合せ必須", memberCombinationMissing},
        {"フレックス割当", flexShort},
        {"禁止パターン", forbiddenPattern},
        {"必須パターン", requiredPatternMissing},
    }};
    return checks;
}

// Builds one record of the loaded roster's figures and stores it with a copy of the roster at the
// same position in the two lists. The figures come first, then the key computed from them, then
// the warnings.
void ベストシフト追加()
{
    BestShiftStore& st = bestShiftStore();
    BestShiftFields f{};
    const auto put = [&f](int i, float v) { f[static_cast<size_t>(i)] = BestShiftNumber(v); };
    f[1] = QString::number(単勤単休総数(QStringLiteral("勤務")));
    f[2] = QString::number(単勤単休総数(QStringLiteral("休み")));
    put(3, 単勤単休分散(QStringLiteral("勤務")));
    put(4, 単勤単休分散(QStringLiteral("休み")));
    put(5, 休日勤務分散_今期());
    put(7, 休み曜日分散_今期());
    put(8, 各勤務日数分散_今期(-1));
    put(20, 分散値計算());
    for (int k = 1; k <= gModel.Type_Cnt; ++k) {
        const qint32 n = ShiftNoAt(k);
        // A kind's number picks its field: number 5 goes to 35. Numbers from 50 up are skipped,
        // since they would run into the fields from 80 on.
        if (n >= 0 && 30 + n < 80) put(30 + n, 各勤務日数分散_今期(n));
    }
    // Fields 81 to 84 repeat 1 to 4, so these must be filled before the copy.
    for (int i = 81; i <= 84; ++i) f[static_cast<size_t>(i)] = f[static_cast<size_t>(i - 80)];
    put(85, 休日勤務分散_累計());
    f[87] = f[7];
    put(88, 各勤務日数分散_累計(-1));
    f[100] = f[20];
    // Position 0 stands for kind number 0 and fills field 110; the others go to 110 plus their
    // number while that lies inside the record.
    for (int k = 0; k <= gModel.Type_Cnt; ++k) {
        const qint32 n = k == 0 ? 0 : ShiftNoAt(k);
        if (n >= 0 && 110 + n < kBestShiftFields) put(110 + n, 各勤務日数分散_累計(n));
    }
    // The key is computed from f, so it has to follow the figures.
    f[0] = BestShiftKey(gSettings.優先項目, f);
    f[80] = f[0];

    const auto& checks = BestShiftChecks();
    const QString warnings = BestShiftWarningText([&checks](int i) { return checks[static_cast<size_t>(i)].failed(); });
    if (!warnings.isEmpty()) {
        f[21] = QStringLiteral("?");
        f[22] = warnings;
        ++st.BestShift_NgCnt;
    } else {
        ++st.BestShift_OkCnt;
    }
    f[23] = QString::number(gRun.乱数系列);

    // Records count from 1. For the first one the count becomes 1, the resize leaves only the
    // unused element 0, and the push lands at index 1. The resize also drops anything beyond the
    // count, keeping both lists aligned.
    ++st.BestShift_Cnt;
    st.BestShift_List.resize(static_cast<size_t>(st.BestShift_Cnt));
    st.BestShift_List.push_back(f);
    st.BestShift_Table.resize(static_cast<size_t>(st.BestShift_Cnt));
    st.BestShift_Table.push_back(gModel.Time_Table);
    mainWindow().SetMenuEnabled(QStringLiteral("mnuRestoreBestTimeTable"), true);
    SetStatusBar(warnings);
}

void ベストシフト追加(const Problem&, const Roster& r, const RunContext& c)
{
    // The figures and the warning checks read the loaded model; the run's
    // roster stands in it for them and the loaded one is put back, so that
    // the model stays as it was before the run.
    Roster& loaded = gModel;
    // Only the roster part of the model is saved and replaced, through the Roster reference; the
    // model's other data stays in place for the figures.
    Roster kept = loaded;
    const qint32 series = gRun.乱数系列;
    loaded = r;
    // The stored record takes its random series from gRun, so the run's own value has to stand
    // there during the call.
    gRun.乱数系列 = c.乱数系列;
    ベストシフト追加();
    loaded = std::move(kept);
    gRun.乱数系列 = series;
}

}  // namespace ros
