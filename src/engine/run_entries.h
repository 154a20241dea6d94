// The entry points the creation run calls into features that are built
// elsewhere or later: the optimiser and the best-shift store (through the
// hooks the optimiser installs), and the repairs of the flexible staff,
// the minimum counts, the priority assignment and the warning summary.
// Each first does what its feature would do with nothing to do (the
// feature's own first test); otherwise it tells once per run that the
// feature is missing, and the run goes on with the roster as it is.
#pragma once

#include "engine/count_minimum.h"
#include "engine/flex_staff.h"
#include "engine/priority_assign.h"
#include "engine/warnings.h"
#include "engine/run_host.h"

#include <QString>
#include <QtGlobal>

namespace ros {

// What the optimiser installs. The defaults tell that it is missing.
class OptimiserHooks {
public:
    virtual ~OptimiserHooks() = default;
    virtual bool built() const { return false; }
    // The optimiser's steps of a creation run, on the run's own problem,
    // roster and context; what they show goes through host. The final
    // score.
    // Up to passes passes of rest exchanges.
    virtual double OptimizeDayOffSwap(const Problem& p, Roster& r, RunContext& c, RunHost& host, int passes,
                                      bool withShiftSwap);
    // Up to passes repetitions of the shift-exchange optimiser, with the
    // work-day adjustment off; a stop during it is taken back
    // ("最適化キャンセル").
    virtual double RunOptimization(const Problem& p, Roster& r, RunContext& c, RunHost& host, int passes);

    // The best-shift store: without it best-shift mode runs as off.
    virtual bool bestShiftStoreBuilt() const { return false; }
    virtual void ベストシフト初期化() {}
    virtual int BestShiftCount() const { return 0; }
    virtual int BestShiftOkCount() const { return 0; }
    virtual int BestShiftNgCount() const { return 0; }
    // Column 0 (ranking value as text) and column 21 ("?" or "") of
    // candidate i, 1..BestShiftCount().
    virtual QString BestShiftValue(int i) const;
    virtual QString BestShiftMark(int i) const;
    // Put candidate i into Time_Table; false when there is none.
    virtual bool LoadBestShift(int i);
    virtual void ShowBestShiftList();

    // --- the creation run's other optimiser steps on its own state
    // The optimiser's loop over days 1..lastDay (a: the rest exchanges
    // too) and its loop on member's run from day; the score.
    virtual double OptimizeLoop(const Problem& p, Roster& r, RunContext& c, RunHost& host, int limit, int lastDay, bool a,
                                double startScore);
    virtual double 最適化ループ(const Problem& p, Roster& r, RunContext& c, RunHost& host, int limit, int member, int day,
                                bool scoring, double startScore);
    // RunOptimization with its final report shown (a box titled "完了")
    // and written as the run's result log (host.logResult and
    // c.creation.resultLog).
    virtual double RunOptimizationReported(const Problem& p, Roster& r, RunContext& c, RunHost& host, int passes);
    // r as a best-shift candidate with its figures and warnings; the
    // restore menu item and the status bar through host.
    virtual void ベストシフト追加(const Problem& p, const Roster& r, RunContext& c, RunHost& host);
    // The summary of a finished run elapsedMs long, and the weight block.
    virtual QString 分散値レポート(const Problem& p, const Roster& r, qint64 elapsedMs, const QString& hint);
    virtual QString 荷重パラメータ表示(const Problem& p);
};

OptimiserHooks& optimiser();
// Install the optimiser's hooks (nullptr puts the defaults back).
void setOptimiser(OptimiserHooks* h);

// Repairs of the creation run.
// The flexible-staff driver and one-day repair are in flex_staff.h, the
// minimum-count drivers in count_minimum.h.

}  // namespace ros
