// The settings and master-table loader: copies the settings out of the
// single-row settings tables into gSettings (and the few kept in
// common/state.h), computes the period, loads the shift kinds, the active
// members, the groups and the colour palette, and writes the summary of
// what it loaded into the condition log (log_analyze.txt).
#pragma once

#include "platform/os/array2.h"
#include "platform/os/value.h"

#include <QString>

namespace ros {

// Steps 1..26 in their fixed order. After each step a failed table open
// (gFlags.DbError) sets StopFlag and ends the load; the later values stay
// as the previous load left them. A setting that cannot be converted (text
// where a number or switch is expected, a Null rest symbol) raises a
// RosError to the caller; an empty number or switch reads as 0 or off with
// a line in log.txt. A number outside what its setting holds (透明度
// 0..255, the 16-bit and 32-bit whole numbers, the single-precision time
// limit) is read as the nearest value inside, with a line in log.txt (and
// in the boot log during the start-up) and one warning box per load that
// names each such setting and the value used, each told once per process
// and database file; the stored value is left as it is.
void ReadPrimeData();

// The shift kinds into Type_Table (ascending 並び順 × 100 + No; at most 31,
// rows without a No skipped, each with a line in log.txt); returns the
// number of kinds.
int 勤務種別読込();
// The active members into Member_Table, Member_PlanDays, Member_Allow (at
// most lim::Members, rows without an ID skipped with a line in log.txt);
// returns the number of members, 0 after a failure (shown in a box).
// Beyond the limit the rest are not loaded (a line in log.txt) and the
// creation refuses to run.
int 個人情報読込();
// The active members the last member load found (more than lim::Members
// when some were not loaded).
int ActiveMembersAtLoad();

namespace lim {
constexpr int Members = 150;  // active members a workplace may have (the roster sheet's rows)
}

namespace db {
class Connection;
}
// The active members (除外 empty or 0, with a valid ID) stored in the
// workplace of cn.
int ActiveMemberCount(db::Connection& cn);
// What the creation and the member editor say when a workplace would hold
// more active members than lim::Members: the limit and the number active.
QString MemberLimitText(int active);
// The refusal of a creation run on the open workplace ("" within the
// limit).
QString MemberLimitRefusal();
// The shift kinds stored in the workplace of cn (rows of T_勤務種別表 with
// a valid number).
int ShiftKindCount(db::Connection& cn);
// What the creation says when there is nothing to make a roster of: no
// shift kind, no active member, or neither ("" when both are there).
QString NothingToCreateText(int kinds, int members);
// The same for the open workplace.
QString NothingToCreateRefusal();

// Order rows 1..n of a kind table (column 0 No, 11 並び順) ascending by
// 並び順 × 100 + No; equal keys keep the reverse of their read order.
void OrderShiftKinds(Array2<Value>& table);

// Conversions of setting values as the loader applies them: Empty (no such
// column) and Null (an empty field, logged) are 0 or off; a text that is
// no number or switch raises a RosError naming the column. A whole number
// beyond 32 bits reads as the nearest one that fits, with a log line.
qint32 SettingWhole(const Value& v, const QString& column);
bool SettingSwitch(const Value& v, const QString& column);
float SettingSingle(const Value& v, const QString& column);

}  // namespace ros
