// The creation-condition loaders: everything the rule checks need in memory
// before a roster is created, analysed, adjusted or reloaded. 作成条件読込
// runs them all in a fixed order and ends by building the rule tables the
// checks read (so no check ever reads the database); each piece can also
// be called alone. Each loader replaces its tables whole and adds its
// summary line to the condition log; database errors reach the caller.
#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

namespace ros {

// The seventeen optimisation weights (gSettings.荷重), in reading order.
namespace weight {
enum : int {
    総勤務日数, 各勤務日数, 休日出勤, 休日勤務, 総勤務日数_今期, 各勤務日数_今期, 休日出勤_今期, 休日勤務_今期,
    休み曜日_今期, 単勤単休_今期, 単勤総数_今期, 単勤分散_今期, 単休総数_今期, 単休分散_今期, 優先勤務, 優先勤務倍率,
    優先勤務倍率_今期
};
}

// The first day index the engine may change (StartIdx), or -1 when no
// member is active (impossible shifts, requirements and reservations then
// keep their previous contents). noReservations leaves the reservations,
// Reserve_Table and the sheet untouched.
qint16 作成条件読込(bool noReservations = false);
// Next-day masks, the consecutive limits and the forbidden and required
// sequences.
void 連続条件読込();
// The impossible shifts into Fuka_Table (masks by table position).
void 個人禁止条件読込();
// The reservations into Reserve_Table and Reserve_Flag, and those from
// startDay on into Time_Table with their tallies.
void 個人予約条件読込(int startDay);
// Day 0 of the roster = the previous period's last day.
void 前期末日設定();
// Time_Table_Prev afresh from the stored rosters (31 days before the period).
void 前期データ読込();
// The shift numbers the automatic adjustments may assign: list[0] = 0,
// then the selected work kinds.
std::vector<qint32> 割当勤務リスト作成();

// "基本情報読込済" once the conditions were loaded.
QString& BasicInfoState();

// Unmark the background, best-shift and no-randomize menu items and make
// 2 (staffing first) the creation priority, quietly.
void 確保優先初期化();

}  // namespace ros
