// The engine's state: a built Problem, a Roster copied for a candidate and
// a RunContext. A candidate is tried on a copy, compared, dropped or kept by
// assignment, and reaches the process-wide model only through Publish.
#include "model/problem.h"

#include "common/random_series.h"
#include "model/count_rules.h"
#include "model/day_counting.h"
#include "model/assignment_check.h"
#include "model/count_limits.h"
#include "model/judge_script.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "platform/os/rnd.h"
#include "rules_fixture.h"

#include <algorithm>

namespace ros::test {
namespace {

using namespace kind;

class EngineStateTest : public RulesFixture {
protected:
    EngineStateTest()
    {
        // No day shift after a night; nights at most twice; a run limit.
        forbidNext(夜, 日);
        setUpper(夜, 2);
        gSettings.連続勤務日数上限 = 4;
        put(1, 10, 夜);
        put(2, 10, 日);
        put(1, 3, 夜);
        putRun(3, 6, 9, 日);
        RecountStatistics();
        PrepareRuleTables();
    }
    static const Roster& loaded() { return gModel; }
};

TEST_F(EngineStateTest, CandidateIsTriedOnACopyAndReachesTheModelOnlyThroughPublish)
{
    const Problem problem = BuildProblem();
    const Roster base = CurrentRoster();
    RunContext ctx = RunContextFromGlobals();
    ASSERT_TRUE(problem.rules.ready);

    // Through the checks: member 2 may take the night of day 10 once the
    // cell is free (member 1 already holds two nights), and member 1 may
    // take the day shift.
    Roster trial = base;
    trial.Time_Table(1, 10) = 0;
    trial.Time_Table(2, 10) = 0;
    EXPECT_EQ(勤務可能判定(problem, trial, ctx, 2, 夜, 10), QString());
    EXPECT_EQ(勤務可能判定(problem, trial, ctx, 1, 日, 10), QString());
    trial = base;  // restored by assignment
    EXPECT_TRUE(trial == base);

    // The exchange itself, with the tallies recounted on the copy only.
    勤務入替(problem, trial, 1, 2, 10);
    EXPECT_EQ(trial.Time_Table(1, 10), 日);
    EXPECT_EQ(trial.Time_Table(2, 10), 夜);
    EXPECT_EQ(trial.Member_Sum(1, 夜), 1.0f);
    EXPECT_EQ(trial.Member_Sum(2, 夜), 1.0f);
    EXPECT_EQ(trial.Member_Sum(1, 日), 1.0f);
    EXPECT_EQ(trial.Member_Hours[1], 16.0f + 8.0f);
    EXPECT_EQ(trial.Member_Hours[2], 16.0f);
    EXPECT_FALSE(trial == base);

    // Compared: the candidate answers differently from the base roster.
    EXPECT_EQ(勤務可能判定(problem, trial, ctx, 2, 日, 11), QStringLiteral("不可:連続勤務条件不可"));
    Roster probe = base;
    EXPECT_EQ(勤務可能判定(problem, probe, ctx, 2, 日, 11), QString());
    EXPECT_EQ(勤務可能判定(problem, trial, ctx, 1, 夜, 20), QString()) << "one night left: below the upper count";
    EXPECT_EQ(勤務可能判定(problem, probe, ctx, 1, 夜, 20), QStringLiteral("不可:勤務回数オーバー"));

    // The globals are untouched: the model, its tallies and the old
    // signatures still answer for the base roster.
    EXPECT_TRUE(loaded() == base);
    EXPECT_EQ(勤務可能判定(2, 日, 11), QString());
    EXPECT_EQ(gRun.ShortageMsg, QString());

    // Dropped: restored by assignment.
    Roster kept = trial;
    trial = base;
    EXPECT_TRUE(trial == base);

    // Kept and published: now the model and the old signatures see it.
    Publish(kept);
    EXPECT_TRUE(loaded() == kept);
    EXPECT_EQ(gModel.Time_Table(2, 10), 夜);
    EXPECT_EQ(勤務可能判定(2, 日, 11), QStringLiteral("不可:連続勤務条件不可"));
    EXPECT_EQ(CountWorkDays(1), CountWorkDays(problem, kept, 1));
}

TEST_F(EngineStateTest, BuiltProblemIsAFixedCopyOfTheLoadedModel)
{
    const Problem problem = BuildProblem();
    Roster roster = CurrentRoster();
    RunContext ctx = RunContextFromGlobals();

    // Later changes to the model (a window editing the impossible shifts,
    // a settings reload, new next-day masks) leave the problem alone.
    gModel.Fuka_Table(4, 12) = bit(1);
    gSettings.連続勤務日数上限 = 1;
    gModel.DayBefore_Table.assign(33, Value(0));
    InvalidateRuleTables();
    EXPECT_EQ(勤務可能判定(problem, roster, ctx, 4, 夜, 12), QString());
    EXPECT_EQ(勤務可能判定(problem, roster, ctx, 2, 日, 11), QString()) << "two days: within the problem's limit";
    EXPECT_EQ(勤務可能判定(problem, roster, ctx, 1, 日, 11), QStringLiteral("不可:連続勤務条件不可"));

    // The old signatures answer from the model as it is now.
    EXPECT_EQ(勤務可能判定(4, 夜, 12), QStringLiteral("不可:個人不可条件と一致"));
    EXPECT_EQ(勤務可能判定(2, 日, 11), QStringLiteral("不可:連続勤務日数オーバー"));
    gSettings.連続勤務日数上限 = 0;
    EXPECT_EQ(勤務可能判定(1, 日, 11), QString()) << "the model's next-day mask was cleared";
    EXPECT_TRUE(problem.rules.ready) << "the problem's tables are never rebuilt behind it";
}

TEST_F(EngineStateTest, RunContextCarriesTheReportTheStopAndTheCounts)
{
    class Cancelling : public JudgeScript {
    public:
        int onModel = 0, onCandidate = 0;
        qint32 seen = -1;
        QString judge(int, int, qint32, Value*) override
        {
            ++onModel;
            return QStringLiteral("##Cancel##");
        }
        QString judgeOn(const Problem&, const Roster& r, int m, int d, qint32, Value*) override
        {
            ++onCandidate;
            seen = r.Time_Table(m, d - 1);
            return QStringLiteral("##Cancel##");
        }
    } script;
    SetJudgeScript(&script);
    gSettings.UserScriptUse = 1;
    gSettings.週間勤務日数上限 = 4;
    const Problem problem = BuildProblem();
    Roster roster = CurrentRoster();
    RunContext ctx = RunContextFromGlobals();
    EXPECT_EQ(ctx.judge, &script);

    // The weekly refusal writes its report into the context, not into gRun.
    EXPECT_EQ(勤務可能判定(problem, roster, ctx, 3, 日, 10), QStringLiteral("不可:週間勤務日数不可"));
    EXPECT_TRUE(ctx.ShortageMsg.startsWith(QStringLiteral("週間勤務日数不可 基点=日 上限日数=4 日=04/10")));
    EXPECT_TRUE(gRun.ShortageMsg.isEmpty());

    // The script judges the candidate it is given and its cancel stops the
    // run of the context only.
    roster.Time_Table(4, 14) = 半;
    EXPECT_EQ(勤務可能判定(problem, roster, ctx, 4, 日, 15), QStringLiteral("不可:##Cancel##"));
    EXPECT_EQ(script.onCandidate, 1);
    EXPECT_EQ(script.seen, 半);
    EXPECT_TRUE(ctx.StopFlag);
    EXPECT_FALSE(gFlags.StopFlag);
    EXPECT_EQ(ctx.checks, 2);

    // Written back on request; through the old signature the globals move.
    StoreRunContext(ctx);
    EXPECT_TRUE(gFlags.StopFlag);
    EXPECT_EQ(gRun.ShortageMsg, ctx.ShortageMsg);
    gFlags.StopFlag = false;
    EXPECT_EQ(勤務可能判定(5, 日, 15), QStringLiteral("不可:##Cancel##"));
    EXPECT_TRUE(gFlags.StopFlag);
    EXPECT_EQ(script.onCandidate, 2) << "the old signature hands the script the loaded model";
    EXPECT_EQ(script.seen, 0);
    EXPECT_EQ(script.onModel, 0);
    SetJudgeScript(nullptr);
}

TEST_F(EngineStateTest, CompiledFlexibleStaffAndPriorityRulesFollowTheirSources)
{
    // Group 1 (odd rows) should hold nights (3) or halves (4) on day 10.
    QString attrs[8];
    attrs[1] = QStringLiteral("\t\t\t\t\t\t\t\t\t3");
    attrs[2] = QStringLiteral("\t\t\t\t\t\t\t\t\t4");
    attrs[6] = QStringLiteral("\t\t\t\t\t\t\t\t\t1");
    QString text;
    for (const QString& a : attrs) text += a + QStringLiteral("\r\n");
    gSettings.個人条件_フレックス要員[1] = text;
    const Problem problem = BuildProblem();
    Roster r = CurrentRoster();
    // Row 1 (group 1) holds the night, row 2 (group 2) the day: exchanged,
    // the outsider would hold it.
    勤務入替(problem, r, 1, 2, 10);
    EXPECT_TRUE(フレックス違反判定(problem, r, 10, 1, 2));
    EXPECT_FALSE(フレックス違反判定(problem, r, 11, 1, 2)) << "no condition on day 11";
    r.Time_Table(1, 10) = 半;
    EXPECT_FALSE(フレックス違反判定(problem, r, 10, 1, 2)) << "the group member holds a listed shift";

    // A setting changed in the model reaches the old signature at once and
    // a problem only when built again.
    gSettings.個人条件_フレックス要員[1].clear();
    Publish(r);
    gModel.Time_Table(1, 10) = 日;
    gModel.Time_Table(2, 10) = 夜;
    EXPECT_FALSE(フレックス違反判定(10, 1, 2));
    r.Time_Table(1, 10) = 日;
    EXPECT_TRUE(フレックス違反判定(problem, r, 10, 1, 2));

    // Priority groups: nights go to group 1 (odd rows) first. A problem
    // built after the kind names its group compiles it.
    for (int p = 1; p <= gModel.Type_Cnt; ++p)
        if (cellInt(gModel.Type_Table(p, tcol::No)) == 夜) gModel.Type_Table(p, tcol::優先GRP) = Value(QStringLiteral("1"));
    const Problem withPriority = BuildProblem();
    EXPECT_FALSE(優先割当違反判定(problem, r, 10, 1, 2)) << "built before the group was named";
    EXPECT_TRUE(優先割当違反判定(withPriority, r, 10, 1, 2)) << "the outsider (row 2) holds group 1's night";
    r.Time_Table(3, 10) = 夜;
    EXPECT_FALSE(優先割当違反判定(withPriority, r, 10, 1, 3)) << "both in group 1";
}

TEST_F(EngineStateTest, ContextSeriesDrawsAsTheProcessSeries)
{
    // A repeatable series: the context's own generator, restarted the same
    // way, mixes exactly as the process's series does.
    gRun.乱数系列 = -5;
    RandomizeSeries();
    std::vector<qint16> process;
    RandomPermutation16(process, 20);

    VbRandom own;
    own.rnd(-5.0f);
    RunContext ctx = RunContextFromGlobals();
    ctx.random = &own;
    std::vector<qint16> mine;
    RandomPermutation16(ctx, mine, 20);
    EXPECT_EQ(mine, process);
    std::vector<qint16> sorted(mine.begin() + 1, mine.end());
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 20; ++i) EXPECT_EQ(sorted[static_cast<size_t>(i)], i + 1);
}

// A context draws only from the series its run gave it: one without is a
// programming error that a debug build stops at, and a release build draws
// from the context's spare series, never from the process's.
TEST(RunSeriesTest, AContextWithoutASeriesOfItsOwnIsRefused)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    VbRandom& process = seriesGenerator();
    process.reset();
    process.rnd(-3.0f);
    RunContext c;
    c.乱数系列 = -3;
    EXPECT_DEBUG_DEATH(c.rnd(1), "a series of its own");
    VbRandom expected;
    expected.reset();
    expected.rnd(-3.0f);
    EXPECT_EQ(process.rnd(), expected.rnd()) << "the process's series was not drawn from";
}

}  // namespace
}  // namespace ros::test
