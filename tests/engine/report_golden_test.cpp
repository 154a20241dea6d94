// The report texts of the engine and the optimiser on the ward sample with a
// fixed roster, against golden files under tests/engine/golden (CP932
// widths, full-width names), small enough to read. The exchange list is
// long: its lines are checked against the exchange check itself, and only
// its first day against a golden file. ROSTARIO_UPDATE_GOLDEN=1 writes the
// files afresh (refused under CI); a missing file is written and the test
// fails until it is checked in.
#include "common/state.h"
#include "support/build_paths.h"
#include "engine/count_minimum.h"
#include "engine/pass_support.h"
#include "engine/shift_reports.h"
#include "engine/swap_check.h"
#include "engine/warnings.h"
#include "model/day_counting.h"
#include "model/lookups.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "model/shift_kinds.h"
#include "model/ward_refresh.h"
#include "optimise/reports.h"
#include "platform/os/encoding.h"
#include "platform/os/value_utils.h"
#include "sheet_runs/loaded_optimiser.h"
#include "sheet_runs/repairs.h"
#include "sheet_runs/loaded_reports.h"
#include "support/golden.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace ros;
using namespace ros::test;

namespace {

QString goldenDir() { return BuildSourceDir(u"/tests/engine/golden"); }

void expectGolden(const char* name, const QString& text)
{
    ExpectGolden(goldenDir() + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".txt"), text);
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
        // the day limits of the exchange list without the tolerance
        toleranceFromThirdCycle();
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
    QStringList withRefusals;
    {
        RunScope scope;
        withRefusals = ExchangeListLines(CurrentProblem(), CurrentRoster(), scope.ctx(), 2, false, true);
    }
    EXPECT_TRUE(CurrentRoster() == before) << "every trial exchange undone";
    // The first day, for a person to read: columns, widths and reasons.
    QStringList firstDay;
    for (const QString& line : withRefusals)
        if (line.section(QLatin1Char('\t'), 8, 8) == QStringLiteral("1")) firstDay << line;
    expectGolden("exchange_list_day1", firstDay.join(QStringLiteral("\r\n")));
}

// Every line of the exchange list of a member against the exchange check
// asked afresh for that pair: one line per other member whose cell differs,
// day by day; "<==>" exactly where the check lets the exchange stand, else
// the rows and the rule's number and name of the check's own reason.
TEST_F(ReportGoldenTest, EveryExchangeLineAgreesWithTheExchangeCheck)
{
    const int m = 2;
    const Problem& p = CurrentProblem();
    Roster& r = CurrentRoster();
    const Roster before = r;
    RunScope scope;
    const QStringList all = ExchangeListLines(p, r, scope.ctx(), m, false, true);
    const QStringList allowedOnly = ExchangeListLines(p, r, scope.ctx(), m, false, false);
    const QStringList restOnly = ExchangeListLines(p, r, scope.ctx(), m, true, true);
    ASSERT_TRUE(r == before);
    int line = 0, refusals = 0, allowedSeen = 0, restSeen = 0;
    for (int d = 1; d <= p.Day_Cnt; ++d)
        for (int i = 1; i <= p.Mem_Rows; ++i) {
            const qint32 sM = r.Time_Table(m, d), sI = r.Time_Table(i, d);
            if (i == m || sM == sI) continue;
            ASSERT_LT(line, all.size()) << "no line for day " << d << ", member " << i;
            const QStringList f = all[line++].split(QLatin1Char('\t'));
            ASSERT_EQ(f.size(), 9) << all[line - 1].toStdString();
            EXPECT_EQ(f[8].toInt(), d);
            EXPECT_EQ(f[0], BlanksInFrontB(QString::number(p.rules.dayOfMonth[static_cast<size_t>(d)]), 3) + QStringLiteral("日"));
            EXPECT_EQ(f[1], QString::number(sM) + QLatin1Char(':') + ShiftAbbr(sM));
            EXPECT_EQ(f[3].section(QLatin1Char(':'), 0, 0).trimmed().toInt(), i);
            EXPECT_EQ(f[4], QString::number(sI) + QLatin1Char(':') + ShiftAbbr(sI));
            EXPECT_EQ(enc::cp932Length(f[6]), 50);

            ExchangeCells(p, r, m, i, d);
            qint32 reason = 0;
            const bool allowed = 入替可否判定(p, r, scope.ctx(), SwapMode::DayCounts, d, m, i, reason) == 0;
            ExchangeCells(p, r, m, i, d);
            const bool rest = static_cast<qint64>(sM) * sI <= 0;
            if (rest) ++restSeen;
            if (allowed) {
                ++allowedSeen;
                EXPECT_EQ(f[2], QStringLiteral("<==>"));
                EXPECT_TRUE(f[6].trimmed().isEmpty()) << f[6].toStdString();
                continue;
            }
            ++refusals;
            EXPECT_EQ(f[2], QStringLiteral("<…>")) << "day " << d << ", member " << i;
            qint32 code = 0, second = 0, first = 0;
            const QString name = 理由コード名称(p, reason, code, second, first);
            const QString rows = f[6].section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
            const int secondRow = reason / 1000000, firstRow = (reason / 1000) % 1000;
            EXPECT_EQ(rows, (secondRow ? QString::number(secondRow) : QString()) + QLatin1Char(',') +
                                (firstRow ? QString::number(firstRow) : QString()))
                << "day " << d << ", member " << i;
            EXPECT_EQ(f[6].section(QLatin1Char(':'), 1).trimmed(), name) << "day " << d << ", member " << i;
            EXPECT_EQ(f[6].section(QLatin1Char(':'), 0, 0).section(QLatin1Char(' '), -1).toInt(), code);
        }
    EXPECT_EQ(line, all.size()) << "lines beyond the pairs that differ";
    EXPECT_GT(refusals, 100) << "the fixed roster breaks rules on most exchanges";
    EXPECT_EQ(allowedOnly.size(), allowedSeen);
    EXPECT_EQ(restOnly.size(), restSeen);
    EXPECT_TRUE(r == before);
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

// An update of the golden files is a person's step: under CI it is refused
// with its cause and nothing is written, neither over a file nor in place
// of a missing one.
TEST(GoldenFiles, AnUpdateOrAMissingFileUnderCiIsRefusedAndWritesNothing)
{
    struct Env {
        const char* name;
        QByteArray old;
        bool had;
    } env[] = {{"CI", qgetenv("CI"), qEnvironmentVariableIsSet("CI")},
               {"ROSTARIO_UPDATE_GOLDEN", qgetenv("ROSTARIO_UPDATE_GOLDEN"), qEnvironmentVariableIsSet("ROSTARIO_UPDATE_GOLDEN")}};
    QTemporaryDir dir;
    const QString kept = dir.filePath(QStringLiteral("kept.txt"));
    {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("checked in\n");
    }
    qputenv("CI", "true");
    qputenv("ROSTARIO_UPDATE_GOLDEN", "1");
    const GoldenResult update = CheckGolden(kept, QStringLiteral("new text\n"));
    qunsetenv("ROSTARIO_UPDATE_GOLDEN");
    const GoldenResult missing = CheckGolden(dir.filePath(QStringLiteral("missing.txt")), QStringLiteral("x"));
    const GoldenResult same = CheckGolden(kept, QStringLiteral("checked in\n"));
    for (const Env& e : env) {
        if (e.had) qputenv(e.name, e.old);
        else qunsetenv(e.name);
    }
    EXPECT_FALSE(update.ok);
    EXPECT_NE(update.message.find("refused under CI"), std::string::npos) << update.message;
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.message.find("under CI nothing is written"), std::string::npos) << missing.message;
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing.txt"))));
    EXPECT_TRUE(same.ok) << same.message;
    QFile f(kept);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("checked in\n"));
}

}  // namespace
