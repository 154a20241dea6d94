// The optimiser on the loaded model: its runs as the menus and the weights
// window start them, the figures and reports of the loaded roster, the
// single-day exchange tools and the best-shift entry of the loaded roster.
//
// The runs: the current state collected from the sheet, the problem
// built, the run on a copy of the loaded roster through the installed host,
// the copy published into the model (whether a stop came or not: every
// exchange kept leaves a valid roster), then the sheet's rest symbols and
// colours and the final report.
#pragma once

#include "optimise/objective.h"
#include "optimise/reports.h"

#include <QString>
#include <QtGlobal>

namespace ros {

struct BestShiftStore;
class OptimiserHooks;
struct OptimiserCounts;

// The windows' view of the optimiser between runs: the best-shift
// candidates the runs the program started published (the list window, the
// restore command, the caption), and the reports of a finished run. Made
// afresh when another optimiser is installed.
OptimiserHooks& optimiser();
// Its candidates (they outlive a view made afresh), and field f of
// candidate k of them.
BestShiftStore& shownBestShifts();
QString BestShiftField(int k, int f);


// What the last runs the program started did, for the benchmark and the
// reports: accumulated until ResetOptimiserStats.
struct OptimiserStats {
    qint64 passes = 0;          // OptimizePass calls
    qint64 keptExchanges = 0;   // scored exchanges kept
    qint64 cpuNs = 0;           // thread CPU time spent in the runs
    bool seen = false;          // a run started since the reset
    ObjectiveTerms before;      // at the start of the first run
    ObjectiveTerms after;       // at the end of the last run
};
OptimiserStats& optimiserStats();
void ResetOptimiserStats();
// What one run's optimiser counted (RunContext::optimiser) added to them:
// the layer that starts a run adds its counts when the run is over, so that
// a run itself writes only its own context.
void AddToOptimiserStats(const OptimiserCounts& k);

// Up to passes passes of rest exchanges (followed by the shift exchanges
// when withShiftSwap); quiet leaves the state, the sheet's colours and the
// report alone. The final score.
double MenuOptimizeDayOffSwap(int passes, bool quiet, bool withShiftSwap);
// Up to passes repetitions of the shift-exchange optimiser, the work-day
// adjustment off; the report is logged as the run's result.
double MenuRunOptimization(int passes, bool quiet);
// n passes of random same-day exchanges over the adjustable days (with
// rest/work two-day exchanges when withTwoDay), with notices, the sheet
// finished, the final report "ランダム入替完了" and the result log: the
// "ランダム入替" command of the weights window.
void RandomSwap(int n, bool withTwoDay);

// The score of the loaded roster (each member's work-day shortfall
// stored in column 33 of Member_Sum), and the terms as the reports show
// them (optimise/objective.h), on the loaded model.
float 分散値計算();
float 各勤務日数分散_今期(qint32 kind);
float 各勤務日数分散_累計(qint32 kind);
float 優先勤務分散_今期();
float 優先勤務分散_累計();
float 休日勤務分散_今期();
float 休日勤務分散_累計();
float 休み曜日分散_今期();
qint16 単勤単休総数(const QString& kind);
float 単勤単休分散(const QString& kind);

// The report parts and the debug dump of the loaded roster
// (optimise/reports.h).
ObjectiveParts 分散値内訳();
QString 配列ダンプ();
// The objective report of the current roster (brought up to date from the
// workbook first when one is open), shown in a box and written to
// log_result.txt; the menu of the result log follows the file.
void 処理結果表示();

// The single-day exchange tools, asking through the message boxes.
void 単日勤務入替();
void 単日休み入替();

// The loaded roster as a best-shift candidate, with the installed host.
void ベストシフト追加();

}  // namespace ros
