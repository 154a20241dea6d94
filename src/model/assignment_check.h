// The assignment check: may member m take shift s on day d? The rules run
// in a fixed order, cheap table tests first, and the first that refuses
// gives the answer; the empty text means the shift is allowed. The check
// only reads the roster: Time_Table and the tallies are left exactly as
// they were (the trial placement of a required chain is undone).
//
// Answers of 勤務可能判定:
//   "(n:abbr)" + note       the cell already holds shift n (note "：予約済"
//                           for a user reservation, "：連続必須" for a
//                           placed required chain, else nothing)
//   "不可:" + reason        a rule refuses
//   ""                      allowed
//
// Each check comes in two forms: on an explicit problem, roster and run
// context (the engine's form, see problem.h), and with the old arguments
// only, running on the loaded model (CurrentProblem, CurrentRoster) for the
// windows and the tests.
#pragma once

#include <QString>
#include <QtGlobal>

namespace ros {

struct Problem;
struct Roster;
struct RunContext;

// The roster is written during the call (a required chain is laid on
// trial) and is as it was on return.
QString 勤務可能判定(const Problem& p, Roster& r, RunContext& ctx, int m, qint32 s, int d, int patternFlag = 0,
                    int skipLimits = 0);
// The same check of an empty cell (skipLimits 0, patternFlag 0) in two
// halves, for a caller that asks about one cell many times while the
// member's row stays as it is: OwnRowRefusal runs the rules that read only
// member m's own row and tallies (planned days and hours, the weekly limit,
// impossible shifts, the days before and after, forbidden sequences), whose
// answer holds until that row changes; weekly tells whether the weekly
// limit refused (that test also writes the run's shortage note, which a
// caller that keeps the answer writes again by asking the weekly test).
// LaterRefusal runs the rest (combinations, consecutive days, required
// chains, upper counts, the judgement function) and is asked afresh. When
// OwnRowRefusal allows, 勤務可能判定 gives what LaterRefusal gives.
QString OwnRowRefusal(const Problem& p, const Roster& r, RunContext& ctx, int m, qint32 s, int d, bool& weekly);
QString LaterRefusal(const Problem& p, Roster& r, RunContext& ctx, int m, qint32 s, int d);
// With byDayValue the planned-days test weighs the member's day value
// (each shift's 区分, as the plan is measured) in place of the number of
// work cells: the day adjustment closes the plan of a member with half
// days by it.
int 不可理由(const Problem& p, Roster& r, RunContext& ctx, qint32 s, int d, int m, int last, QString& reason,
             bool byDayValue = false);
// Why member m may not start s on d as the day fill starts a shift: the
// assignment check's reason, or, when it allows s, the chain trial's when
// the whole required chain of s cannot follow (a work kind's check tries
// it already). "" when m may.
QString ChainStartRefusal(const Problem& p, Roster& r, RunContext& ctx, int m, qint32 s, int d);
// The member of list[1..n] chosen to take s on d, or -1: only a member who
// may start s with its chain (ChainStartRefusal); refused members are
// appended to note, one line each.
int 必須メンバー選出(const Problem& p, Roster& r, RunContext& ctx, int d, qint32 s, const int* list, int n,
                    QString& note);

QString 勤務可能判定(int m, qint32 s, int d, int patternFlag = 0, int skipLimits = 0);
// The shorter chain of the automatic day and hour adjustment: -1 with the
// reason set when s is refused for m on d (last: the period's last day),
// 0 with the reason left empty when allowed.
int 不可理由(qint32 s, int d, int m, int last, QString& reason);
// The member of list[1..n] chosen to take s on d, or -1; refused members
// are appended to note, one line each.
int 必須メンバー選出(int d, qint32 s, const int* list, int n, QString& note);

}  // namespace ros
