// Forbidden sequences (T_KinsiPattern) and required next-day pairs
// (T_HissuPattern) on a member's row of the roster. Masks are shift-set
// masks by shift number. A required chain of shift s starts with s; after
// each shift the first pair in table order whose first mask is the current
// one (whatever its No, as the fill lays the chain) appends its second
// mask (0: an empty day, which is a rest and ends the chain), up to the
// chain cap.
//
// Cells holding a display code (200 "??", 999 "*", 100 "-") name no kind:
// in a forbidden sequence they match no entry, and they neither forbid nor
// are forbidden as a neighbouring day.
#pragma once

#include "platform/os/array2.h"

#include <QString>
#include <QtGlobal>

namespace ros {

struct Problem;
struct Roster;
struct RunContext;

// On an explicit problem and roster (problem.h); the forms below without
// them run on the loaded model.
bool 翌日不可判定(const Problem& p, qint32 a, qint32 b);
qint32 禁止パターン判定(const Problem& p, const Roster& r, qint32 s, int m, int d, int last);
int 連続必須パターン検索(const Problem& p, qint32 s);
int 連続必須パターン試行(const Problem& p, Roster& r, const RunContext& ctx, qint32 s, int m, int d);
int 連続必須パターン割当(const Problem& p, Roster& r, RunContext& ctx, qint32 s, int m, int d);
QString 連続必須パターン可否(const Problem& p, Roster& r, RunContext& ctx, qint32 s, int m, int d, int last, int skip);
int 翌日可能勤務有無(const Problem& p, qint32 s);
// Whether every follow-up of the chain that s starts for member m on d can
// be placed too ("" when it can, or s starts no chain): a follow-up day
// within the period must hold the follow-up already or be empty (with
// emptyPlaceable; without it, as on a finished roster, an empty day is a
// rest that breaks a work follow-up), a rest follow-up must not fall on
// work, and a work follow-up placed on an empty day must pass the
// reservation and the impossible shifts. With s and the chain written on
// trial, no day the chain fills (s's own included) may complete a
// forbidden sequence with the cells around it, placed or reserved; then
// each work follow-up placed on an empty day must pass the planned hours
// (with the hours of s and of the follow-ups before it), its kind's upper
// count and minimum interval, the forbidden member combinations of its day
// as they stand, the weekly limit and the consecutive-work limit, as its
// own placement will. The reason names the day in the chain
// (1 is s itself) and its own reason ("不可:" in front). Leaves the roster
// as it found it.
QString 連続必須後続判定(const Problem& p, Roster& r, RunContext& ctx, qint32 s, int m, int d, bool emptyPlaceable);
// The judgement function on the chain that s starts for member m on d,
// taken as one change of several cells: with s written into the cell of d
// and each follow-up into its day when that day is empty (with
// emptyPlaceable; without it the follow-ups must be in place already),
// every work cell so written is asked as the rule scans ask it (the cell
// emptied), s's own with its follow-ups in place included, and then the
// other cells the chain's cells reach are asked again once
// (JudgeRefusedOtherDay), all of them changed against all of them put
// back. "" when the function allows the chain, is not in use, or s starts
// no chain with a follow-up day inside the period (*chain, when given,
// tells whether it did: false leaves the question about s's own change to
// the caller). A refusal names the chain's day whose cell the function
// refuses or whose change reaches the refused cell, as
// "不可:連続必須パターン(4:夜)の2日目にスクリプトによる制限"; "##Error##"
// and "##Cancel##" come as "不可:" and the answer. Leaves the roster as it
// found it, on every exit.
QString 連続必須スクリプト判定(const Problem& p, Roster& r, RunContext& ctx, qint32 s, int m, int d, bool emptyPlaceable,
                              bool* chain = nullptr);

// Bit b-1 of DayBefore_Table(a): b may not follow a on the next day. A
// negative number on either side answers false (invalid masks are reported
// once when the conditions load, never from here).
bool 翌日不可判定(qint32 a, qint32 b);
// The No of the first forbidden sequence that s on d would complete for
// member m (days after last are empty); 0 when none.
qint32 禁止パターン判定(qint32 s, int m, int d, int last);
// count days of the member's row of grid from firstDay into window from
// position firstPos (grid days outside the grid read 0).
void 勤務列コピー(int m, const Array2<qint32>& grid, int firstDay, qint32* window, int firstPos, int count);
// The number of links of the required chain of s (0: s starts none).
int 連続必須パターン検索(qint32 s);
// The number of chain days (at least 2) when the chain of s can be placed
// from d; 0 when s starts no chain; -1 or -2 when it cannot. Leaves the
// roster as it found it.
int 連続必須パターン試行(qint32 s, int m, int d);
// Write the chain of s from d for as many days as the assignment check
// allows (Time_Table, Reserve_Table, tallies); always -1.
int 連続必須パターン割当(qint32 s, int m, int d);
// Why the chain of s may not start on d ("" when it may).
QString 連続必須パターン可否(qint32 s, int m, int d, int last, int skip);
// 1 when some work kind may follow s on the next day, else 0.
int 翌日可能勤務有無(qint32 s);

// At the condition load: tell once (box "続行不可", StopFlag set) when a
// required pair's mask names no single kind; true when all are valid.
bool ReportInvalidSequenceMasks();

}  // namespace ros
