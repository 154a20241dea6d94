// The shipped samples as a planner first runs them: one creation run on the
// repeatable series. The ward's planned days off and staffing agree, so no
// day is more than one person over its requirement; the clinic is closed
// on Sundays and holidays, so nobody works then; on both the run completes
// in its first cycle, every member is on plan, no requirement is short and
// no rule is broken.
#include "support/roster_quality.h"
#include "ward_run.h"

#include <QDate>

namespace ros::test {
namespace {

// Work shifts on day d beyond the day's requirement, kind by kind.
int overOnDay(int d)
{
    const RosterModel& md = gModel;
    int over = 0;
    for (int k = 1; k <= md.Type_Cnt; ++k) {
        const qint32 s = ShiftNoAt(k);
        if (IsRestShift(s)) continue;
        over += std::max(0, CountShiftOnDay(s, d) - md.Require_Table.get(k, d, 0));
    }
    return over;
}

// No requirement short, every member on plan, no rule broken.
void expectWholeAndOnPlan()
{
    const bench::Quality q = bench::MeasureQuality();
    EXPECT_EQ(q.shortfall, 0);
    EXPECT_EQ(q.membersOffPlan, 0);
    EXPECT_EQ(q.hardViolations, 0) << bench::QualityReport().toStdString();
}

class WardSampleRun : public WardRunFixture {};

TEST_F(WardSampleRun, NoDayIsMoreThanOneOverItsRequirementAndEveryMemberIsOnPlan)
{
    makeRosterByRun();
    if (HasFatalFailure()) return;
    EXPECT_EQ(gRun.RetryNo, 1) << "complete in its first cycle";
    expectWholeAndOnPlan();
    int worst = 0;
    for (int d = 1; d <= gModel.Day_Cnt; ++d) worst = std::max(worst, overOnDay(d));
    EXPECT_LE(worst, 1);
}

class ClinicSampleRun : public WardRunFixture {
protected:
    QString sampleFile() const override { return BuildAppDir(u"/rezevu/クリニック_10名.mdb"); }
};

TEST_F(ClinicSampleRun, NobodyWorksOnSundaysAndHolidaysAndEveryMemberIsOnPlan)
{
    makeRosterByRun();
    if (HasFatalFailure()) return;
    EXPECT_EQ(gRun.RetryNo, 1) << "complete in its first cycle";
    expectWholeAndOnPlan();
    for (int d = 1; d <= gModel.Day_Cnt; ++d) {
        const QDate date(2027, 1, d);
        const bool closed = date.dayOfWeek() == Qt::Sunday || d == 1 || d == 11;  // 元日, 成人の日
        if (!closed) continue;
        for (int m = 1; m <= gModel.Mem_Rows; ++m)
            EXPECT_TRUE(IsRestShift(gModel.Time_Table(m, d))) << "member row " << m << " on " << d;
    }
}

}  // namespace
}  // namespace ros::test
