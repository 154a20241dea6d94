// The repairs, passes, scans and swap checks on the loaded model, for the
// callers that do not run on their own problem and roster yet (the
// creation run's steps, the optimiser's legacy entries, the windows and
// the tests): each runs the engine's core form on the process-wide model
// and brings the roster sheet up to date the way the caller expects.
#pragma once

#include "engine/pass_progress.h"
#include "engine/scans.h"
#include "platform/os/array2.h"

#include <QString>
#include <QtGlobal>

#include <vector>

namespace ros {

// The sheet's range Time_Table from Time_Table (one block write); nothing
// when no workbook is open (a headless run).
void WriteRosterRange();

// --- flexible staff
// The report with the priority mark of the settings; one day's repair, the
// cell written to the sheet when writeCells; the creation attempt's form
// (no sheet writes, no tallies). The driver is the engine's, run on a
// problem of its own (engine/flex_staff.h).
QString フレックス割当チェック();
int フレックス要員調整処理(int d, bool writeCells, bool noTally);
void フレックス要員調整処理(int d);

// --- minimum counts
// The reports (written to the warning log with log, shown with show) and
// the passes (the sheet's cells following each exchange, recoloured with
// writeSheet). The drivers are the engine's (engine/count_minimum.h).
int 最大不足メンバー(qint32 s);
QString 勤務回数下限不足(bool log, bool show);
QString 勤務回数下限Grp不足();
bool 勤務回数下限調整処理(bool writeSheet);
bool 勤務回数下限Grp調整処理(bool writeSheet);

// --- priority assignment
// The sheet's cells follow each exchange. The driver is the engine's
// (engine/priority_assign.h).
bool 優先GRP有無();
void 優先割当処理();

// --- work days
float RemainingWorkDays(int m);
// Table rows 1..n: column 1 the day, column 2 the surplus.
int CandidateDayList(Array2<qint32>& table);
int CandidateDayAt(int k);
bool SingleDayRisk(int m, int d);
// The work-day adjustment on the current roster; the sheet is not written.
int AdjustWorkDays(bool avoidSingles, const std::vector<qint32>& kinds, PassProgress* progress = nullptr);
// The levelling on the current roster, the sheet's cells written as
// exchanges stand; with restoreDisplay the sheet's display is switched
// back on.
bool 勤務日数平準化(bool restoreDisplay);
void 勤務日数過不足一覧(Array2<qint32>& table);

// --- random exchanges
// The pass on the loaded model; the sheet's roster range is rewritten from
// memory at the end.
void RandomSwapPass(int L, int F, bool t);

// --- work hours
// The sheet's roster range is written once at the end, also after a stop.
int AdjustWorkHours(bool avoidSingles, PassProgress* progress = nullptr);

// --- scans on the current roster
// Without noReload the sequence rules, the roster from the sheet and the
// previous-period blocks are read again first.
int ConsecutiveWorkScan(std::vector<WorkRunEntry>& list, bool noReload);
int ConsecutiveOffScan(std::vector<OffRunEntry>& list);
QString RuleViolationScan(int& toDay, int& fromDay);
// Without noReload the conditions and the roster are reloaded first.
QString HissuPatternScan(bool noReload);

// --- the candidate table and the swap check on the current problem and roster
void BuildCandidateTable(Array2<qint32>& table, int count, int d, qint32 s);
qint32 CandidateBalanceValue(int m, int d, qint32 s);
qint16 入替可否判定(const QString& mode, int d, int a, int b, qint32& reason);
QString 理由コード名称(qint32 v, qint32& code, qint32& secondId, qint32& firstId);

}  // namespace ros
