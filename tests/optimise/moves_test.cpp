// The moves on a small roster with no rule in force (five members, April
// 2026, kinds of rules_fixture.h): which exchanges they make and which
// they leave alone.
#include "model/day_counting.h"
#include "model/creation_conditions.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/rules_fixture.h"
#include "model/run_context.h"
#include "optimise/moves.h"
#include "platform/os/rnd.h"

#include <gtest/gtest.h>

namespace ros::test {
namespace {

using namespace kind;

class MovesTest : public RulesFixture {
protected:
    MovesTest()
    {
        for (int m = 1; m <= 5; ++m) putRun(m, 0, 30, 日);
        gModel.StartIdx = 1;
        gSettings.荷重.fill(10);
        gSettings.荷重[weight::優先勤務] = 0;
    }
    // A run on the loaded model, its tallies recounted, with a random
    // series of its own (a fresh series, whatever ran before in the process).
    struct Run {
        VbRandom series;
        RunContext ctx;
        std::unique_ptr<OptimiseRun> o;
        Run()
        {
            ctx.random = &series;
            RecountStatistics(CurrentProblem(), CurrentRoster());
            o = std::make_unique<OptimiseRun>(CurrentProblem(), CurrentRoster(), ctx);
        }
    };
    static qint32 at(int m, int d) { return gModel.Time_Table(m, d); }
};

TEST_F(MovesTest, BestExchangeTakesTheLowerRowOnEqualScoresAndNeverTheLastRow)
{
    // Member 1 works nights on days 1..10; members 2 and 3 have the same
    // row, so an exchange with either gives the same score.
    putRun(1, 1, 10, 夜);
    Run run;
    OptimiseRun& o = *run.o;
    const float s = o.score();
    const float x = 勤務交換最良(o, 1, 5, s);
    ASSERT_LT(x, s);
    EXPECT_EQ(at(2, 5), 夜);
    EXPECT_EQ(at(3, 5), 日);
    EXPECT_EQ(at(1, 5), 日);
    // The last row has no later partner; equal rows give no trial.
    EXPECT_EQ(勤務交換最良(o, 5, 5, x), x);
    EXPECT_EQ(勤務交換最良(o, 4, 20, x), x);
    EXPECT_EQ(o.kept, 1);
}

TEST_F(MovesTest, BestExchangeKeepsNothingThatOnlyEqualsTheScore)
{
    // One night on a working day: handing it to any other member leaves the
    // counts the same up to the order of the members, so every exchange
    // only equals the score.
    put(1, 1, 夜);
    Run run;
    OptimiseRun& o = *run.o;
    const float s = o.score();
    ASSERT_GT(s, 0.0f);
    EXPECT_EQ(勤務交換最良(o, 1, 1, s), s);
    EXPECT_EQ(at(1, 1), 夜);
    EXPECT_EQ(o.kept, 0);
    // Members with the same shift on the day are never partners.
    EXPECT_EQ(勤務交換最良(o, 2, 1, -1.0f), -1.0f);
}

TEST_F(MovesTest, RestWorkExchangeLeavesAWorkingMemberAloneAndKeepsAllowedExchangesWithoutScoring)
{
    put(1, 5, 0);   // member 1 rests on day 5
    put(2, 7, 0);   // member 2 rests on day 7
    Run run;
    OptimiseRun& o = *run.o;
    // A member who works on day q: nothing happens.
    EXPECT_EQ(休み勤務交換(o, 2, 5, true, 7.0f), 7.0f);
    EXPECT_EQ(at(2, 5), 日);
    // Scoring off: the first allowed exchange stays (member 1 gives its
    // rest of day 5 to member 2 and takes member 2's rest of day 7), and
    // the scan goes on with the same partner on later days.
    EXPECT_EQ(休み勤務交換(o, 1, 5, false, 0), 0.0f);
    EXPECT_EQ(at(2, 7), 日);
    EXPECT_TRUE(at(1, 7) == 0 || at(1, 5) == 0 || at(2, 5) == 0);
    int rests = 0;
    for (int m = 1; m <= 5; ++m)
        for (int d = 1; d <= 30; ++d) rests += at(m, d) == 0;
    EXPECT_EQ(rests, 2);
    EXPECT_EQ(o.score(), Objective(CurrentProblem(), CurrentRoster()).score());
}

TEST_F(MovesTest, RandomLoopReturnsTheStartScoreAndSplitsMoveRestsOnlyWithinTheAdjustableDays)
{
    gModel.StartIdx = 10;
    putRun(1, 12, 18, 公);
    put(2, 20, 公);
    gSettings.連続休み日数上限 = 0;
    Run run;
    OptimiseRun& o = *run.o;
    EXPECT_EQ(最適化ループ(o, 3, 0, 0, false, 5.0f), 5.0f);
    const std::vector<qint32> early = [] {
        std::vector<qint32> v;
        for (int m = 1; m <= 5; ++m)
            for (int d = 0; d < 10; ++d) v.push_back(at(m, d));
        return v;
    }();
    putRun(1, 12, 18, 公);
    RecountStatistics(CurrentProblem(), CurrentRoster());
    o.obj.reset(CurrentProblem(), CurrentRoster());
    連続休み分割(o);
    std::vector<qint32> after;
    for (int m = 1; m <= 5; ++m)
        for (int d = 0; d < 10; ++d) after.push_back(at(m, d));
    EXPECT_EQ(after, early);
    // A limit of 0 makes every rest overlong: member 1's rests moved away
    // to days whose partner rested there.
    int moved = 0;
    for (int d = 12; d <= 18; ++d) moved += at(1, d) != 公;
    EXPECT_GT(moved, 0);
    EXPECT_EQ(o.score(), Objective(CurrentProblem(), CurrentRoster()).score());
}

// The quick refusals asked before an exchange is made (planned days
// exceeded; a next-day prohibition, the work run or the weekly count on the
// swapped cells) refuse only what the check itself refuses once the
// exchange is made, with the day-count adjustment on and off, before and
// after the pass is complete. Every exchange of one and of two days of a
// mixed roster is asked.
TEST_F(MovesTest, QuickRefusalsRefuseOnlyWhatTheCheckRefuses)
{
    // Mixed rows from a fixed series: days, nights, half days and rests.
    quint32 x = 12345;
    const qint32 cells[] = {日, 日, 日, 夜, 半, 公, 0};
    for (int m = 1; m <= 5; ++m)
        for (int d = 1; d <= 30; ++d) {
            x = x * 1103515245u + 12345u;
            put(m, d, cells[(x >> 16) % 7]);
        }
    gSettings.週間勤務日数上限 = 4;
    gSettings.連続勤務日数上限 = 4;
    forbidNext(夜, 日);
    PrepareRuleTables();
    struct Case {
        bool adjust;
        qint32 created;
    } cases[] = {{true, 0}, {true, 1}, {false, 0}, {false, 1}};
    for (const Case& k : cases) {
        gSettings.Sw_勤務日数調整 = k.adjust;
        Run run;
        OptimiseRun& o = *run.o;
        run.ctx.CreateResult = k.created;
        // Plans at, just above and below what each member holds.
        const float offsets[] = {0.0f, 0.5f, -0.5f, 1.0f, 0.0f};
        for (int m = 1; m <= 5; ++m)
            gModel.Member_PlanDays[static_cast<size_t>(m)] =
                CurrentRoster().Member_DaySum[static_cast<size_t>(m)] + offsets[m - 1];
        const auto allowed = [&](int d, int a, int b) { return o.allowed(SwapMode::DayCounts, d, a, b); };
        int overPlan = 0, cellRules = 0;
        for (int a = 1; a <= 5; ++a)
            for (int b = a + 1; b <= 5; ++b)
                for (int d1 = 1; d1 <= 30; ++d1)
                    for (int d2 = 0; d2 <= 30; ++d2) {
                        if (d2 == d1) continue;
                        const bool plan = o.overPlanAfter(a, b, d1, d2) || o.overPlanAfter(b, a, d1, d2);
                        const bool rules = o.cellsRefuse(a, b, d1, d2);
                        if (!plan && !rules) continue;
                        overPlan += plan;
                        cellRules += rules;
                        o.rawExchange(a, b, d1);
                        if (d2 != 0) o.rawExchange(a, b, d2);
                        const bool passes = allowed(d1, a, b) && (d2 == 0 || allowed(d2, a, b));
                        EXPECT_FALSE(passes) << "members " << a << "," << b << " days " << d1 << "," << d2
                                             << (plan ? " planned days" : " cell rules") << " adjust " << k.adjust
                                             << " created " << k.created;
                        if (d2 != 0) o.rawExchange(a, b, d2);
                        o.rawExchange(a, b, d1);
                    }
        EXPECT_GT(overPlan, 0) << "adjust " << k.adjust << " created " << k.created;
        EXPECT_GT(cellRules, 0) << "adjust " << k.adjust << " created " << k.created;
    }
}

}  // namespace
}  // namespace ros::test
