#include "engine/scans.h"

#include "model/day_counting.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "model/shift_kinds.h"
#include "platform/os/rnd.h"
#include "model/rules_fixture.h"
#include "sheet_runs/repairs.h"

namespace ros::test {
namespace {

using namespace kind;

// Roster lines in the compact notation: '.' empty, 'D' 日, 'N' 夜, 'O' 公,
// 'A' 明, 'H' 半; day 1 first.
qint32 scanCode(char c)
{
    switch (c) {
    case 'D': return 日;
    case 'N': return 夜;
    case 'O': return 公;
    case 'A': return 明;
    case 'H': return 半;
    default: return 0;
    }
}

class ScansTest : public RulesFixture {
protected:
    static void line(int m, const char* days)
    {
        for (int d = 1; days[d - 1] != 0; ++d) put(m, d, scanCode(days[d - 1]));
    }
    static QString head(const char* date, int m)
    {
        return QString::fromUtf8(date) + QChar(0x3000) + QStringLiteral(" %1: %2   ").arg(m).arg(100 + m) +
               QChar(0x3000) + QStringLiteral("M%1            ").arg(m);
    }
};

TEST_F(ScansTest, WorkRunsOverTheLimitExceptFullyReservedOnes)
{
    gSettings.連続勤務日数上限 = 3;
    line(1, ".DDDD.DDD");                       // 4 days reported, 3 not
    line(2, "DDDD");                            // all reserved: not reported
    for (int d = 1; d <= 4; ++d) gModel.Reserve_Table(2, d) = 日;
    line(3, "DDDO");                            // rest kind ends the run
    line(4, ".........................DDDDD");  // runs into the last day
    put(5, 0, 日);                              // day 0 never lengthens a run
    line(5, "DDD");
    RecountStatistics();
    std::vector<WorkRunEntry> runs;
    ASSERT_EQ(ConsecutiveWorkScan(runs, true), 2);
    EXPECT_EQ(runs[0].m, 1);
    EXPECT_EQ(runs[0].length, 4);
    EXPECT_EQ(runs[0].first, 2);
    EXPECT_EQ(runs[1].m, 4);
    EXPECT_EQ(runs[1].length, 5);
    EXPECT_EQ(runs[1].first, 26);

    gModel.Reserve_Table(2, 3) = 0;
    EXPECT_EQ(ConsecutiveWorkScan(runs, true), 3) << "one unreserved day makes the run count";
}

TEST_F(ScansTest, RestRunsOpenedByAnEmptyCell)
{
    gSettings.連続休み日数上限 = 2;
    line(1, "DOO.DDDDDDDDDDDDDDDDDDDDDDDDDD");  // opened by 公: 公公 ignored, then one empty day
    line(2, "D.OODDDDDDDDDDDDDDDDDDDDDDDDDD");  // empty then rest kinds: 3 days
    line(3, "D..DDDDDDDDDDDDDDDDDDDDDDDDDDD");
    line(4, "DDDDDDDDDDDDDDDDDDDDDDDDDDD...");  // open at the end
    line(5, "DDDDDDDDDDDDDDDDDDDDDDDDDDDDDD");
    std::vector<OffRunEntry> runs;
    ASSERT_EQ(ConsecutiveOffScan(runs), 2);
    EXPECT_EQ(runs[0].m, 2);
    EXPECT_EQ(runs[0].length, 3);
    EXPECT_EQ(runs[0].first, 2);
    EXPECT_EQ(runs[0].label, QStringLiteral("2:102") + QChar(0x3000) + QStringLiteral("M2"));
    EXPECT_EQ(runs[1].m, 4);
    EXPECT_EQ(runs[1].length, 3);
    EXPECT_EQ(runs[1].first, 28);
}

TEST_F(ScansTest, RuleViolationsThroughTheLastDayAndInAWindow)
{
    forbidNext(夜, 日);
    line(1, "........ND");                      // day 10 breaks the next-day rule
    line(2, "............................ND");  // so does the last day
    line(3, "........ND");                      // reserved: not reported
    for (int d = 9; d <= 10; ++d) gModel.Reserve_Flag(3, d) = gModel.Reserve_Table(3, d) = gModel.Time_Table(3, d);
    RecountStatistics();
    PrepareRuleTables();
    const Array2<qint32> before = gModel.Time_Table;
    const QString day10 = head("2026/04/10", 1) + QStringLiteral(": 不可:連続勤務条件不可\r\n");
    const QString day30 = head("2026/04/30", 2) + QStringLiteral(": 不可:連続勤務条件不可\r\n");

    int to = -1, from = -1;
    EXPECT_EQ(RuleViolationScan(to, from), day10 + day30);
    EXPECT_EQ(to, 30);
    EXPECT_EQ(from, 1);
    EXPECT_TRUE(gModel.Time_Table == before);

    struct Window {
        int to, from;
        QString expected;
        int fromAfter;
    };
    const Window windows[] = {
        {11, 8, day10, 8},      // days 8..10
        {10, 7, QString(), 7},  // days 7..9: day 10 itself is not examined
        {30, 27, QString(), 27},
        {1, -2, QString(), 1},  // no day at all
        {3, -1, QString(), 1},
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(w.to);
        int t = w.to, f = w.from;
        EXPECT_EQ(RuleViolationScan(t, f), w.expected);
        EXPECT_EQ(t, w.to);
        EXPECT_EQ(f, w.fromAfter);
    }
    EXPECT_TRUE(gModel.Time_Table == before);
}

TEST_F(ScansTest, MissingRequiredNextDayShifts)
{
    addHissu(1, bit(夜), bit(明), "2");  // group 2 (even rows) exempt
    addHissu(2, bit(夜), bit(公));
    addHissu(3, bit(夜) | bit(日), bit(公));  // several kinds: never matches
    line(1, ".........NA");   // 明 follows, 公 does not
    line(2, ".........ND");   // exempt from the first pattern only
    line(4, ".........NO");   // exempt from the first, the second met
    line(5, "...NO........................N");  // the last day has no next day here
    put(3, 0, 夜);
    line(3, "D");
    PrepareRuleTables();
    const Array2<qint32> before = gModel.Time_Table;
    auto missing = [&](const char* date, int m, const char* second) {
        return head(date, m) + QStringLiteral(":「夜」の翌日「") + QString::fromUtf8(second) +
               QStringLiteral("」なし - \r\n");
    };
    const QString expected = missing("2026/04/05", 5, "明") + missing("2026/04/11", 1, "公") +
                             missing("2026/04/11", 2, "公");
    EXPECT_EQ(HissuPatternScan(true), expected);
    EXPECT_TRUE(gModel.Time_Table == before);

    gFlags.Sw_初期値使用 = true;  // day 0 is examined too
    EXPECT_EQ(HissuPatternScan(true), missing("2026/04/01", 3, "明") + missing("2026/04/01", 3, "公") + expected);

    // A forbidden sequence that the missing shift would complete is not
    // told as missing.
    gFlags.Sw_初期値使用 = false;
    addKinsi(9, {bit(夜), bit(公)});
    PrepareRuleTables();
    EXPECT_EQ(HissuPatternScan(true), missing("2026/04/05", 5, "明"));
}

// The scan names the kinds of the problem it is given: a kind that problem
// lacks is not looked up in the loaded workplace, which may have one of
// that number with another name.
TEST_F(ScansTest, AKindTheProblemLacksIsNotNamedFromTheLoadedWorkplace)
{
    addHissu(1, bit(夜), bit(明));
    line(1, ".........ND");
    PrepareRuleTables();
    Problem p = CurrentProblem();
    const int pos = ShiftPosOf(p, 明);
    ASSERT_GT(pos, 0);
    p.Type_Table.set(pos, tcol::No, Value(31));
    p.rules.kinds[static_cast<size_t>(明)].pos = 0;
    ASSERT_EQ(ShiftAbbr(明), QStringLiteral("明")) << "the loaded workplace still has the kind";
    Roster r = CurrentRoster();
    VbRandom series;
    RunContext c;
    c.random = &series;
    const QString text = HissuPatternScan(p, r, c, true);
    EXPECT_TRUE(text.contains(QStringLiteral("「夜」の翌日「") + ShiftAbbr(p, 明) + QStringLiteral("」なし"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("「明」"))) << text.toStdString();
}

}  // namespace
}  // namespace ros::test
