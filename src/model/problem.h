// The engine's state in three types.
//
//   Problem     everything fixed during a run: counts, period, master
//               tables, reservations, impossible masks, requirements, the
//               previous period, planned days and tolerances, kind weights,
//               the run's settings and the compiled rule tables.
//   Roster      the cells and the tallies that follow them (roster.h).
//   RunContext  the random series, the stop flag, the judge script and the
//               run's counters (run_context.h).
//
// How to use them:
//
//   const Problem problem = BuildProblem();       // once, after the loaders
//   Roster roster = CurrentRoster();              // the roster as loaded
//   RunContext ctx = RunContextFromGlobals();
//   ...  勤務可能判定(problem, roster, ctx, m, s, d) and the other checks
//   Roster trial = roster;                        // a candidate
//   勤務入替(problem, trial, a, b, d);
//   if (better) roster = trial;                   // keep it, or drop it
//   Publish(roster);                              // into gModel for the workbook
//   StoreRunContext(ctx);                         // counters and stop flag
//
// Checks on a Problem and a Roster read nothing else of the model (only the
// fixed texts of the display codes) and write only the Roster (and the
// RunContext) they are given: the process-wide model stays untouched until
// Publish. Copying a Roster of the same shape allocates
// nothing, so candidates are cheap.
//
// The process-wide model gModel is itself a Problem and a Roster (it
// derives from both), so the windows and the loaders keep writing
// gModel.Time_Table, gModel.Fuka_Table, ... as before. The checks' old
// signatures (without these arguments) are thin adapters: they run the new
// ones on CurrentProblem() and CurrentRoster(), which are gModel itself.
#pragma once

#include "model/compiled_rules.h"
#include "model/model_types.h"
#include "platform/os/array2.h"
#include "platform/os/value.h"

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <array>
#include <vector>

namespace ros {

struct Roster;

struct Problem {
    // Counters.
    int Mem_Cnt = 0;   // active members = rows of Member_Table
    int Mem_Rows = 0;  // the same number; the engine's member loops use it
    int Day_Cnt = 0;   // days of the period (28..31)
    int Type_Cnt = 0;  // shift kinds = rows of Type_Table
    int Grp_Cnt = 0;   // groups = rows of Group_Table
    int Kinsi_Cnt = 0;
    int Hissu_Cnt = 0;

    // The period.
    qint32 作成年 = 0;
    qint32 作成月 = 0;
    qint32 基準開始日 = 1;  // day of month the period starts
    qint32 作成開始日 = 1;  // day of month automatic creation starts
    QDate 基準開始日付;     // first day of the period
    QDate 作成開始日付;     // first day of creation
    QDate 終了日付;         // last day of the period
    QString 作成期間;
    int StartIdx = 1;       // day index at which creation starts

    // What a run does not change (member row, day).
    Array2<qint32> Time_Table_Prev;  // (151, 31) column k = k days before day 1
    Array2<qint32> Reserve_Flag;     // the user's reservations, as loaded (see Roster::Reserve_Table)
    Array2<qint32> Fuka_Table;       // (Mem_Rows+1, Day_Cnt+1) impossible-shift mask by position
    Array2<qint32> Require_Table;    // (32, 32) (shift position, day); row 0 the day's total
    std::vector<qint16> Holiday_Flag;  // (0..32) day class of the day (0 working day)
    Array2<qint32> Holiday_List;       // (120, 2) dates around the period, see 休日リスト作成
    Array2<float> Member_HolPast;    // (151, 32) past holiday work by shift number
    // Past holiday work days per member (0..151): where each member's
    // holiday tally starts, so that a read of the roster adds to the past.
    std::vector<float> Member_HolPastDays;
    Array2<float> Member_Sum_Past;   // (151, 35) past periods

    // Master tables (values as read; Null reads as the empty text).
    Array2<Value> Type_Table;          // (Type_Cnt, 26); (0,0) = count
    Array2<Value> Member_Table;        // (151, 8); see mcol
    std::vector<float> Member_PlanDays;  // (0..151) planned work days
    std::vector<float> Member_Allow;     // (0..151) tolerance days
    Array2<Value> Group_Table;         // (Grp_Cnt, fields of T_グループ); (0,0) = count
    std::vector<float> Type_Weight = std::vector<float>(37, 1.0f);  // (0..36) optimisation weight per shift position
    // Field positions of Group_Table, by name (the loader sets them).
    int grpColNo = 0, grpColName = 1, grpColColour = 2, grpColSub = 3;

    // Creation conditions.
    std::vector<Value> DayBefore_Table = std::vector<Value>(33);  // (0..32) next-day prohibition mask by shift number
    Array2<Value> Kinsi_Table;
    Array2<Value> Hissu_Table;
    Array2<qint32> 曜日別条件;           // (8, 7) condition A..H x weekday Sunday..Saturday
    std::array<qint32, 2> 曜日別条件使用{};  // 0: prohibitions, 1: requirements
    std::vector<CombCond> CombNg_Table;    // (0..5+g)
    std::vector<CombCond> CombMust_Table;  // (0..5+g)
    std::vector<CombGrpCond> CombNgGrp_Table;    // (0..21)
    std::vector<CombGrpCond> CombMustGrp_Table;  // (0..21)

    // The run's settings (gSettings is this member of gModel) and the one
    // switch of the process-wide flags the checks read.
    RosterSettings settings;
    bool Sw_初期値使用 = false;
    // The shift numbers the work-day and hour adjustments may assign
    // (割当勤務リスト作成: element 0 unused), read once by BuildProblem.
    std::vector<qint32> assignableKinds{0};
    // The tries of the repairs (the creation run's and the menus' alike)
    // and the flexible staff's priority switch (T_基本設定), read once by
    // BuildProblem: the one place they are kept.
    int flexTries = 0;          // フレックス試行回数
    int minimumGroupTries = 0;  // 勤務下限Grp試行回数
    int priorityTries = 0;      // 優先割当試行回数
    bool flexPriority = false;  // 個人条件_フレックス要員_優先 is 1

    // The creation run's own settings, read once before the run by the
    // handler that starts it (the run reads no database).
    struct CreationSettings {
        qint32 均等化試行回数 = 1;
        qint32 日数調整試行回数 = 0;
        qint32 最適化休み回数 = 0;
        qint32 最適化回数 = 0;
        // The waits of the run's notices (ms).
        qint32 wait確保成功 = 0;
        qint32 wait連続休み超過 = 0;
        qint32 wait休み多過ぎ = 0;
        qint32 wait休み少な過ぎ = 0;
        // The first day the conditions leave to create; negative when they
        // refuse the creation.
        qint32 firstDay = 1;
        // Background mode: the processing window stays hidden.
        bool background = false;
    } creation;

    // The rule tables compiled from all of the above. In a Problem from
    // BuildProblem they are ready and never change.
    RuleTables rules;
};

// Member m's past holiday work days (0 outside the array).
inline float PastHolidayWork(const Problem& p, int m)
{
    return m >= 0 && static_cast<size_t>(m) < p.Member_HolPastDays.size() ? p.Member_HolPastDays[static_cast<size_t>(m)] : 0.0f;
}

// The problem of the loaded model: a copy of gModel's fixed part with
// gSettings and gFlags.Sw_初期値使用, its rule tables compiled afresh.
Problem BuildProblem();
// The repairs' tries and switches of the settings into p (BuildProblem
// calls it; a problem made otherwise may call it too).
void ReadRepairSettings(Problem& p);

// The adapters' problem and roster: gModel itself. CurrentProblem first
// brings gModel's rule tables up to date when a loader invalidated them or
// a count they were compiled with changed, and copies Sw_初期値使用 from the
// flags. New engine code builds its own Problem and copies the Roster.
const Problem& CurrentProblem();
Roster& CurrentRoster();
// gModel as a problem with Sw_初期値使用 copied from the flags and the rule
// tables as they stand: for the adapters of look-ups that do not read them.
const Problem& LoadedProblem();

// Write a roster back into gModel (cells, reservations, tallies), for the
// workbook and the windows. The caller refreshes the sheet.
void Publish(const Roster& roster);

}  // namespace ros
