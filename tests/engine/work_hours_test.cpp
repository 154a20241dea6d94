/*
 * Checks that the hours adjustment fills free cells up to each member's planned hours, and that
 * both adjustments report progress to the host of their own run. The first test works on the
 * current roster inside a RunScope. The second builds a problem, a roster copy and a context from
 * the globals and passes them in, so settings and plans must be in place before that.
 */
#include "engine/work_hours.h"

#include "common/random_series.h"
#include "engine/run_host.h"
#include "engine/work_day_adjust.h"
#include "model/day_counting.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "model/rules_fixture.h"
#include "support/quiet_run.h"

namespace ros::test {
namespace {

using namespace kind;

class WorkHoursTest : public RulesFixture {
protected:
    WorkHoursTest() : RulesFixture(3)
    {
        gRun.乱数系列 = -1;
        RandomizeSeries();
        gModel.Holiday_Flag.assign(33, 0);
        for (int d = 1; d <= 30; ++d) gModel.Require_Table(0, d) = 1;
    }
    // Takes 8 hours for each 日 and nothing for any other code, which suits these tests because 日
    // is the only work kind they offer.
    static float hours(int m)
    {
        float h = 0;
        for (int d = 1; d <= 30; ++d) h += gModel.Time_Table(m, d) == 日 ? 8.0f : 0.0f;
        return h;
    }
};

TEST_F(WorkHoursTest, MembersReachTheirPlannedHoursAndReservedCellsStay)
{
    const std::vector<qint32> kinds{0, 日};
    gModel.Member_Table(1, mcol::予定総勤務時間) = Value(24);
    gModel.Member_Table(2, mcol::予定総勤務時間) = Value(0);
    gModel.Member_Table(3, mcol::予定総勤務時間) = Value(16);
    // Row 3: day 5 holds a requested day off, every other day an
    // unreserved rest kind; only one free day is left besides day 5.
    for (int d = 1; d <= 30; ++d) put(3, d, 日);
    put(3, 5, 公);
    gModel.Reserve_Table(3, 5) = 公;
    put(3, 6, 公);
    // 28 days of 日 give 224 of these 240 hours. Filling day 6 brings 232, and the last 8 would
    // need the reserved day 5, so this plan stays out of reach.
    gModel.Member_Table(3, mcol::予定総勤務時間) = Value(30 * 8);
    RecountStatistics();
    PrepareRuleTables();

    {
        RunScope scope;
        EXPECT_EQ(AdjustWorkHours(CurrentProblem(), CurrentRoster(), scope.ctx(), false, kinds), 0) << "switched off";
    }
    EXPECT_EQ(hours(1), 0.0f);

    gSettings.Sw_勤務時間調整 = true;
    PrepareRuleTables();
    {
        RunScope scope;
        AdjustWorkHours(CurrentProblem(), CurrentRoster(), scope.ctx(), false, kinds);
    }
    EXPECT_EQ(hours(1), 24.0f) << "planned hours reached, not passed";
    EXPECT_EQ(hours(2), 0.0f) << "no planned hours: untouched";
    EXPECT_EQ(gModel.Time_Table(3, 5), 公) << "a reserved day off is never overwritten";
    EXPECT_EQ(gModel.Time_Table(3, 6), 日) << "an unreserved rest-kind cell is free";
    // Copied before the recount, so that the tallies kept during placement are compared with
    // freshly counted ones.
    const Roster kept = CurrentRoster();
    RecountStatistics();
    EXPECT_TRUE(kept == CurrentRoster()) << "tallies follow the placements";
}

// The host of a run that records its notices.
class NoticeHost final : public RunHost {
public:
    QStringList texts;
    // Keeps the texts in order of arrival and drops the three numbers.
    void notice(const QString& text, qint32, qint32, qint32) override { texts << text; }
};

// Both adjustments tell their progress to the host of the run they belong
// to; the process-wide notice window shows nothing of them.
TEST_F(WorkHoursTest, TheAdjustmentsTellTheirProgressToTheRunsHost)
{
    QuietNotices windows;
    setNoticeWindows(&windows);
    // Clears the global pointer on every way out, a failed ASSERT included. Being declared after
    // windows, it is destroyed first, so the pointer never outlives its target.
    struct Uninstall {
        ~Uninstall() { setNoticeWindows(nullptr); }
    } uninstall;
    const std::vector<qint32> kinds{0, 日};
    gModel.Member_Table(1, mcol::予定総勤務時間) = Value(24);
    gModel.Member_PlanDays.assign(gModel.Member_PlanDays.size(), 2.0f);
    gSettings.Sw_勤務時間調整 = true;
    gSettings.Sw_勤務日数調整 = true;
    gSettings.経過表示 = 1;
    RecountStatistics();
    PrepareRuleTables();
    const Problem p = BuildProblem();
    // A separate copy: placements made on it leave the current roster alone, which the last check
    // relies on.
    Roster r = CurrentRoster();
    RunContext c = RunContextFromGlobals();
    NoticeHost host;
    c.host = &host;

    AdjustWorkHours(p, r, c, false, kinds);
    EXPECT_EQ(host.texts, (QStringList{QStringLiteral("勤務時間調整中"), QString()}));
    host.texts.clear();
    AdjustWorkDays(p, r, c, false, kinds);
    // Has to end the test on failure, because front() and back() below need a list that is not
    // empty.
    ASSERT_GE(host.texts.size(), 3);
    EXPECT_EQ(host.texts.front(), QStringLiteral("勤務日数調整中"));
    EXPECT_TRUE(host.texts.contains(QStringLiteral("勤務日数調整中・・ 1/3"))) << host.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(host.texts.back(), QString());
    EXPECT_TRUE(windows.texts.isEmpty()) << windows.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(r == CurrentRoster()) << "the adjustments placed shifts on the run's roster";
}

}  // namespace
}  // namespace ros::test
