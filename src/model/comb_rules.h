// Member-combination rules (CombNg_Table: who must not work a shift
// together in that number; CombMust_Table: at least that many of the list
// must work it) and their day conditions: "" or "0" every day, "平"
// ordinary days, "休" holidays, "A".."H" the weekday patterns of 曜日別条件.
#pragma once

#include <QString>
#include <QtGlobal>

namespace ros {

struct Problem;
struct Roster;
struct RunContext;

// On an explicit problem and roster (problem.h); the forms below without
// them run on the loaded model.
bool 曜日条件一致(const Problem& p, int d, const QString& cond, int use);
int 組合せ禁止判定(const Problem& p, const Roster& r, const RunContext& ctx, int m, qint32 s, int d);
int メンバー組合せ判定(const Problem& p, const Roster& r, int m, int d);
int 必須メンバー判定(const Problem& p, const Roster& r, int d, QString& detail);
int リスト内勤務人数(const Roster& r, int d, qint32 s, const int* list, int n);

bool 曜日条件一致(int d, const QString& cond, int use);
// -1 when m taking s on d completes a forbidden combination, 0 otherwise.
// A broken effort rule on the last fill pass gives way and the later
// rules are still checked.
int 組合せ禁止判定(int m, qint32 s, int d);
// -1 when some forbidden combination is already complete on d.
int メンバー組合せ判定(int m, int d);
// -1 when every mandatory rule that applies on d is met; 0 at the first
// that is not, with detail "rule,shift,人数,努力,secured" (shift: the rule's
// shift number; secured: how many of the rule's members hold it).
int 必須メンバー判定(int d, QString& detail);
// Entries 1..n of list (member rows) holding s on d.
int リスト内勤務人数(int d, qint32 s, const int* list, int n);

}  // namespace ros
