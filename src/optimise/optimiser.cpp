/*
 * Runs the optimiser's passes over a roster for a creation run and gives access to the best-shift
 * candidates. The optimising methods wrap the core routines in an OwnRun, whose constructor
 * readies the context and whose destructor adds up the statistics and puts the context back; the
 * roster is shown after that scope has closed. Candidates live in the store that store_ points to,
 * which is the object's own until KeepBestShiftsIn names another.
 */
#include "optimise/optimiser.h"
#include "optimise/optimiser_internal.h"

#include "common/main_window_services.h"
#include "common/msgbox.h"
#include "common/notices.h"
#include "common/logs.h"
#include "model/day_counting.h"
#include "engine/pass_support.h"
#include "engine/run_entries.h"
#include "engine/random_swap.h"
#include "engine/run_host.h"
#include "engine/run_progress.h"
#include "engine/work_day_adjust.h"
#include "engine/work_hours.h"
#include "model/creation_conditions.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "optimise/best_shift_store.h"
#include "optimise/moves.h"
#include "optimise/reports.h"
#include "platform/os/clock.h"

#include <algorithm>

#include <ctime>

namespace ros {

namespace optimiser_internal {

qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // The cast comes before the multiplication so that it is done in 64 bits: 2 s and 500 ns give
    // 2000000500.
    return static_cast<qint64>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void fillDayCeiling(const Problem& p, const Roster& r, std::vector<float>& days)
{
    // Row 0 stays 0, as member rows count from 1. Rows past the end of either array read as 0. A
    // plan of 20 with 22 days worked gives 22, with 18 worked it gives 20.
    days.assign(static_cast<size_t>(std::max(p.Mem_Rows, 0)) + 1, 0.0f);
    for (size_t m = 1; m < days.size(); ++m) {
        const float plan = m < p.Member_PlanDays.size() ? p.Member_PlanDays[m] : 0.0f;
        const float done = m < r.Member_DaySum.size() ? r.Member_DaySum[m] : 0.0f;
        days[m] = std::max(plan, done);
    }
}

}  // namespace optimiser_internal

namespace {

using optimiser_internal::fillDayCeiling;
using optimiser_internal::threadCpuNs;

// An optimiser run of a creation run on its own problem, roster and
// context: the tallies recounted, the day ceiling set, the host's progress
// window and notices, the adjustment step on the same state; the context's
// switches and the statistics as before on every way out.
class OwnRun {
public:
    // The comma expression recounts the tallies before run_ is built, so that it starts from fresh
    // sums. This relies on run_ being declared last, since members are initialised in declaration
    // order. start_ comes earlier, so the recount is part of the CPU time.
    OwnRun(const Problem& p, Roster& r, RunContext& c, RunHost& host, bool daysAdjustOff)
        : c_(c), ceilingBefore_(c.dayCeiling), daysOffBefore_(c.daysAdjustOff), start_(threadCpuNs()),
          run_((RecountStatistics(p, r), p), r, c)
    {
        // Can only switch the adjustment off: a context that has it off already keeps it off when
        // the argument is false.
        c.daysAdjustOff = daysAdjustOff || c.daysAdjustOff;
        fillDayCeiling(p, r, ceiling_);
        c.dayCeiling = &ceiling_;
        run_.progress = host.passProgress();
        run_.notice = [&host](const QString& text) { host.notice(text); };
        // Each branch adjusts twice, first with true and then with false, and only the second
        // count is returned. With neither adjustment on, the result is 0.
        run_.adjust = [&p, &r, &c, &host] {
            int n = 0;
            if (DaysAdjustOn(p, c)) {
                AdjustWorkDays(p, r, c, true, p.assignableKinds, host.passProgress());
                n = AdjustWorkDays(p, r, c, false, p.assignableKinds, host.passProgress());
            } else if (p.settings.Sw_勤務時間調整) {
                AdjustWorkHours(p, r, c, true, p.assignableKinds, host.passProgress());
                n = AdjustWorkHours(p, r, c, false, p.assignableKinds, host.passProgress());
            }
            return n;
        };
        OptimiserCounts& k = c.optimiser;
        // Several runs may share one context. Only the first records the terms before optimising;
        // each run overwrites the after values and adds its passes, exchanges and CPU time, so the
        // figures span them all.
        if (!k.seen) {
            const ObjectiveTerms t = run_.obj.terms();
            k.seen = true;
            k.before = t.t;
            k.beforeScore = t.score;
        }
    }
    // Runs on an exception too, so the context is not left pointing to ceiling_, which dies with
    // this object.
    ~OwnRun()
    {
        const ObjectiveTerms t = run_.obj.terms();
        const qint64 cpu = threadCpuNs() - start_;
        OptimiserCounts& k = c_.optimiser;
        k.passes += run_.passes;
        k.keptExchanges += run_.kept;
        k.after = t.t;
        k.afterScore = t.score;
        k.cpuNs += cpu;
        if (run_.progress) run_.progress->hide();
        c_.dayCeiling = ceilingBefore_;
        c_.daysAdjustOff = daysOffBefore_;
    }
    // A copy would leave dayCeiling pointing into another object and count the same run twice on
    // destruction.
    OwnRun(const OwnRun&) = delete;
    OwnRun& operator=(const OwnRun&) = delete;
    OptimiseRun& operator*() { return run_; }

private:
    RunContext& c_;
    const std::vector<float>* ceilingBefore_;
    bool daysOffBefore_;
    qint64 start_;
    std::vector<float> ceiling_;
    OptimiseRun run_;
};

// The optimiser of one run, with the run's best-shift candidates; the
// windows' view is one too, holding the candidates the runs published.
class Optimiser final : public OptimiserHooks {
public:
    bool built() const override { return true; }

    double OptimizeDayOffSwap(const Problem& p, Roster& r, RunContext& c, RunHost& host, int passes,
                              bool withShiftSwap) override
    {
        if (p.Type_Cnt + p.Mem_Cnt <= 0) return 0;
        if (passes <= 0) return 0;
        float score = 0;
        {
            // The inner block ends the OwnRun before the roster is shown, so by then the progress
            // window is hidden and the context restored. The runs below use the same scope.
            OwnRun run(p, r, c, host, false);
            score = OptimizeDayOffSwapCore(*run, passes, withShiftSwap);
        }
        host.showRoster(p, r, 1, p.Day_Cnt);
        host.notice(QString());
        return score;
    }

    double RunOptimization(const Problem& p, Roster& r, RunContext& c, RunHost& host, int passes) override
    {
        if (passes <= 0) return 0;
        c.StaffSecured = true;
        // A stop left over from an earlier step would otherwise be taken as a cancel of this run.
        // It is cleared again below, once the cancel is announced, so that it does not reach later
        // steps.
        host.clearStop(c);
        const bool background = host.setBackground(false);
        float score = 0;
        {
            OwnRun run(p, r, c, host, true);
            score = RunOptimizationCore(*run, passes);
        }
        host.setBackground(background);
        host.showRoster(p, r, 1, p.Day_Cnt);
        if (c.StopFlag) {
            host.clearStop(c);
            host.notice(QStringLiteral("最適化キャンセル"), 0, 0, 1000);
        }
        host.finishRosterSheet();
        return score;
    }

    double OptimizeLoop(const Problem& p, Roster& r, RunContext& c, RunHost& host, int limit, int lastDay, bool a,
                        double startScore) override
    {
        float score = 0;
        {
            OwnRun run(p, r, c, host, false);
            // The ros:: is needed because the member of the same name hides the namespace function
            // here.
            score = ros::OptimizeLoop(*run, limit, lastDay, a, static_cast<float>(startScore));
        }
        host.showRoster(p, r, 1, p.Day_Cnt);
        return score;
    }

    double 最適化ループ(const Problem& p, Roster& r, RunContext& c, RunHost& host, int limit, int member, int day, bool scoring,
                        double startScore) override
    {
        float score = 0;
        {
            OwnRun run(p, r, c, host, false);
            score = ros::最適化ループ(*run, limit, member, day, scoring, static_cast<float>(startScore));
        }
        host.showRoster(p, r, 1, p.Day_Cnt);
        return score;
    }

    double RunOptimizationReported(const Problem& p, Roster& r, RunContext& c, RunHost& host, int passes) override
    {
        if (passes <= 0) return 0;
        host.notice(QStringLiteral("最適化準備中"));
        RecountStatistics(p, r);
        const qint64 start = clock().msecs();
        // Has to be measured before the run, which changes r in place. The time shown is clock
        // time and includes this measurement, unlike the CPU time in the statistics.
        const ObjectiveParts before = ros::分散値内訳(p, r);
        const double score = RunOptimization(p, r, c, host, passes);
        host.notice(QString());
        const QString text = ros::分散値レポート(p, r, clock().msecs() - start, &before, QString()) + QStringLiteral("\r\n") +
                             ros::荷重パラメータ表示(p);
        host.ask(text, btn::OkOnly, QStringLiteral("完了"));
        host.logResult(text, true);
        c.creation.resultLog = text;
        host.setMenuEnabled(QStringLiteral("mnu実行結果ログ表示"), !text.isEmpty());
        return score;
    }

    void ベストシフト追加(const Problem& p, const Roster& r, RunContext& c, RunHost& host) override
    {
        ros::ベストシフト追加(*store_, p, r, c, host, [this, &host] { host.bestShiftsChanged(*this); });
    }

    QString 分散値レポート(const Problem& p, const Roster& r, qint64 elapsedMs, const QString& hint) override
    {
        return ros::分散値レポート(p, r, elapsedMs, nullptr, hint);
    }
    QString 荷重パラメータ表示(const Problem& p) override { return ros::荷重パラメータ表示(p); }

    // The best-shift store (best_shift_store.h).
    bool bestShiftStoreBuilt() const override { return true; }
    // Empties the store in place, so one set through KeepBestShiftsIn is emptied for its owner as
    // well.
    void ベストシフト初期化() override { *store_ = BestShiftStore{}; }
    int BestShiftCount() const override { return store_->BestShift_Cnt; }
    int BestShiftOkCount() const override { return store_->BestShift_OkCnt; }
    int BestShiftNgCount() const override { return store_->BestShift_NgCnt; }
    QString BestShiftValue(int i) const override { return BestShiftField(*store_, i, 0); }
    QString BestShiftMark(int i) const override { return BestShiftField(*store_, i, 21); }
    const Array2<qint32>* BestShiftCells(int i) const override { return ros::BestShiftCells(*store_, i); }
    void publishBestShifts(OptimiserHooks& shown) const override
    {
        // Two optimisers can share a store after KeepBestShiftsIn, and publishing it onto itself
        // is skipped. So is a target of another class, for which BestShiftStoreOf gives null.
        if (BestShiftStore* to = BestShiftStoreOf(shown); to && to != store_) PublishBestShifts(*to, *store_);
    }
    void ShowBestShiftList() override { ShowBestShiftListWindow(*store_); }
    BestShiftStore* store() { return store_; }
    void useStore(BestShiftStore& st) { store_ = &st; }

private:
    BestShiftStore own_;
    // Not owned once useStore has redirected it. Candidates already in own_ are not carried over.
    BestShiftStore* store_ = &own_;
};

}  // namespace

void RandomSwapRepeat(const Problem& p, Roster& r, RunContext& c, RunHost& host, int n, bool withTwoDay)
{
    host.clearStop(c);
    host.notice(QStringLiteral("ランダム入替中"));
    for (int i = 1; i <= n; ++i) {
        host.notice(QStringLiteral("ランダム入替中 ") + QString::number(i) + QLatin1Char('/') + QString::number(n));
        RandomSwapPass(p, r, c, p.Day_Cnt, p.StartIdx, withTwoDay, nullptr);
        host.showRoster(p, r, 1, p.Day_Cnt);
        if (c.StopFlag) break;
    }
    host.notice(QStringLiteral("後処理中・・・・"));
}
BestShiftStore* BestShiftStoreOf(OptimiserHooks& o)
{
    auto* own = dynamic_cast<Optimiser*>(&o);
    return own ? own->store() : nullptr;
}

void KeepBestShiftsIn(OptimiserHooks& o, BestShiftStore& st)
{
    if (auto* own = dynamic_cast<Optimiser*>(&o)) own->useStore(st);
}

void InstallOptimiser()
{
    setOptimiserMaker([]() -> std::unique_ptr<OptimiserHooks> { return std::make_unique<Optimiser>(); });
    SetRestWorkExchanges([](const Problem& p, Roster& r, RunContext& c, int m, int d) {
        // Built directly, so this single exchange goes without OwnRun's recount, day ceiling,
        // progress window and statistics.
        OptimiseRun o(p, r, c);
        休み勤務交換(o, m, d, false, 0);
    });
}

}  // namespace ros
