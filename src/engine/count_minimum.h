// Minimum shift counts: the members below a kind's 回数下限 or below the
// group minimums of the setting 個人条件_勤務回数下限, their reports and
// the repairs that close them by same-day exchanges with members holding
// the shift more often than their own minimum.
#pragma once

#include "engine/engine_types.h"
#include "engine/exchange.h"

#include <QString>
#include <QtGlobal>

namespace ros {

class RunHost;

// On an explicit problem and roster.
int 勤務回数下限値(const Problem& p, qint32 s);
int 勤務回数集計(const Problem& p, const Roster& r, int m, qint32 s);
// The member furthest below the kind's minimum (first row on ties); 0 none.
int 最大不足メンバー(const Problem& p, const Roster& r, qint32 s);
// The report blocks without header, log or box.
QString 勤務回数下限不足(const Problem& p, const Roster& r);
QString 勤務回数下限Grp不足(const Problem& p, const Roster& r);
QString 勤務回数下限Grp不足明細(const Problem& p, const Roster& r, qint32 id, qint32 s, int c);
// One repair pass for 回数下限; true when it gave up on a kind. Both
// passes poll the stop request (the context's host) and end on it, the
// exchanges made so far kept (false for a stopped 回数下限 pass).
bool 勤務回数下限調整処理(const Problem& p, Roster& r, RunContext& c, SwapKept kept = nullptr);
// One repair pass for the group minimums; true when some member was short.
bool 勤務回数下限Grp調整処理(const Problem& p, Roster& r, RunContext& c, SwapKept kept = nullptr);

// The drivers, run by the creation run and by the menus alike. 回数下限:
// one repair pass and one loop of the optimiser in speed mode, when some
// member is short. The group minimums: up to the problem's
// minimumGroupTries repair passes while some member is short and no stop
// is requested, each followed by a random pass and the levelling (the
// roster shown after each). Each returns the report after the repair; with
// show the host is told the result ("調整完了！" or the report). A stop
// keeps the changes made so far in r.
QString 勤務回数下限調整(const Problem& p, Roster& r, RunContext& c, RunHost& host, bool show);
QString 勤務回数下限Grp調整(const Problem& p, Roster& r, RunContext& c, RunHost& host, bool show);
// What show tells: "調整完了！" when text is empty, else the report.
void ShowMinimumRepairResult(RunHost& host, const QString& text);

}  // namespace ros
