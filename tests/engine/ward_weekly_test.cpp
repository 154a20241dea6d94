// The creation run on the ward's test variant with a weekly work-day limit
// (5 a week from Sunday, 勤務日数調整 on; data/samples/variants/
// ward_weekly.json, written by the sample generator into build/workplaces):
// repeatable series make complete rosters that break no rule.
#include "sheet_runs/loaded_creation.h"
#include "support/build_paths.h"
#include "support/quiet_run.h"
#include "common/notices.h"
#include "common/state.h"
#include "engine/run_progress.h"
#include "engine/scans.h"
#include "model/day_counting.h"
#include "model/lookups.h"
#include "model/shift_kinds.h"
#include "model/ward_refresh.h"
#include "model/workbook/roster_colouring.h"
#include "support/roster_quality.h"

#include <QDir>

using namespace ros;
using namespace ros::test;

namespace {

using QuietUi = QuietRunUi;

// The ward's test variant with a weekly work-day limit (data/samples/
// variants/ward_weekly.json), written by the build into build/workplaces.
QString WardWeeklyFile() { return BuildAppDir(u"/../workplaces/病棟_30名_週5日.mdb"); }

class WardWeeklyTest : public WardRefreshFixture {
protected:
    void SetUp() override
    {
        WardRefreshFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The ward's copy replaced by the variant's; the build writes it, so
        // without it the test fails, never skips.
        ASSERT_TRUE(QFile::exists(WardWeeklyFile())) << "no weekly variant: " << WardWeeklyFile().toStdString();
        CloseAllCn();
        const QString file = CurrentDbFile();
        ASSERT_TRUE(QFile::remove(file));
        ASSERT_TRUE(QFile::copy(WardWeeklyFile(), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        QString path = file;
        ASSERT_FALSE(OpenCn(path));
        QDir(tmp_.path()).mkpath(QStringLiteral("log"));
        startUp();
        windows_ = std::make_unique<RunWindowsInstalled>(&quiet_, &view_, &notices_);
    }
    void TearDown() override
    {
        windows_.reset();
        WardRefreshFixture::TearDown();
    }
    // One pass (no automatic retry, no relaxing on the last try) on the
    // series -1; the run must end, the sheet showing memory's roster.
    void runOnce()
    {
        PutDt(QStringLiteral("T_設定値"), QStringLiteral("自動再挑戦"), Value(0));
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("確保条件緩和"), Value(0));
        PutDt(QStringLiteral("T_プログラム設定値"), QStringLiteral("乱数系列"), Value(-1));
        gRun.乱数系列 = -1;
        cmd勤務表作成_Click();
        EXPECT_FALSE(gFlags.StopFlag);
        EXPECT_EQ(sheetRoster(), memoryRoster());
    }
    // A failed run: asked with the error box, the report names a day.
    void expectFailedWithItsMessage()
    {
        EXPECT_NE(gRun.CreateResult, 1);
        EXPECT_TRUE(quiet_.asked(QStringLiteral("確保エラー")));
        // The report names the day that could not be staffed, whichever
        // requirement (a shift's count or a required member) it stopped on.
        const QString log = ReadLogText(QStringLiteral("log_result.txt"));
        EXPECT_TRUE(log.contains(QStringLiteral("適合無し")) || log.contains(QStringLiteral("失敗！")))
            << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("日=01/"))) << log.toStdString();
    }
    std::unique_ptr<RunWindowsInstalled> windows_;
    QuietUi quiet_;
    QuietView view_;
    QuietNotices notices_;
};

TEST_F(WardWeeklyTest, RepeatableSeriesMakeCompleteRostersThatBreakNoRule)
{
    for (const qint32 series : {-1, -2, -3, -4}) {
        SCOPED_TRACE(series);
        PutDt(QStringLiteral("T_プログラム設定値"), QStringLiteral("乱数系列"), Value(series));
        gRun.乱数系列 = series;
        cmd勤務表作成_Click();
        ASSERT_EQ(gSettings.週間勤務日数上限, 5);
        ASSERT_EQ(gSettings.基点曜日, 0);
        ASSERT_TRUE(gSettings.Sw_勤務日数調整);
        const RosterModel& md = gModel;
        ASSERT_EQ(md.Mem_Rows, 30);
        EXPECT_EQ(gRun.CreateResult, 1);

        const bench::Quality q = bench::MeasureQuality();
        EXPECT_EQ(q.shortfall, 0);
        EXPECT_EQ(q.hardViolations, 0) << bench::QualityReport().toStdString();
        EXPECT_EQ(q.membersOffPlan, 0);

        // Every week of every member within the limit (counted here from the
        // cells), and every 夜勤 followed by its 明け.
        const qint32 night = ShiftNoOfName(QStringLiteral("夜勤"));
        const qint32 after = ShiftNoOfName(QStringLiteral("明け"));
        for (int m = 1; m <= md.Mem_Rows; ++m) {
            int week = 0;
            for (int d = 1; d <= md.Day_Cnt; ++d) {
                if (WeekdayOfDay(d) == 1) week = 0;  // Sunday starts a week
                const qint32 s = md.Time_Table(m, d);
                if (!IsRestShift(s)) ++week;
                EXPECT_LE(week, 5) << "row " << m << " day " << d;
                if (s == night && d < md.Day_Cnt) {
                    EXPECT_EQ(md.Time_Table(m, d + 1), after) << "row " << m << " day " << d;
                }
            }
        }
        // The rule scan of the finished roster finds nothing but the weekly
        // test's over-plan clause (the member with a 半 half a day over
        // plan: each of its work cells), never a rest cell of a full week.
        int to = -1, from = -1;
        const QString scan = RuleViolationScan(to, from);
        EXPECT_EQ(bench::ScanFindingsButWeekly(scan), QString());
        for (const QString& line : scan.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            const int m = line.mid(11, 2).trimmed().toInt();
            ASSERT_GE(m, 1) << line.toStdString();
            EXPECT_GT(md.Member_DaySum[static_cast<size_t>(m)], PlannedDaysOf(m)) << line.toStdString();
            const int d = line.mid(8, 2).toInt();
            EXPECT_FALSE(IsRestShift(md.Time_Table(m, d))) << line.toStdString();
        }
    }
}

// Bad input: the run ends with its message, nothing is indexed outside
// the arrays (the sanitizer run), the sheet shows the roster of memory.
TEST_F(WardWeeklyTest, AWeeklyLimitOfOneEndsWithTheShortfallMessage)
{
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("週間勤務日数上限"), Value(1));
    runOnce();
    expectFailedWithItsMessage();
}

TEST_F(WardWeeklyTest, AWeeklyLimitOfSevenLimitsNothing)
{
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("週間勤務日数上限"), Value(7));
    runOnce();
    EXPECT_EQ(gRun.CreateResult, 1);
    const bench::Quality q = bench::MeasureQuality();
    EXPECT_EQ(q.shortfall, 0);
    EXPECT_EQ(q.hardViolations, 0) << bench::QualityReport().toStdString();
}

TEST_F(WardWeeklyTest, AChainLongerThanTheWeekEnds)
{
    // 夜勤 → 明け → 公休 → 早番 → 早番 → … : nine days, every 早番 starting
    // a chain of its own.
    for (int k = 3; k <= 8; ++k)
        sql(QStringLiteral("INSERT INTO \"T_HissuPattern\" (\"No\", \"d1\", \"d2\") VALUES (?1, ?2, ?3)"),
            {Value(10 + k), Value(k == 3 ? 1 << 5 : 1), Value(1)});
    runOnce();
    if (gRun.CreateResult != 1) expectFailedWithItsMessage();
}

TEST_F(WardWeeklyTest, AReservedNightOnTheLastDay)
{
    // A member who works nights (not barred from 夜勤 on day 31).
    sql(QStringLiteral("INSERT INTO \"T_Work_予約\" (\"ID\", \"日付\", \"勤務\") SELECT \"ID\", 31, 4 FROM \"T_名簿\" "
                       "WHERE \"除外\" = 0 AND \"ID\" NOT IN (SELECT \"ID\" FROM \"T_Work_不可\" WHERE \"日付\" = 31) "
                       "AND \"ID\" NOT IN (SELECT \"ID\" FROM \"T_Work_予約\" WHERE \"日付\" >= 30) ORDER BY \"ID\" LIMIT 1"));
    runOnce();
    EXPECT_EQ(gRun.CreateResult, 1);
    const qint32 night = ShiftNoOfName(QStringLiteral("夜勤"));
    int nightsOnLast = 0;
    for (int m = 1; m <= gModel.Mem_Rows; ++m)
        if (gModel.Reserve_Flag.get(m, 31, 0) == night) {
            ++nightsOnLast;
            EXPECT_EQ(gModel.Time_Table(m, 31), night);
        }
    EXPECT_EQ(nightsOnLast, 1);
    const bench::Quality q = bench::MeasureQuality();
    EXPECT_EQ(q.shortfall, 0);
    EXPECT_EQ(q.hardViolations, 0) << bench::QualityReport().toStdString();
}

TEST_F(WardWeeklyTest, EveryMemberImpossibleOnOneDay)
{
    sql(QStringLiteral("DELETE FROM \"T_Work_不可\" WHERE \"日付\" = 5"));
    sql(QStringLiteral("INSERT INTO \"T_Work_不可\" (\"ID\", \"日付\", \"勤務\") SELECT \"ID\", 5, 255 FROM \"T_名簿\" WHERE \"除外\" = 0"));
    runOnce();
    expectFailedWithItsMessage();
}

}  // namespace
