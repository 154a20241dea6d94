// The optimiser's local-search moves, its loop and passes, and the cores
// of its runs, on an explicit problem, roster and run context. A trial
// exchange is kept when the swap check allows it and it lowers the score.
// The score is the cheaper question, so a scored trial asks the run's
// Objective what the exchange would score without making it (most trials
// end at its estimate); only a trial that would lower the score is made in
// full (the two members' tallies) and put to the check. A refused or unwanted exchange is undone
// at once, so the roster is consistent whenever a move returns, also after
// a stop request.
//
// The moves change the roster in memory only; the callers on the loaded
// model write the sheet's roster range from it after each pass.
#pragma once

#include "engine/engine_types.h"
#include "engine/swap_check.h"
#include "model/roster.h"
#include "optimise/objective.h"

#include <QtGlobal>

#include <array>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace ros {

class PassProgress;

struct OptimiseRun {
    OptimiseRun(const Problem& problem, Roster& roster, RunContext& context);

    const Problem& p;
    Roster& r;
    RunContext& c;
    Objective obj;
    PassProgress* progress = nullptr;
    // The adjustment step of the loop (returns what AdjustWorkDays or
    // AdjustWorkHours returns); none in a headless run.
    std::function<int()> adjust;
    // The notice of each repetition of the runs ("最適化(勤務交換)中・・・",
    // "最適化(休み交換)中・・・", with "i/n" when n > 1); none headless.
    std::function<void(const QString&)> notice;

    // Counts for reports and the benchmark.
    qint64 kept = 0;    // scored exchanges kept
    qint64 passes = 0;  // OptimizePass calls
    // Scratch of the same-day move, sized once for the members: the
    // partners put to the objective's first bound, their verdicts, and by
    // member whether its trial is spared.
    std::vector<int> partners;
    std::vector<char> settled;
    std::vector<char> spared;

    float score() const { return obj.score(); }
    void exchange(int a, int b, int d) { obj.exchange(p, r, a, b, d); }
    // The exchange without the objective: for a trial that the swap check
    // decides first. The objective stays right only when the same exchange
    // is undone the same way, or told with exchanged(), before it is asked
    // again.
    void rawExchange(int a, int b, int d);
    // The two cells alone, tallies untouched: for a trial that only the
    // objective scores. Swapped back before anything reads the tallies.
    void swapCells(int a, int b, int d) { std::swap(r.Time_Table(a, d), r.Time_Table(b, d)); }
    // Tell the objective of raw exchanges of a and b on d1 (and d2) made
    // since it last counted; the same call after undoing them tells it back.
    void exchanged(int a, int b, int d1, int d2 = 0) { obj.exchanged(p, r, a, b, d1, d2); }
    // The score with the cells of a and b exchanged on d1 (and d2), the
    // roster and the objective left as they are; a score surely not below
    // bound may come back as bound itself. firstTaken as Objective::trialScore.
    float trialScore(int a, int b, int d1, int d2, float bound, bool firstTaken = false);
    // The swap check on the roster as it stands (the exchange made;
    // pairedDay as 入替可否判定's).
    bool allowed(SwapMode mode, int d, int a, int b, int pairedDay = 0);
    // True when the check would refuse the exchange of a and b on d for a
    // reason that the day's own cells decide (a shift of a required
    // next-day pattern, a reservation, an impossible shift), in any mode:
    // asked before the exchange, it spares the exchange and its undo.
    bool surelyRefused(int d, int a, int b) const;
    // surelyRefused in two steps, for one member's many partners on a day:
    // what a's own cell on d gives (its shift, whether no exchange may move
    // it, its impossible shifts, its shift's bit in such a mask), then the
    // question of each partner b.
    struct OwnCell {
        qint32 s = 0;
        bool fixed = false;
        qint32 impossible = 0;
        qint32 bit = 0;
    };
    OwnCell ownCell(int d, int a) const;
    bool partnerRefused(const OwnCell& a, int d, int b) const;
    // The part of surelyRefused that a's own cell on d decides (a shift of a
    // required next-day pattern, a reservation): true refuses every partner.
    bool ownCellRefused(int d, int a) const;
    // True when the check in day-count mode would surely refuse the
    // exchange of m and partner on d1 (and d2 when not 0) because m's day
    // sum would exceed its planned days. Worked out from the tallies as the
    // exchange would leave them, only where every value adds exactly.
    bool overPlanAfter(int m, int partner, int d1, int d2 = 0) const;
    // cellRulesRefuse for the exchange of a and b on d1 (and d2), the
    // cells swapped for the question and back.
    bool cellsRefuse(int a, int b, int d1, int d2 = 0);
    // The quick refusals asked before the exchange of a and b on d1 (and
    // d2) is made for the check: either member over its planned days, or a
    // rule on the cells alone. True spares the exchange, the check and the
    // undo.
    bool refusedUnmade(int a, int b, int d1, int d2 = 0);
    // The run's stop request, read in the moves' innermost loops.
    bool stopped() const { return *stop_; }
    void yield();
    bool rest(int m, int d) const
    {
        const qint32 s = r.Time_Table(m, d);
        return (s >= 0 && s <= 31) ? restSmall_[static_cast<size_t>(s)] : restOther(s);
    }

private:
    const bool* stop_;
    bool restOther(qint32 s) const;
    // Cell (m, d) of a table, 0 outside it.
    qint32 cellOf(const Array2<qint32>& t, int m, int d) const;
    // Shift s's position's bit in an impossible-shift mask.
    qint32 kindBitOf(qint32 s) const;
    // With the cells of a and b swapped on the days ds (the tallies left as
    // they were): true when the check in day-count mode surely refuses the
    // exchange for a rule that reads the cells alone, asked of each
    // member's new cell on each day: a next-day prohibition, the work run
    // through the day, the weekly work-day count.
    bool cellRulesRefuse(std::initializer_list<int> ds, int a, int b) const;
    std::array<bool, 32> inPattern_{};  // by shift number: named by a required next-day pattern
    std::array<bool, 32> restSmall_{};  // by shift number: a rest
    std::array<qint32, 32> kindBit_{};  // by shift number: its position's bit in an impossible-shift mask
    bool direct_ = false;               // the cells, reservations and impossible shifts hold every member and day
};

// The best same-day exchange for member m on day d against score s: the
// new score, or s when none is kept.
float 勤務交換最良(OptimiseRun& o, int m, int d, float s);
// Rest/work two-day exchanges of resting member p on day q (see the
// source for the details); the best score, or b.
float 休み勤務交換(OptimiseRun& o, int p, int q, bool scoring, float b);
// n repetitions of 休み勤務交換 for (m, d), or for a random member over all
// adjustable days when m is 0.
float 最適化ループ(OptimiseRun& o, int n, int m, int d, bool scoring, float s);
// Breaks rest runs longer than 連続休み日数上限; true when a cell changed.
bool 連続休み分割(OptimiseRun& o);

// One pass of best exchanges over the days StartIdx..L in a shuffled order.
float OptimizePass(OptimiseRun& o, int L, float s);
// Up to n passes while a pass lowers the score by 0.1 or more.
float OptimizeLoop(OptimiseRun& o, int n, int L, bool a, float s0);

// The cores of the runs (no notices, no sheet).
float OptimizeShiftSwapCore(OptimiseRun& o);
float OptimizeDayOffSwapCore(OptimiseRun& o, int n, bool thenShiftSwap);
float RunOptimizationCore(OptimiseRun& o, int n);

}  // namespace ros
