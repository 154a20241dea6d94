// The value types of the roster model: its capacity, the column numbers of
// the master tables, the combination-rule records, the settings the
// loaders copy out of the settings tables, and the readers of master-table
// cells. Shared by the model (model_state.h), the engine's problem
// (problem.h) and the compiled rule tables.
#pragma once

#include "platform/os/value.h"

#include <QString>
#include <QtGlobal>

#include <array>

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

// Cell readers for the master tables: a number (Empty, Null and what cannot
// be read give 0), a text (Null gives "").
inline double cellNumber(const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::Int: return static_cast<double>(v.asInt());
    case Value::Kind::Real: return v.asReal();
    case Value::Kind::Empty:
    case Value::Kind::Null: return 0;
    default: {
        bool ok = false;
        const double d = v.toReal(&ok);
        return ok ? d : 0;
    }
    }
}
inline qint64 cellInt(const Value& v)
{
    if (v.kind() == Value::Kind::Int) return v.asInt();
    bool ok = false;
    const qint64 i = v.toInt64(&ok);
    return ok ? i : 0;
}
inline QString cellText(const Value& v) { return v.isNull() || v.isEmpty() ? QString() : v.toText(); }
// Whether a cell equals a whole number, as a comparison of values does: a
// number cell by its number, a text cell when it reads as that number.
inline bool cellIs(const Value& v, qint64 n)
{
    switch (v.kind()) {
    case Value::Kind::Int: return v.asInt() == n;
    case Value::Kind::Real: return v.asReal() == static_cast<double>(n);
    case Value::Kind::Empty: return n == 0;
    case Value::Kind::Null: return false;
    default: {
        bool ok = false;
        const double d = v.toReal(&ok);
        return ok && d == static_cast<double>(n);
    }
    }
}

}  // namespace ros
