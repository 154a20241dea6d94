// The report texts of the engine and the optimiser on the ward sample with a
// fixed roster, against golden files under tests/engine/golden (CP932
// widths, full-width names). ROSTARIO_UPDATE_GOLDEN=1 writes them afresh;
// a missing file is written and the test fails until it is checked in.
#include "common/state.h"
#include "engine/count_minimum.h"
#include "engine/pass_support.h"
#include "engine/shift_reports.h"
#include "engine/warnings.h"
#include "model/day_counting.h"
#include "model/lookups.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "model/shift_kinds.h"
#include "model/ward_refresh.h"
#include "optimise/reports.h"

#include <QDir>
#include <QFile>

using namespace ros;
using namespace ros::test;

namespace {

QString goldenDir() { return QStringLiteral(ROSTARIO_SOURCE_DIR "/tests/engine/golden"); }

void expectGolden(const char* name, const QString& text)
{
    const QString path = goldenDir() + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".txt");
    QFile golden(path);
    const bool update = qEnvironmentVariableIsSet("ROSTARIO_UPDATE_GOLDEN");
    if (update || !golden.exists()) {
        QDir().mkpath(goldenDir());
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        golden.write(text.toUtf8());
        golden.close();
        if (!update) FAIL() << "golden file written, check it in: " << path.toStdString();
        return;
    }
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(text, QString::fromUtf8(golden.readAll())) << name;
}

// The ward sample (January 2027, 30 members) with every kind and the rest
// laid out in turn, a few cells left where the day's staffing falls short.
class ReportGoldenTest : public WardRefreshFixture {
protected:
    void SetUp() override
    {
        WardRefreshFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        QDir(tmp_.path()).mkpath(QStringLiteral("log"));
        startUp();
        RosterModel& m = gModel;
        ASSERT_EQ(m.Mem_Rows, 30);
        for (int r = 1; r <= m.Mem_Rows; ++r)
            for (int d = 1; d <= m.Day_Cnt; ++d) m.Time_Table(r, d) = ShiftNoAt((r + d) % (m.Type_Cnt + 1));
        RecountStatistics();
        WriteRosterRange();  // the dialogue reports read the sheet
    }
    static qint32 kindNo(const char* name) { return ShiftNoOfName(QString::fromUtf8(name)); }
};

TEST_F(ReportGoldenTest, StaffingAndCountReports)
{
    expectGolden("staffing_status", 要員確保状況());
    expectGolden("day_staffing", DayStaffingReport(CurrentProblem(), CurrentRoster()));
    expectGolden("rest_report", RestReportText());
    expectGolden("weekly_survey_early_monday_ng6", WeeklyWorkSurveyText(1, 2, 6));
    expectGolden("weekly_survey_all", WeeklyWorkSurveyText(0, 1, 0));
    expectGolden("pair_counts_day_late", 勤務組合せ回数一覧Text({kindNo("日勤"), kindNo("遅番")}));
}

TEST_F(ReportGoldenTest, AdjustmentAndExchangeLists)
{
    const std::vector<qint32> kinds{kindNo("早番"), kindNo("日勤"), kindNo("遅番")};
    expectGolden("adjustable_days", 勤務日数調整可否一覧Text(3, kinds, false));
    expectGolden("adjustable_days_all", 勤務日数調整可否一覧Text(3, kinds, true));
    const Roster before = CurrentRoster();
    {
        RunScope scope;
        const QStringList lines = ExchangeListLines(CurrentProblem(), CurrentRoster(), scope.ctx(), 2, false, true);
        expectGolden("exchange_list_with_refusals", lines.join(QStringLiteral("\r\n")));
    }
    EXPECT_TRUE(CurrentRoster() == before) << "every trial exchange undone";
}

TEST_F(ReportGoldenTest, MinimumCountReports)
{
    Problem p = CurrentProblem();
    p.Type_Table(ShiftPosOf(kindNo("遅番")), tcol::回数下限) = Value(7);
    const qint32 leaders = GroupNoOfIndex(1), other = GroupNoOfIndex(p.Mem_Rows);
    p.settings.個人条件_勤務回数下限 = ShiftAbbr(kindNo("夜勤")) + QStringLiteral("\t") + QString::number(leaders) +
                                      QStringLiteral("\t7\r\n") + ShiftAbbr(kindNo("早番")) + QStringLiteral("\t") +
                                      QString::number(other) + QStringLiteral("\t7");
    expectGolden("minimum_counts", 勤務回数下限不足(p, CurrentRoster()));
    expectGolden("minimum_counts_group", 勤務回数下限Grp不足(p, CurrentRoster()));
}

TEST_F(ReportGoldenTest, ObjectiveReportWithAndWithoutComparison)
{
    const ObjectiveParts before = 分散値内訳();
    RosterModel& m = gModel;
    // The first member rests on day 5 and takes the second member's shift
    // on day 6.
    m.Time_Table(1, 5) = 0;
    m.Time_Table(1, 6) = m.Time_Table(2, 6);
    RecountStatistics();
    expectGolden("objective_plain", 分散値レポート(CurrentProblem(), CurrentRoster(), 59700, nullptr, QString()));
    expectGolden("objective_compared", 分散値レポート(CurrentProblem(), CurrentRoster(), 65250, &before, QString()));
    expectGolden("weights", 荷重パラメータ表示(CurrentProblem()));
}

}  // namespace
