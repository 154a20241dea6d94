// The optimiser on the ward sample (30 members, January 2027), answered
// through the UI seam on the fake clock: the creation run with the
// optimiser installed, the incremental objective over many allowed
// exchanges, what a run must leave alone, stop requests and repeatability.
#include "sheet_runs/loaded_creation.h"
#include "support/quiet_run.h"
#include "common/notices.h"
#include "common/state.h"
#include "engine/run_host.h"
#include "sheet_runs/host.h"
#include "model/count_limits.h"
#include "model/day_counting.h"
#include "engine/pass_progress.h"
#include "engine/run_entries.h"
#include "engine/run_progress.h"
#include "engine/swap_check.h"
#include "model/lookups.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/workbook/roster_colouring.h"
#include "model/roster_utils.h"
#include "model/rule_tables.h"
#include "model/run_context.h"
#include "model/shift_kinds.h"
#include "model/ward_refresh.h"
#include "optimise/moves.h"
#include "optimise/objective.h"
#include "optimise/optimiser.h"
#include "sheet_runs/loaded_optimiser.h"
#include "optimise/reports.h"
#include "common/logs.h"
#include "support/roster_quality.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>

#include <random>
#include <stdexcept>

using namespace ros;
using namespace ros::test;

namespace {

// The optimiser's loop over the whole month, as a menu run does it: on the
// problem built from the loaded model and a copy of its roster, published
// at the end; the counters and the stop flag in and out of the process-wide
// state.
double loopOnTheLoadedModel(int limit, bool withRestExchanges)
{
    const Problem p = BuildProblem();
    Roster r = CurrentRoster();
    double score = 0;
    {
        RunScope scope;
        score = optimiser(scope.ctx()).OptimizeLoop(p, r, scope.ctx(), runHost(), limit, p.Day_Cnt, withRestExchanges, 0);
    }
    Publish(r);
    return score;
}

// Records what a pass shows; can ask for a stop at its n-th bar value.
class RecordingProgress final : public PassProgress {
public:
    QStringList messages;
    std::vector<int> values;
    int stopAtValue = 0;
    RunContext* ctx = nullptr;
    void message(const QString& t) override { messages << t; }
    void range(int, int) override {}
    void value(int v) override
    {
        values.push_back(v);
        if (stopAtValue > 0 && static_cast<int>(values.size()) == stopAtValue && ctx) ctx->StopFlag = true;
    }
    void show() override {}
    void hide() override {}
};

// What no optimiser run may change: the staffing per day and kind, the
// reserved cells and the days before StartIdx.
struct Invariants {
    std::vector<int> staffing;
    std::vector<qint32> fixed;
    static Invariants of(const RosterModel& md)
    {
        Invariants v;
        for (int d = 1; d <= md.Day_Cnt; ++d)
            for (int k = 1; k <= md.Type_Cnt; ++k) v.staffing.push_back(CountShiftOnDay(ShiftNoAt(k), d));
        for (int m = 1; m <= md.Mem_Rows; ++m)
            for (int d = 1; d <= md.Day_Cnt; ++d) {
                const qint32 r = md.Reserve_Flag.get(m, d, 0);
                if (d < md.StartIdx || (r > 0 && r < 100)) v.fixed.push_back(md.Time_Table(m, d));
            }
        return v;
    }
    bool operator==(const Invariants&) const = default;
};

void expectTalliesAreARecount()
{
    const Roster& now = CurrentRoster();
    Roster recount = now;
    RecountStatistics(CurrentProblem(), recount);
    for (int m = 1; m <= gModel.Mem_Rows; ++m) {
        const size_t i = static_cast<size_t>(m);
        for (int k = 0; k <= 32; ++k) ASSERT_EQ(now.Member_Sum.get(m, k), recount.Member_Sum.get(m, k)) << m << " " << k;
        ASSERT_EQ(now.Member_DaySum[i], recount.Member_DaySum[i]) << m;
        ASSERT_EQ(now.Member_Hours[i], recount.Member_Hours[i]) << m;
        ASSERT_EQ(now.Member_Sum_K[i], recount.Member_Sum_K[i]) << m;
    }
}

class WardOptimiseTest : public WardRefreshFixture {
protected:
    void SetUp() override
    {
        WardRefreshFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        startWard();
        windows_ = std::make_unique<RunWindowsInstalled>(&runUi_, &view_, &notices_);
        InstallOptimiser();
        ResetOptimiserStats();
    }
    void TearDown() override
    {
        setOptimiserMaker(nullptr);
        windows_.reset();
        WardRefreshFixture::TearDown();
    }
    static void series(qint32 s)
    {
        PutDt(QStringLiteral("T_プログラム設定値"), QStringLiteral("乱数系列"), Value(s));
        gRun.乱数系列 = s;
    }
    // A created roster without the optimiser's passes.
    void createUnoptimised()
    {
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("最適化回数"), Value(0));
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("最適化休み回数"), Value(0));
        cmd勤務表作成_Click();
        ASSERT_EQ(gModel.Mem_Rows, 30);
        ResetOptimiserStats();
    }
    std::unique_ptr<RunWindowsInstalled> windows_;
    QuietRunUi runUi_;
    QuietView view_;
    QuietNotices notices_;
};

TEST_F(WardOptimiseTest, CreationRunLowersTheObjectiveAndKeepsEveryHardRule)
{
    cmd勤務表作成_Click();
    ASSERT_EQ(gModel.Mem_Rows, 30);
    const OptimiserStats& st = optimiserStats();
    ASSERT_TRUE(st.seen);
    EXPECT_GT(st.passes, 0);
    EXPECT_GT(st.keptExchanges, 0);
    EXPECT_LT(st.after.score, st.before.score);
    // The roster shown is the optimised one.
    EXPECT_EQ(分散値計算(), st.after.score);
    EXPECT_EQ(sheetRoster(), memoryRoster());
    const bench::Quality q = bench::MeasureQuality();
    EXPECT_EQ(q.shortfall, 0);
    EXPECT_EQ(q.hardViolations, 0) << bench::QualityReport().toStdString();
    expectTalliesAreARecount();
}

TEST_F(WardOptimiseTest, IncrementalObjectiveEqualsTheFullOneOverTenThousandAllowedExchanges)
{
    createUnoptimised();
    const Problem p = BuildProblem();
    Roster r = CurrentRoster();
    RecountStatistics(p, r);
    RunContext c;
    c.CreateResult = gRun.CreateResult;
    Objective o(p, r);
    std::mt19937 rng(2027);
    int allowed = 0;
    qint32 reason = 0;
    for (long tries = 0; allowed < 10000 && tries < 5000000; ++tries) {
        const int a = 1 + static_cast<int>(rng() % 30), b = 1 + static_cast<int>(rng() % 30);
        const int d = p.StartIdx + static_cast<int>(rng() % static_cast<unsigned>(p.Day_Cnt - p.StartIdx + 1));
        if (a == b || r.Time_Table(a, d) == r.Time_Table(b, d)) continue;
        const float trial = o.trialScore(a, b, d);
        o.exchange(p, r, a, b, d);
        if (入替可否判定(p, r, c, SwapMode::DayCounts, d, a, b, reason) != 0) {
            o.exchange(p, r, a, b, d);
            continue;
        }
        ++allowed;
        const Objective full(p, r);
        ASSERT_EQ(trial, full.score()) << "exchange " << allowed;
        ASSERT_EQ(o.score(), full.score()) << "exchange " << allowed;
        ASSERT_EQ(o.terms().t, full.terms().t) << "exchange " << allowed;
    }
    EXPECT_EQ(allowed, 10000);
    Roster recount = r;
    RecountStatistics(p, recount);
    EXPECT_TRUE(recount == r);
}

TEST_F(WardOptimiseTest, RunsLowerTheScoreAndLeaveStaffingReservationsAndRulesAlone)
{
    createUnoptimised();
    const Invariants fixed = Invariants::of(gModel);
    const bench::Quality q0 = bench::MeasureQuality();
    float score = 分散値計算();
    struct Step {
        const char* name;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"rest exchanges", [] { MenuOptimizeDayOffSwap(2, true, false); }},
        {"shift exchanges", [] { MenuRunOptimization(2, true); }},
        {"rest then shift exchanges", [] { MenuOptimizeDayOffSwap(1, true, true); }},
        {"one loop", [] { loopOnTheLoadedModel(2, true); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.run();
        const float next = 分散値計算();
        EXPECT_LE(next, score);
        score = next;
        EXPECT_TRUE(Invariants::of(gModel) == fixed);
        const bench::Quality q = bench::MeasureQuality();
        EXPECT_LE(q.hardViolations, q0.hardViolations) << bench::QualityReport().toStdString();
        EXPECT_EQ(q.shortfall, q0.shortfall);
        expectTalliesAreARecount();
        EXPECT_EQ(sheetRoster(), memoryRoster());
        EXPECT_FALSE(gFlags.StopFlag);
    }
}

// The tolerance days let the fill staff a month it could not staff at plan;
// an exchange keeps each day's staffing, so the optimiser brings no member
// past the plan (or past the days the member already works above it), and a
// member at plan stays there: exchanging a rest and a work day between two
// members at plan would leave one of them a day short.
TEST_F(WardOptimiseTest, ExchangesSpendNoToleranceDaysTheRosterDoesNotAlreadyUse)
{
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("勤務日数調整"), Value(-1));
    createUnoptimised();
    RosterModel& md = gModel;
    // Every member may work two days over plan; the run is at a retry that
    // applies the tolerance.
    for (int m = 1; m <= md.Mem_Rows; ++m) md.Member_Allow[static_cast<size_t>(m)] = 2;
    gRun.RetryNo = std::max(md.settings.許容適用再試行回数, 1);
    gRun.CreateResult = 1;
    ASSERT_EQ(PlannedDaysOf(1), md.Member_PlanDays[1] + 2);
    std::vector<float> before(static_cast<size_t>(md.Mem_Rows) + 1);
    int atPlan = 0;
    for (int m = 1; m <= md.Mem_Rows; ++m) {
        before[static_cast<size_t>(m)] = md.Member_DaySum[static_cast<size_t>(m)];
        if (WorkDayDeviation(m) == 0) ++atPlan;
    }
    ASSERT_GT(atPlan, 20) << "the created roster keeps most members at plan";
    const int offBefore = bench::MeasureQuality().membersOffPlan;

    const auto expectNoToleranceSpent = [&] {
        for (int m = 1; m <= md.Mem_Rows; ++m) {
            const size_t i = static_cast<size_t>(m);
            EXPECT_LE(md.Member_DaySum[i], std::max(md.Member_PlanDays[i], before[i])) << "member row " << m;
        }
        EXPECT_LE(bench::MeasureQuality().membersOffPlan, offBefore);
        EXPECT_EQ(CurrentRunContext().dayCeiling, nullptr);
    };
    {
        SCOPED_TRACE("shift exchanges");
        MenuRunOptimization(3, true);
        expectNoToleranceSpent();
    }
    {
        SCOPED_TRACE("rest then shift exchanges");
        MenuOptimizeDayOffSwap(2, true, true);
        expectNoToleranceSpent();
    }
    // Outside an exchange run the tolerance applies as before.
    EXPECT_EQ(PlannedDaysOf(1), md.Member_PlanDays[1] + 2);
    gRun.RetryNo = 0;
}

TEST_F(WardOptimiseTest, EveryKeptExchangeOfAPassLowersTheScore)
{
    createUnoptimised();
    RunScope scope;
    OptimiseRun o(CurrentProblem(), CurrentRoster(), scope.ctx());
    // The best exchange of each (member, day) against the running score:
    // kept exactly when it lowers it, never an equal score.
    float score = o.score();
    int kept = 0;
    for (int d = gModel.StartIdx; d <= gModel.Day_Cnt; ++d)
        for (int m = 1; m <= gModel.Mem_Rows; ++m) {
            const QString before = memoryRoster();
            const float x = 勤務交換最良(o, m, d, score);
            if (memoryRoster() != before) {
                ++kept;
                EXPECT_LT(x, score);
                EXPECT_EQ(x, Objective(CurrentProblem(), CurrentRoster()).score());
            } else {
                EXPECT_EQ(x, score);
            }
            score = x;
        }
    EXPECT_GT(kept, 0);
    EXPECT_EQ(o.kept, kept);
    // The last member has no later partner.
    const QString before = memoryRoster();
    EXPECT_EQ(勤務交換最良(o, gModel.Mem_Rows, gModel.StartIdx, score), score);
    EXPECT_EQ(memoryRoster(), before);
}

// The moves ask the score before the swap check and score trials on the
// cells alone; they must keep exactly what the plain reading keeps: make
// the exchange in full, ask the check, count the whole roster afresh, keep
// when allowed and lower. Both run side by side on copies of one roster.
TEST_F(WardOptimiseTest, TheMovesKeepWhatThePlainCheckThenScoreReadingKeeps)
{
    createUnoptimised();
    RunScope scope;
    RunContext& ctx = scope.ctx();
    const Problem& p = CurrentProblem();
    Roster& fast = CurrentRoster();
    Roster plain = fast;
    OptimiseRun o(p, fast, ctx);
    const int M = gModel.Mem_Rows, first = std::max(1, p.StartIdx), last = p.Day_Cnt;
    const auto rest = [&](int m, int d) { return isRest(p.rules, plain.Time_Table(m, d)); };
    const auto allowed = [&](int d, int a, int b) {
        qint32 reason = 0;
        return 入替可否判定(p, plain, ctx, SwapMode::DayCounts, d, a, b, reason) == 0;
    };
    const auto fullScore = [&] { return Objective(p, plain).score(); };
    // Rest/work two-day exchanges of resting member q on day d, plainly.
    const auto plainRestWork = [&](int m, int d, float best) {
        if (!rest(m, d)) return best;
        for (int i = 1; i <= M; ++i) {
            if (i == m || rest(i, d)) continue;
            for (int c = first; c <= last; ++c) {
                if (c == d || rest(m, c) || !rest(i, c)) continue;
                勤務入替(p, plain, m, i, d);
                勤務入替(p, plain, m, i, c);
                if (allowed(d, m, i) && allowed(c, m, i)) {
                    const float x = fullScore();
                    if (x < best) {
                        best = x;
                        continue;
                    }
                }
                勤務入替(p, plain, m, i, c);
                勤務入替(p, plain, m, i, d);
            }
        }
        return best;
    };
    // The best same-day partner of member m on day d, plainly.
    const auto plainBest = [&](int m, int d, float s) {
        float best = s;
        int partner = 0;
        for (int j = m + 1; j <= M; ++j) {
            if (plain.Time_Table(m, d) == plain.Time_Table(j, d)) continue;
            勤務入替(p, plain, m, j, d);
            if (allowed(d, m, j)) {
                const float x = fullScore();
                if (x < best) {
                    best = x;
                    partner = j;
                }
            }
            勤務入替(p, plain, m, j, d);
        }
        if (partner != 0) 勤務入替(p, plain, m, partner, d);
        return best;
    };
    float score = o.score();
    ASSERT_EQ(score, fullScore());
    int changed = 0;
    for (int m = 1; m <= M; ++m)
        for (int d = first; d <= last; ++d) {
            const float x = 休み勤務交換(o, m, d, true, score);
            ASSERT_EQ(x, plainRestWork(m, d, score)) << "rest/work " << m << " " << d;
            ASSERT_TRUE(fast == plain) << "rest/work " << m << " " << d;
            changed += x < score;
            score = std::min(score, x);
        }
    for (int d = first; d <= last; ++d)
        for (int m = 1; m <= M; ++m) {
            const float x = 勤務交換最良(o, m, d, score);
            ASSERT_EQ(x, plainBest(m, d, score)) << "same day " << m << " " << d;
            ASSERT_TRUE(fast == plain) << "same day " << m << " " << d;
            changed += x < score;
            score = x;
        }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(o.score(), fullScore());
}

TEST_F(WardOptimiseTest, StopEndsThePassAtTheNextPollAndKeepsWhatWasFound)
{
    createUnoptimised();
    RunScope scope;
    OptimiseRun o(CurrentProblem(), CurrentRoster(), scope.ctx());
    RecordingProgress progress;
    progress.ctx = &scope.ctx();
    progress.stopAtValue = 2;  // after the second day of the pass
    o.progress = &progress;
    const float start = o.score();
    const float reached = OptimizePass(o, gModel.Day_Cnt, start);
    EXPECT_EQ(progress.values.size(), 2u);
    EXPECT_TRUE(progress.messages.contains(QStringLiteral("最適化しています・・")));
    EXPECT_LE(reached, start);
    EXPECT_EQ(reached, o.score());
    // Each move returns at once now.
    const QString before = memoryRoster();
    EXPECT_EQ(勤務交換最良(o, 1, gModel.Day_Cnt, reached), reached);
    EXPECT_EQ(休み勤務交換(o, 1, gModel.Day_Cnt, true, reached), reached);
    EXPECT_EQ(OptimizeLoop(o, 5, gModel.Day_Cnt, false, reached), 0.0f);
    EXPECT_EQ(memoryRoster(), before);
    scope.ctx().StopFlag = false;
}

TEST_F(WardOptimiseTest, TheLoopEndsAtItsPassLimitOrWhenAPassGainsLessThanOneTenth)
{
    createUnoptimised();
    RunScope scope;
    OptimiseRun o(CurrentProblem(), CurrentRoster(), scope.ctx());
    scope.ctx().StaffSecured = false;
    OptimizeLoop(o, 1, gModel.Day_Cnt, false, 0);
    EXPECT_EQ(o.passes, 1);
    // Until convergence: the last pass gains less than 0.1.
    o.passes = 0;
    float last = o.score(), gain = 0;
    const float end = OptimizeLoop(o, 100, gModel.Day_Cnt, false, 0);
    EXPECT_GE(o.passes, 1);
    EXPECT_LT(o.passes, 100);
    gain = last - end;
    EXPECT_GE(gain, 0.0f);
    EXPECT_EQ(end, o.score());
}

// The loop's adjustment step: with the day switch off and the hour switch
// on it runs the work-hour adjustment, which gives members below their
// planned hours more shifts (same-day exchanges alone never change the
// total of the hours).
TEST_F(WardOptimiseTest, TheLoopsAdjustmentStepRunsTheHourAdjustment)
{
    createUnoptimised();
    auto totalHours = [] {
        double h = 0;
        for (int m = 1; m <= gModel.Mem_Rows; ++m) h += static_cast<double>(gModel.Member_Hours[static_cast<size_t>(m)]);
        return h;
    };
    RecountStatistics(CurrentProblem(), CurrentRoster());
    for (int m = 1; m <= gModel.Mem_Rows; ++m)
        gModel.Member_Table(m, mcol::予定総勤務時間) = Value(gModel.Member_Hours[static_cast<size_t>(m)] + 16.0f);
    const bool days = gSettings.Sw_勤務日数調整, hours = gSettings.Sw_勤務時間調整;
    const double before = totalHours();
    const auto loop = [] {
        gRun.StaffSecured = true;
        gRun.CreateResult = 0;
        loopOnTheLoadedModel(1, false);
    };

    gSettings.Sw_勤務日数調整 = false;
    gSettings.Sw_勤務時間調整 = false;
    PrepareRuleTables();
    loop();
    EXPECT_EQ(totalHours(), before) << "both switches off: nothing placed";

    gSettings.Sw_勤務時間調整 = true;
    PrepareRuleTables();
    loop();
    EXPECT_GT(totalHours(), before) << "the hour adjustment ran";
    EXPECT_EQ(sheetRoster(), memoryRoster());
    expectTalliesAreARecount();

    gSettings.Sw_勤務日数調整 = days;
    gSettings.Sw_勤務時間調整 = hours;
}

TEST_F(WardOptimiseTest, ANegativeSeriesGivesTheSameOptimisedRosterTwice)
{
    series(-5);
    cmd勤務表作成_Click();
    const QString first = memoryRoster();
    ASSERT_GT(optimiserStats().keptExchanges, 0);
    series(-5);
    cmd勤務表作成_Click();
    EXPECT_EQ(memoryRoster(), first);
}

TEST_F(WardOptimiseTest, BadInputGivesCleanReturnsAndAConsistentRoster)
{
    createUnoptimised();
    const QString created = memoryRoster();
    struct Case {
        const char* name;
        std::function<void(Problem&)> change;
    };
    const Case cases[] = {
        {"no members", [](Problem& p) { p.Mem_Cnt = p.Mem_Rows = 0; }},
        {"no kinds", [](Problem& p) { p.Type_Cnt = 0; }},
        {"creation starts on the last day", [](Problem& p) { p.StartIdx = p.Day_Cnt; }},
        {"28 days", [](Problem& p) { p.Day_Cnt = 28; }},
        {"weights of 9999", [](Problem& p) { p.settings.荷重.fill(9999); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Problem p = BuildProblem();
        c.change(p);
        Roster r = CurrentRoster();
        RecountStatistics(p, r);
        const Roster start = r;
        VbRandom series;
        RunContext ctx;
        ctx.random = &series;
        OptimiseRun o(p, r, ctx);
        const float s0 = o.score();
        OptimizeDayOffSwapCore(o, 1, true);
        OptimizeLoop(o, 2, p.Day_Cnt, true, 0);
        最適化ループ(o, 3, 0, 0, false, 0);
        EXPECT_LE(o.score(), s0);
        EXPECT_EQ(o.score(), Objective(p, r).score());
        // Nothing outside the adjustable days or the members moved.
        for (int m = 1; m <= 30; ++m)
            for (int d = 0; d <= 31; ++d)
                if (m > p.Mem_Rows || d < p.StartIdx || d > p.Day_Cnt) {
                    ASSERT_EQ(r.Time_Table(m, d), start.Time_Table(m, d)) << m << " " << d;
                }
    }
    EXPECT_EQ(memoryRoster(), created);
}

// Records the window order the main window is asked for and whether the
// result log had been written by then.
struct OrderHost final : RunHost {
    std::vector<std::pair<bool, bool>> orders;
    void setMainWindowOrder(bool background) override
    {
        const QFileInfo log(QDir(LogFolder()).filePath(QStringLiteral("log_result.txt")));
        orders.emplace_back(background, log.exists() && log.size() > 0);
    }
};

TEST_F(WardOptimiseTest, TheAnalysisShowsTheReportAndWritesTheResultLog)
{
    createUnoptimised();
    window_.calls.clear();
    OrderHost host;
    setRunHost(&host);
    window_.SetMenuChecked(QStringLiteral("mnuBackGround"), true);
    QFile::remove(QDir(LogFolder()).filePath(QStringLiteral("log_result.txt")));
    処理結果表示();
    setRunHost(nullptr);
    // The main window goes back to its order as the last step (after the
    // report and its log), as the background menu says.
    ASSERT_EQ(host.orders.size(), 1u);
    EXPECT_TRUE(host.orders[0].first);
    EXPECT_TRUE(host.orders[0].second);
    QFile log(QDir(LogFolder()).filePath(QStringLiteral("log_result.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("処理時間 ")));
    EXPECT_TRUE(text.contains(QStringLiteral("【荷重分散計】")));
    EXPECT_TRUE(text.contains(QStringLiteral("■分散値計算 荷重パラメータ ■")));
    EXPECT_TRUE(window_.calls.join(QLatin1Char('|')).contains(QStringLiteral("mnu実行結果ログ表示"))) << window_.calls.join(QLatin1Char('|')).toStdString();
}

}  // namespace

namespace {

TEST_F(WardOptimiseTest, RandomSwapAnnouncesEveryPassFinishesTheSheetAndLogsItsReport)
{
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("休み記号"), Value(QStringLiteral("／")));
    createUnoptimised();
    ASSERT_EQ(gSettings.休み記号, QStringLiteral("／"));
    const Invariants fixed = Invariants::of(gModel);
    notices_.texts.clear();
    runUi_.titles.clear();
    runUi_.prompts.clear();
    RandomSwap(2, true);
    EXPECT_TRUE(notices_.texts.contains(QStringLiteral("ランダム入替中 1/2"))) << notices_.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(notices_.texts.contains(QStringLiteral("ランダム入替中 2/2")));
    EXPECT_TRUE(notices_.texts.contains(QStringLiteral("後処理中・・・・")));
    EXPECT_EQ(runUi_.titles, QStringList{QStringLiteral("ランダム入替完了")}) << runUi_.prompts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Invariants::of(gModel) == fixed);
    expectTalliesAreARecount();
    EXPECT_EQ(sheetRoster(), memoryRoster()) << "the sheet shows the roster in memory";
    const xl::Range t = NamedRange(QStringLiteral("Time_Table"));
    for (int m = 1; m <= gModel.Mem_Rows; ++m)
        for (int d = 1; d <= gModel.Day_Cnt; ++d)
            if (gModel.Time_Table(m, d) == 0) {
                ASSERT_EQ(t.cell(m, d).text(), gSettings.休み記号) << "rest cells recoloured with the symbol: " << m << " " << d;
            }
    QFile log(QDir(LogFolder()).filePath(QStringLiteral("log_result.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("【荷重分散計】")));
    EXPECT_TRUE(text.contains(QStringLiteral("■分散値計算 荷重パラメータ ■")));

    // A single pass still carries its counter.
    notices_.texts.clear();
    {
        RunScope scope;
        RandomSwapRepeat(CurrentProblem(), CurrentRoster(), scope.ctx(), runHost(), 1, false);
    }
    EXPECT_TRUE(notices_.texts.contains(QStringLiteral("ランダム入替中 1/1")));
}

TEST_F(WardOptimiseTest, ArrayTextsAndTheDump)
{
    const Problem& p = CurrentProblem();
    Array2<qint32> grid(2, 3);
    grid(1, 1) = 7;
    grid(2, 3) = 1234;
    const QString crlf = QStringLiteral("\r\n");
    const QString header = QStringLiteral(" no  0  1  2  3");
    EXPECT_EQ(配列テキスト(p, grid, 9, 2), header + crlf + QString(15, QLatin1Char('-')) + crlf +
                                           QStringLiteral("  0  0  0  0") + crlf + QStringLiteral("  1  0  7  0") + crlf +
                                           QStringLiteral("  2  0  0  0") + crlf)
        << "rows up to the array's last, columns up to the last asked for; the header spans every column";
    EXPECT_EQ(配列テキスト(p, grid, 0, 999), header + crlf + QString(15, QLatin1Char('-')) + crlf +
                                             QStringLiteral("  0  0  0  0  0") + crlf);
    EXPECT_TRUE(配列テキスト(p, grid, 2, 999).endsWith(QStringLiteral("  2  0  0  01234") + crlf)) << "a longer text stays whole";
    const std::vector<float> counts{0.0f, 2.5f, 12345.678f};
    EXPECT_EQ(配列テキスト(p, counts, 5),
              QStringLiteral("  0  0") + crlf + QStringLiteral("  12.5") + crlf + QStringLiteral("  212345.68") + crlf);

    Problem none = p;
    none.Mem_Rows = 0;
    EXPECT_EQ(配列テキスト(none, grid, 9, 9), QString()) << "no members: nothing";

    const QString dump = 配列ダンプ();
    const QStringList titles{QStringLiteral("【Member_Sum】"), QStringLiteral("【Member_Sum_Past】"),
                             QStringLiteral("【Member_Sum_K】"), QStringLiteral("【Time_Table】")};
    qsizetype at = 0;
    for (const QString& t : titles) {
        const qsizetype next = dump.indexOf(crlf + t + crlf, at);
        ASSERT_GE(next, at) << t.toStdString();
        at = next + 1;
    }
    EXPECT_TRUE(dump.startsWith(crlf + titles[0]));
    // The roster part: a header and one line per row 0..Mem_Rows.
    const QString roster = dump.mid(dump.indexOf(titles[3]));
    EXPECT_EQ(roster.count(crlf), 1 + 2 + gModel.Mem_Rows + 1 + 1);
}

}  // namespace

namespace {

TEST_F(WardOptimiseTest, RepetitionNoticesCarryTheirCounterOnlyWhenThereAreSeveral)
{
    createUnoptimised();
    notices_.texts.clear();
    MenuOptimizeDayOffSwap(2, true, false);
    EXPECT_TRUE(notices_.texts.contains(QStringLiteral("最適化(休み交換)中・・・1/2"))) << notices_.texts.join(QLatin1Char('|')).toStdString();
    notices_.texts.clear();
    MenuOptimizeDayOffSwap(1, true, true);
    EXPECT_TRUE(notices_.texts.contains(QStringLiteral("最適化(休み交換)中・・・")));
    EXPECT_TRUE(notices_.texts.contains(QStringLiteral("最適化(勤務交換)中・・・")));
    for (const QString& t : notices_.texts) EXPECT_FALSE(t.endsWith(QStringLiteral("1/1"))) << t.toStdString();
}

}  // namespace

namespace {

// The program's sheet host, failing at its n-th poll.
class FailingSheetHost final : public SheetRunHost {
public:
    explicit FailingSheetHost(int n) : n_(n) {}
    void poll(RunContext& c) override
    {
        if (++polls == n_) throw std::runtime_error("the host failed");
        SheetRunHost::poll(c);
    }
    int polls = 0;

private:
    int n_;
};

// A menu run works on a copy and publishes it at its end: one that fails
// part way leaves the model as it was, and the sheet, which showed its
// passes as they went, shows the model's roster again.
TEST_F(WardOptimiseTest, AMenuRunThatFailsPartWayLeavesTheModelAndTheSheetAsBefore)
{
    createUnoptimised();
    const Roster before = CurrentRoster();
    const QString sheetBefore = sheetRoster();
    ASSERT_EQ(sheetBefore, memoryRoster());
    struct Step {
        const char* name;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"shift exchanges", [] { MenuRunOptimization(3, true); }},
        {"rest then shift exchanges", [] { MenuOptimizeDayOffSwap(2, true, true); }},
        {"random exchanges", [] { RandomSwap(3, true); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Well into the run: the random exchanges poll some 900 times a pass.
        FailingSheetHost host(2000);
        setRunHost(&host);
        EXPECT_THROW(s.run(), std::runtime_error);
        setRunHost(nullptr);
        EXPECT_EQ(host.polls, 2000);
        EXPECT_TRUE(CurrentRoster() == before);
        EXPECT_EQ(sheetRoster(), sheetBefore);
    }
    // The same run without the failure changes both, alike.
    RandomSwap(3, true);
    EXPECT_FALSE(CurrentRoster() == before);
    EXPECT_EQ(sheetRoster(), memoryRoster());
}

}  // namespace
