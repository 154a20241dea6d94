// The roster model: the process-wide tables the creation engine, the rule
// checks, the editors and the workbook bridge work on, and the settings the
// loader copies out of the settings tables. Everything is indexed as the
// program indexes it: member row 1..Mem_Cnt, day 1..Day_Cnt with day 0 the
// last day of the previous period, shift position 1..Type_Cnt; row and
// column 0 of the master tables hold counts or nothing.
//
// The tables live in two structs, gModel and gSettings, so that hot loops
// can reach them without any call. They are filled by the loaders
// (ReadPrimeData, 要員設定読込, the condition loaders) and reset by
// resetModel() (tests).
#pragma once

#include "platform/os/array2.h"
#include "platform/os/value.h"
#include "platform/os/value_utils.h"  // the cell readers

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <array>
#include <vector>

namespace ros {

// Capacity of the model.
namespace lim {
constexpr int MemberRows = 151;  // member rows 1..151
constexpr int Days = 31;         // days 1..31
constexpr int DayCols = 32;      // upper column bound of the roster (32 is spare)
constexpr int ShiftKinds = 31;   // one bit each in a 32-bit mask
constexpr int CombMembers = 301;  // members of one combination rule
constexpr int CombGroupRules = 20;
constexpr int TypeCols = 26;     // upper column bound of Type_Table
constexpr int MemberCols = 8;    // upper column bound of Member_Table
constexpr int SumCols = 35;      // upper column bound of Member_Sum as first allocated
constexpr int SumColsRedefined = 34;
constexpr int HolidayListRows = 120;
}  // namespace lim

// Columns of Type_Table (the fields of T_勤務種別表 in the loader's order).
namespace tcol {
enum : int {
    No = 0, 勤務名, 略称, 区分, 開始時刻, 終了時刻, 勤務時間, 間隔, 回数上限, 色, メモ, 並び順, 休憩開始, 休憩終了,
    最適化加重, 休憩2開始, 休憩2終了, 休憩3開始, 休憩3終了, 休憩4開始, 休憩4終了, 休憩5開始, 休憩5終了, 緩和対象外,
    回数下限, 優先GRP
};
}
// Columns of Member_Table.
namespace mcol {
enum : int { ID = 1, 氏名 = 2, グループ名 = 3, 予定休み = 4, グループNo = 5, 予定総勤務時間 = 6, 補助GrpNo = 7 };
}

// One member-combination rule. Member[0] is the number of members,
// Member[1..n] their IDs. A rule whose 人数 is 0 is not in use.
struct CombCond {
    qint32 勤務 = 0;  // shift number, 999 = any shift
    qint32 人数 = 0;
    std::array<qint32, lim::CombMembers + 1> Member{};
    QString 条件No;   // "", "平", "休" or a day-condition letter A..H
    qint32 努力 = 0;

    int memberCount() const { return Member[0]; }
    // Append a member ID; false (nothing stored) when the list is full.
    bool addMember(qint32 id)
    {
        if (Member[0] >= lim::CombMembers) return false;
        Member[static_cast<size_t>(++Member[0])] = id;
        return true;
    }
};

// One group-combination rule (グループ 999 = every group).
struct CombGrpCond {
    qint32 勤務 = 0;
    qint32 人数 = 0;
    qint32 グループ = 0;
    QString 条件No;
    qint32 努力 = 0;
    qint32 予備 = 0;  // left 0 by the loader
};

struct RosterModel {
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

    // The roster and its companions (member row, day).
    Array2<qint32> Time_Table;       // (151, 32) shift number; day 0 = previous period's last day
    Array2<qint32> Time_Table_Prev;  // (151, 31) column k = k days before day 1
    Array2<qint32> Reserve_Table;    // (Mem_Rows+1, Day_Cnt+1) reserved shift (200 = undecided)
    Array2<qint32> Reserve_Flag;     // copy of Reserve_Table taken when reservations load
    Array2<qint32> Fuka_Table;       // (Mem_Rows+1, Day_Cnt+1) impossible-shift mask by position
    Array2<qint32> Require_Table;    // (32, 32) (shift position, day); row 0 the day's total
    std::vector<qint16> Holiday_Flag;  // (0..32) day class of the day (0 working day)
    Array2<qint32> Holiday_List;       // (120, 2) dates around the period, see 休日リスト作成
    std::vector<qint16> Member_Flag;   // (0..151)

    // Tallies, single precision as the program has always counted them.
    Array2<float> Member_Sum;        // (151, 35); (Mem_Rows+1, 34) after 集計配列再定義
    std::vector<float> Member_DaySum;  // work-day value per member
    std::vector<float> Member_Hours;   // hours per member
    std::vector<float> Member_Sum_K;   // holiday work days per member
    Array2<float> Member_HolPast;    // (151, 32)
    Array2<float> Member_Sum_Past;   // (151, 35) past periods

    // Master tables (values as read; Null reads as the empty text).
    Array2<Value> Type_Table;          // (Type_Cnt, 26); (0,0) = count
    Array2<Value> Member_Table;        // (151, 8); see mcol
    std::vector<float> Member_PlanDays;  // (0..151) planned work days
    std::vector<float> Member_Allow;     // (0..151) tolerance days
    Array2<Value> Group_Table;         // (Grp_Cnt, fields of T_グループ); (0,0) = count
    Array2<Value> ColorPalette_Table;  // (rows, fields of T_ColorPalette); (0,0) = count
    std::vector<float> Type_Weight = std::vector<float>(37, 1.0f);  // (0..36) optimisation weight per shift position

    // Field positions of the two tables read whole, by name (the loader sets
    // them from the table's own columns).
    int grpColNo = 0, grpColName = 1, grpColColour = 2, grpColSub = 3;
    int palColNo = 0, palColComplement = 1;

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
};

// The settings the loaders copy out of the settings tables. Those that other
// modules already keep in common/state.h (Sw_バックグラウンド, Sw_初期値使用,
// 乱数系列, 進行状況表示) are written there.
struct RosterSettings {
    int 透明度 = 0;
    int EXCEL_ZOOM = 0;
    bool Sw_時間集計 = false;
    bool 乱数CountUp = false;
    float 作成時間上限 = 0;  // minutes
    bool Sw_自動再挑戦 = false;
    qint32 試行回数 = 0;
    qint32 許容適用再試行回数 = 3;
    qint32 経過表示 = 0;
    qint32 過去参照スパン = 0;  // months
    QString 作成例背景図;
    bool Sw_過去累計使用 = false;
    bool Sw_勤務集中 = false;
    int 確保優先 = 0;
    bool Sw_勤務日数調整 = false;
    bool Sw_勤務時間調整 = false;
    QString 自動調整除外曜日;
    bool Sw_休日対象外 = false;
    QString 休み記号;
    qint32 休み色 = 0;
    int 基点曜日 = 0;  // 0 = Sunday .. 6 = Saturday
    int 週間勤務日数上限 = 0;
    bool Sw_平日勤務集中 = false;
    qint32 フラグNo基準 = 0;  // 1: mask bits follow the shift number
    int 不可_NUM_FLAG = 0;
    qint32 ベストシフト = 0;
    qint32 優先項目 = 0;
    int 最小勤務時間 = 0;
    int 予定休み日数区分 = 0;  // 1: planned figures are work days
    // Staffing-requirement load.
    qint32 確保条件緩和 = 0;
    QString UserScriptLang;
    QString UserScript;
    qint32 UserScriptUse = 0;
    // Creation conditions (作成条件読込, 連続条件読込).
    qint32 連続勤務日数上限 = 0;  // 0 = no limit
    qint32 Fazy_連続勤務日数 = 0;  // non-zero: one day over the limit may pass
    qint32 連続休み日数上限 = 0;
    // The seventeen optimisation weights, in the order they are read.
    std::array<qint32, 17> 荷重{};
    // Per-member rule texts of T_基本設定 (kept here, refreshed by every
    // condition load, so the rules never read the database).
    QString 個人条件_勤務回数下限;
    std::array<QString, 3> 個人条件_フレックス要員;
};

extern RosterModel gModel;
extern RosterSettings gSettings;

// Both back to their start values (tests), the period included.
void resetModel();

// Set the period from year, month, start day and creation start day: the
// dates with month overflow and Day_Cnt.
void SetPeriod(qint32 year, qint32 month, qint32 startDay, qint32 creationStartDay);

// Allocation and clearing of the work arrays.
void 作業配列初期化();
void 集計配列初期化();
void 集計配列再定義();
void ClearWorkArrays();
void ClearCounterArrays();
void ClearPrevPeriodArray();
// Reserve_Table, Reserve_Flag and Fuka_Table at the counts of the moment.
void AllocateReserveTables();
// The combination tables empty at their load-time sizes.
void AllocateCombTables();

}  // namespace ros
