// The single-day tools on a small roster with no rule in force (five
// members, IDs 101..105, April 2026, kinds of rules_fixture.h).
#include "model/day_counting.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/rules_fixture.h"
#include "model/run_context.h"
#include "optimise/single_day.h"
#include "sheet_runs/loaded_optimiser.h"
#include "support/scripted_ui.h"

#include <gtest/gtest.h>

namespace ros::test {
namespace {

using namespace kind;

class SingleDayTest : public RulesFixture {
protected:
    SingleDayTest()
    {
        for (int m = 1; m <= 5; ++m) putRun(m, 0, 30, 日);
        // Member 1: a single work day on day 5. Member 2: a single rest on
        // day 5. Member 3: rests on days 4..6.
        put(1, 4, 公);
        put(1, 6, 公);
        put(2, 5, 公);
        putRun(3, 4, 6, 公);
        RecountStatistics(CurrentProblem(), CurrentRoster());
    }
    static qint32 at(int m, int d) { return gModel.Time_Table(m, d); }
};

TEST_F(SingleDayTest, CandidatesAndTheirListTexts)
{
    RunContext c;
    const Roster before = CurrentRoster();
    const auto work = 単日勤務入替候補(CurrentProblem(), CurrentRoster(), c);
    ASSERT_EQ(work.size(), 1u);
    EXPECT_EQ(work[0].d, 5);
    EXPECT_EQ(work[0].q, 6);
    EXPECT_EQ(work[0].m, 1);
    EXPECT_EQ(work[0].p, 2);
    EXPECT_EQ(入替一覧テキスト(CurrentProblem(), work, true), QStringLiteral(" 5日 &  6日 : \r\n     101 ⇔      102\r\n"));
    const auto rest = 単日休み入替候補(CurrentProblem(), CurrentRoster(), c);
    // Single rests: member 1 on days 4 and 6, member 2 on day 5; each
    // with the first later member who works that day.
    ASSERT_EQ(rest.size(), 3u);
    EXPECT_EQ(入替一覧テキスト(CurrentProblem(), rest, false),
              QStringLiteral(" 4日 : \r\n     101 ⇔      102\r\n"
                             " 5日 : \r\n     102 ⇔      104\r\n"
                             " 6日 : \r\n     101 ⇔      102\r\n"));
    // Finding candidates changes nothing.
    EXPECT_TRUE(CurrentRoster() == before);
}

TEST_F(SingleDayTest, EachListedExchangeIsCheckedAgainOnTheRosterAsItThenStands)
{
    RunContext c;
    // The second entry shares member 1 and day 5 with the first: after the
    // first, member 1 no longer works on day 5, so it is refused and named.
    const std::vector<SingleDaySwap> list = {{5, 6, 1, 2}, {5, 6, 1, 4}};
    const auto refused = 単日入替実行(CurrentProblem(), CurrentRoster(), c, list, true);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].p, 4);
    EXPECT_EQ(at(1, 5), 公);
    EXPECT_EQ(at(2, 5), 日);
    EXPECT_EQ(at(1, 6), 日);
    EXPECT_EQ(at(2, 6), 公);
    EXPECT_EQ(at(4, 5), 日);
    // Entries outside the roster are refused, not indexed.
    const std::vector<SingleDaySwap> bad = {{40, 41, 1, 2}, {5, 0, 0, 9}};
    EXPECT_EQ(単日入替実行(CurrentProblem(), CurrentRoster(), c, bad, false).size(), 2u);
}

TEST_F(SingleDayTest, TheToolAsksFirstAndTellsWhatItDid)
{
    ScriptedUi ui;
    ui.answerMsg(answer::No, QStringLiteral("入替可能です。実行しますか？"));
    単日勤務入替();
    EXPECT_EQ(at(1, 5), 日);  // No: nothing changed
    ui.answerMsg(answer::Yes, QStringLiteral("入替可能です。実行しますか？"))
        .answerMsg(answer::Ok, QStringLiteral("を入れ替えました。"));
    単日勤務入替();
    ASSERT_EQ(ui.messages().size(), 3u);
    EXPECT_TRUE(ui.messages()[2].prompt.contains(QStringLiteral("単日勤務個数 =")));
    EXPECT_EQ(at(1, 5), 公);
}

}  // namespace
}  // namespace ros::test
