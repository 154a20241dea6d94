// The entry points the creation run calls into features of higher layers:
// the optimiser and the best-shift store (through the interface the
// optimiser installs), and the headers of the repairs of the flexible
// staff, the minimum counts, the priority assignment and the warning
// summary.
#pragma once

#include "engine/count_minimum.h"
#include "engine/flex_staff.h"
#include "engine/priority_assign.h"
#include "engine/warnings.h"
#include "engine/run_host.h"

#include "platform/os/array2.h"

#include <QString>
#include <QtGlobal>

#include <memory>

namespace ros {

// The optimiser as the creation run and the sheet's commands see it. The
// optimiser library installs the real one (setOptimiserMaker); these
// defaults do what the optimiser does with nothing to do (no exchange is
// made, no candidate kept), for code built without it. The windows' view of
// the optimiser (the candidates a run published last) is one of these too,
// kept by the sheet's side (sheet_runs/loaded_optimiser.h).
class OptimiserHooks : public RunPart {
public:
    ~OptimiserHooks() override = default;
    virtual bool built() const { return false; }
    // The optimiser's steps of a creation run, on the run's own problem,
    // roster and context; what they show goes through host. The final
    // score.
    // Up to passes passes of rest exchanges.
    virtual double OptimizeDayOffSwap(const Problem&, Roster&, RunContext&, RunHost&, int /*passes*/,
                                      bool /*withShiftSwap*/)
    {
        return 0;
    }
    // Up to passes repetitions of the shift-exchange optimiser, with the
    // work-day adjustment off; a stop during it is taken back
    // ("最適化キャンセル").
    virtual double RunOptimization(const Problem&, Roster&, RunContext&, RunHost&, int /*passes*/) { return 0; }

    // The best-shift candidates of the run (of the windows' view: those
    // the runs published); without the store best-shift mode runs as off.
    virtual bool bestShiftStoreBuilt() const { return false; }
    virtual void ベストシフト初期化() {}
    virtual int BestShiftCount() const { return 0; }
    virtual int BestShiftOkCount() const { return 0; }
    virtual int BestShiftNgCount() const { return 0; }
    // Column 0 (ranking value as text) and column 21 ("?" or "") of
    // candidate i, 1..BestShiftCount().
    virtual QString BestShiftValue(int) const { return QString(); }
    virtual QString BestShiftMark(int) const { return QString(); }
    // The cells of candidate i; nullptr when there is none.
    virtual const Array2<qint32>* BestShiftCells(int) const { return nullptr; }
    // The candidates of this run into shown, the windows' view (the list
    // window, the restore command); the sheet's host calls it.
    virtual void publishBestShifts(OptimiserHooks& /*shown*/) const {}
    // The list window on these candidates.
    virtual void ShowBestShiftList() {}

    // --- the creation run's other optimiser steps on its own state
    // The optimiser's loop over days 1..lastDay (a: the rest exchanges
    // too) and its loop on member's run from day; the score.
    virtual double OptimizeLoop(const Problem&, Roster&, RunContext&, RunHost&, int /*limit*/, int /*lastDay*/,
                                bool /*a*/, double startScore)
    {
        return startScore;
    }
    virtual double 最適化ループ(const Problem&, Roster&, RunContext&, RunHost&, int /*limit*/, int /*member*/,
                                int /*day*/, bool /*scoring*/, double startScore)
    {
        return startScore;
    }
    // RunOptimization with its final report shown (a box titled "完了")
    // and written as the run's result log (host.logResult and
    // c.creation.resultLog).
    virtual double RunOptimizationReported(const Problem& p, Roster& r, RunContext& c, RunHost& host, int passes)
    {
        return RunOptimization(p, r, c, host, passes);
    }
    // r as a best-shift candidate with its figures and warnings; the
    // restore menu item, the status bar and the windows' list through
    // host.
    virtual void ベストシフト追加(const Problem&, const Roster&, RunContext&, RunHost&) {}
    // The summary of a finished run elapsedMs long, and the weight block.
    virtual QString 分散値レポート(const Problem&, const Roster&, qint64 /*elapsedMs*/, const QString& hint) { return hint; }
    virtual QString 荷重パラメータ表示(const Problem&) { return QString(); }
};

// The optimiser of run c, its best-shift candidates included: made by the
// installed maker the first time the run asks for it, and gone with the
// context. Two runs never share one.
OptimiserHooks& optimiser(RunContext& c);
// A new optimiser of the installed kind, with no candidates.
std::unique_ptr<OptimiserHooks> MakeOptimiser();
// Installs the maker of the optimiser (nullptr puts the defaults back).
using OptimiserMaker = std::unique_ptr<OptimiserHooks> (*)();
void setOptimiserMaker(OptimiserMaker make);
// How many times a maker was installed: an optimiser kept beyond one run
// (the windows' view) is made afresh when this changes.
quint64 OptimiserMakerChanges();

// Repairs of the creation run.
// The flexible-staff driver and one-day repair are in flex_staff.h, the
// minimum-count drivers in count_minimum.h.

}  // namespace ros
