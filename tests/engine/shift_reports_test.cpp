/*
 * Checks the text reports on a small roster: how often two members share a shift, the work days of
 * each week, and the exchanges possible for a member. Each report test puts shifts straight into
 * the loaded model, then compares the text with exact strings, so column widths and padding count
 * as much as the numbers. Tallies are recounted after the cells are put and before the weekly and
 * exchange reports are asked for.
 */
#include "engine/shift_reports.h"

#include "model/day_counting.h"
#include "engine/warnings.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "model/rules_fixture.h"
#include "sheet_runs/loaded_reports.h"

#include <QStringList>

namespace ros::test {
namespace {

using namespace kind;

// Four members, April 2026 (day 1 a Wednesday).
class ShiftReportsTest : public RulesFixture {
protected:
    ShiftReportsTest() : RulesFixture(4) { gModel.Holiday_Flag.assign(33, 0); }
};

TEST_F(ShiftReportsTest, AnswersAreReadInHalfWidth)
{
    const struct {
        // The expected text is normalised as well, so the full-width space kept inside the fourth
        // case stands for a plain one: the answer is "102 *", with only the outer spaces gone.
        const char* in;
        const char* out;
    } cases[] = {{"１０２", "102"}, {"102 ", "102"}, {"１ ， ２", "1 , 2"}, {"　102　*", "102　*"}, {"abc", "abc"}};
    for (const auto& c : cases)
        EXPECT_EQ(HalfWidthAnswer(QString::fromUtf8(c.in)), QString::fromUtf8(c.out).normalized(QString::NormalizationForm_KC))
            << c.in;
}

TEST_F(ShiftReportsTest, PairCountMatrix)
{
    for (int d = 1; d <= 3; ++d) {
        put(1, d, 日);
        put(2, d, 日);
    }
    // Days 4 and 5 add the second kind: 101 with 103 and 102 with 103 share one rest each. Days on
    // which both cells are empty count for nothing, so 104 has zeros throughout.
    put(1, 4, 公);
    put(3, 4, 公);
    put(2, 5, 公);
    put(3, 5, 公);
    const QString text = 勤務組合せ回数一覧Text({日, 公});
    EXPECT_EQ(text, QStringLiteral("調査勤務   1:日  2:公 の合計回数\r\n\r\n"
                                   "     101 102 103 104\r\n"
                                   " 101  --   3   1   0\r\n"
                                   " 102   3  --   1   0\r\n"
                                   " 103   1   1  --   0\r\n"
                                   " 104   0   0   0  --\r\n"));
}

TEST_F(ShiftReportsTest, WeeklySurveyMarksCountsAtTheLimit)
{
    putRun(1, 1, 6, 日);
    RecountStatistics();
    const QString text = WeeklyWorkSurveyText(0, 2, 3);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 7);
    EXPECT_EQ(lines[0], QStringLiteral("勤務 0:全勤務  基点曜日 2:月　NG長:3日「'」記号付加"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("       1  2  3  4  5"))) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("      水 木 金 土 日"))) << lines[3].toStdString();
    // Five columns for the member, then three for each of the 30 days, wide enough for the mark
    // and a digit.
    EXPECT_EQ(lines[4], QString(30 * 3 + 5, QLatin1Char('-')));
    // Week Monday 30 March .. Sunday 5 April holds 5 days, Monday 6 April on 1.
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("  101 '5 '5 '5 '5 '5  1  1"))) << lines[5].toStdString();
    EXPECT_EQ(WeeklyWorkSurveyText(0, 9, 0).section(QStringLiteral("\r\n"), 0, 0),
              QStringLiteral("勤務 0:全勤務  基点曜日 1:日　NG長:0日「'」記号付加"))
        << "a weekday outside 1..7 reads as Sunday";
}

TEST_F(ShiftReportsTest, ExchangeListWithRestOnlyAndRefusals)
{
    put(1, 1, 日);
    put(2, 1, 夜);
    put(1, 2, 日);
    gModel.Reserve_Table(1, 2) = 日;  // a reserved day
    RecountStatistics();
    QStringList all, restOnly, withRefused;
    {
        RunScope scope;
        const Array2<qint32> before = gModel.Time_Table;
        all = ExchangeListLines(CurrentProblem(), CurrentRoster(), scope.ctx(), 1, false, false);
        restOnly = ExchangeListLines(CurrentProblem(), CurrentRoster(), scope.ctx(), 1, true, false);
        withRefused = ExchangeListLines(CurrentProblem(), CurrentRoster(), scope.ctx(), 1, true, true);
        EXPECT_TRUE(gModel.Time_Table == before) << "every trial exchange is undone";
    }
    // Day 1: rows 2 (work), 3 and 4 (empty); day 2 is reserved. Row 1
    // holds one work day more than row 2: the gap 1.
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0], QStringLiteral("  1日\t1:日\t<==>\t  2:102\t3:夜\t1\t") + QString(50, QLatin1Char(' ')) + QStringLiteral("\t\t1"));
    EXPECT_EQ(restOnly.size(), 2) << "two work shifts are not tried";
    // The two allowed exchanges of day 1 come first, then three refused ones for the reserved day
    // 2, so index 2 is the first refusal.
    ASSERT_EQ(withRefused.size(), 5);
    EXPECT_EQ(withRefused[2].section(QLatin1Char('\t'), 2, 2), QStringLiteral("<…>"));
    // The reason names row 1 and code 70. It is padded by display width: ten narrow characters and
    // four wide ones take 18 of the 50 columns.
    EXPECT_EQ(withRefused[2].section(QLatin1Char('\t'), 6, 6),
              QStringLiteral("  ,1   70:予約済み") + QString(50 - 18, QLatin1Char(' ')));
}

}  // namespace
}  // namespace ros::test
