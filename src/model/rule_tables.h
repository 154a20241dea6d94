// The rule tables in the form the checks read them (compiled_rules.h),
// built from the model's tables (Type_Table, Member_Table, DayBefore_Table,
// Kinsi_Table, Hissu_Table, CombNg_Table, CombMust_Table, the period, the
// per-member rule texts of the settings). A Problem from BuildProblem
// carries them ready; the model's own copy (gModel.rules) is rebuilt by
// PrepareRuleTables, which the condition loaders call.
//
// Whoever replaces one of those source tables in gModel calls
// InvalidateRuleTables() (the condition loaders rebuild at once). As a
// safety net CurrentProblem() also rebuilds when a count they were built
// with (kinds, members, days, sequence rows, combination rules, period
// start) no longer matches.
#pragma once

#include "model/compiled_rules.h"
#include "model/model_state.h"

#include <QString>
#include <QtGlobal>

#include <vector>

namespace ros {

struct Roster;
struct Problem;

// The tables compiled from gModel as it stands.
RuleTables CompileRuleTables();
// gModel.rules compiled from gModel as it stands.
void PrepareRuleTables();
// Mark gModel.rules out of date; the next adapter call rebuilds them.
void InvalidateRuleTables();
// Whether tables no longer fit the problem's counts (the safety net).
bool RuleTablesStale(const RuleTables& r, const Problem& p);

// The adapters' tables: CurrentProblem().rules.
const RuleTables& rules();

// Member tally of one cell, exactly as メンバー集計設定 counts it.
void TallyCell(const Problem& p, Roster& roster, int m, qint32 q, int d, int c);

// Rows of a mask table whose masks are not a single known kind: the
// required pairs whose first mask, or whose non-zero second mask, names
// no kind. Found when the conditions load.
std::vector<int> InvalidHissuRows();

}  // namespace ros
