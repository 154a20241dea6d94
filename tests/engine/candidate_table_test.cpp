#include "engine/candidate_table.h"

#include "model/problem.h"
#include "model/roster.h"
#include "model/rules_fixture.h"
#include "model/run_context.h"
#include "sheet_runs/repairs.h"

#include <iterator>
#include <random>

namespace ros::test {
namespace {

using namespace kind;

qint32 candidateCode(char c)
{
    switch (c) {
    case 'D': return 日;
    case 'N': return 夜;
    case 'O': return 公;
    case 'H': return 半;
    default: return 0;
    }
}

class CandidateTableTest : public RulesFixture {
protected:
    CandidateTableTest() : RulesFixture(8) {}
    static void line(int m, const char* days)
    {
        for (int d = 1; days[d - 1] != 0; ++d) put(m, d, candidateCode(days[d - 1]));
    }
    // Rows 1..n naming members 1..n.
    static Array2<qint32> table(int n)
    {
        Array2<qint32> t(n + 1, 7, -1);
        for (int k = 1; k <= n; ++k) t(k, ccol::Member) = k;
        return t;
    }
};

TEST_F(CandidateTableTest, BalanceRoundsHalvesToEvenAndCapsAtEight)
{
    gSettings.連続休み日数上限 = 99;
    // Day 10, kind 日: member 1 one 日 (x 1, y 1), member 2 nine 夜 (x 0,
    // y capped at 8), the others nothing. Means over the 8 members.
    line(1, "D");
    line(2, "NNNNNNNNN");
    PrepareRuleTables();
    // x̄ = 1/8, ȳ = 9/8:
    // member 1: (2(1 - 9/8) + (1 - 1/8)) × -500 = -312.5 -> -312
    // member 2: (2(8 - 9/8) + (0 - 1/8)) × -500 = -6812.5 -> -6812
    // others:   (2(0 - 9/8) + (0 - 1/8)) × -500 = 1187.5 -> 1188
    EXPECT_EQ(CandidateBalanceValue(1, 10, 日), -312);
    EXPECT_EQ(CandidateBalanceValue(2, 10, 日), -6812);
    EXPECT_EQ(CandidateBalanceValue(3, 10, 日), 1188);
    // Only days before d count: on day 2, x̄ = 1/8 and ȳ = 2/8; member 1:
    // (2(1 - 2/8) + (1 - 1/8)) × -500 = -1187.5 -> -1188.
    EXPECT_EQ(CandidateBalanceValue(1, 2, 日), -1188);
    Array2<qint32> t = table(8);
    BuildCandidateTable(t, 8, 10, 日);
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(t(k, ccol::Balance), CandidateBalanceValue(k, 10, 日)) << k;
    EXPECT_LT(t(2, ccol::Key), t(1, ccol::Key)) << "more work days so far rank lower";
    EXPECT_LT(t(1, ccol::Key), t(3, ccol::Key));
}

TEST_F(CandidateTableTest, CriteriaOfEachMember)
{
    gSettings.連続休み日数上限 = 3;
    line(1, "........D");        // one work day before: +10000
    line(2, "DDDDDDDD.");        // one rest day before: -10000
    line(3, "DDDDDD...");        // rest run at the limit: +1000, +20000
    line(4, "DDDDDDDDD.D");      // works on d + 1: no look-ahead bonus
    for (int d = 11; d <= 12; ++d) {
        gModel.Fuka_Table(4, d) = 0x1F;  // every kind impossible: +100 each
        gModel.Reserve_Table(4, d) = 公;  // reserved rests reach the limit: +20000
    }
    gModel.Fuka_Table(4, 14) = 0x1F;  // after a day that fails: not counted
    line(5, "DDDDDDDH.");        // 半 two days back, interval 3: -10000
    line(6, "DDDDDDDDD");
    gModel.Reserve_Table(6, 10) = 200;  // undecided: first whatever else
    line(7, "DDDDDDDDD");
    line(8, "DDDDDDDDD");
    PrepareRuleTables();

    struct Row {
        int m;
        qint32 workBefore, restBefore, bonus, interval, key;  // bonus: col 4 minus the balance; key minus col 4
    };
    const Row rows[] = {
        {1, 1, 0, 0, 0, 10000 + 600},
        {2, 0, 1, 0, 0, -10000 + 600},
        {3, 0, 3, 20000, 0, 1000 + 600},
        {4, 9, 0, 20000, 0, 200},
        {5, 0, 1, 0, -10000, -10000 + 600 - 10000},
        {7, 9, 0, 0, 0, 600},
    };
    Array2<qint32> t = table(8);
    t(0, 0) = t(9, 7) = 77;
    BuildCandidateTable(t, 8, 10, 半);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.m);
        EXPECT_EQ(t(r.m, ccol::WorkBefore), r.workBefore);
        EXPECT_EQ(t(r.m, ccol::RestBefore), r.restBefore);
        EXPECT_EQ(t(r.m, ccol::Balance) - CandidateBalanceValue(r.m, 10, 半), r.bonus);
        EXPECT_EQ(t(r.m, ccol::Interval), r.interval);
        EXPECT_EQ(t(r.m, ccol::Key) - t(r.m, ccol::Balance), r.key);
    }
    EXPECT_EQ(t(6, ccol::Key), 65000);
    EXPECT_EQ(t(0, 0), 77) << "row 0 is not used";
    EXPECT_EQ(t(9, 7), 77) << "the row after the last is not used";

    // The last day has no look-ahead; the day before it only d + 1.
    Array2<qint32> e = table(1);
    for (int d = 1; d <= 30; ++d) put(1, d, 0);
    put(1, 28, 日);
    BuildCandidateTable(e, 1, 29, 日);
    EXPECT_EQ(e(1, ccol::Key) - e(1, ccol::Balance), 10000 + 300);
    put(1, 29, 日);
    put(1, 28, 0);
    BuildCandidateTable(e, 1, 30, 日);
    EXPECT_EQ(e(1, ccol::Key) - e(1, ccol::Balance), 10000);
}

TEST_F(CandidateTableTest, LimitZeroHolidaysAndNothingToDo)
{
    Array2<qint32> t = table(3);
    const Array2<qint32> untouched = t;
    BuildCandidateTable(t, 0, 10, 日);
    EXPECT_TRUE(t == untouched);

    // Limit 0: everyone gets both 20000 additions and the 1000.
    gSettings.連続休み日数上限 = 0;
    line(1, "DDDDDDDDD");
    line(2, "DDDDDDDDD");
    line(3, "DDDDDDDDD");
    gModel.Holiday_Flag.assign(33, 0);
    gModel.Holiday_Flag[10] = 1;
    gModel.Holiday_Flag[3] = 1;
    PrepareRuleTables();
    BuildCandidateTable(t, 3, 10, 日);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(t(k, ccol::Balance) - CandidateBalanceValue(k, 10, 日), 40000) << k;
        // All equal on holidays: each is among the most, -1000.
        EXPECT_EQ(t(k, ccol::Key) - t(k, ccol::Balance), 1000 + 600 - 1000) << k;
    }
    // Member 3 rests on the holiday: the fewest, +1000; 1 and 2 the most.
    put(3, 3, 0);
    BuildCandidateTable(t, 3, 10, 日);
    EXPECT_EQ(t(1, ccol::Key) - t(1, ccol::Balance), 600);
    EXPECT_EQ(t(3, ccol::Key) - t(3, ccol::Balance), 1000 + 600 + 1000);
}

// The daily allocation's counted tallies (the days before d counted once
// per day) give every table exactly as a count from scratch does, also
// after the day and the days after it changed, holidays included, with
// and without the previous period's runs reaching into the month.
class CandidateTalliesTest : public CandidateTableTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CandidateTalliesTest, CountedTalliesGiveTheTablesOfACountFromScratch)
{
    gSettings.連続休み日数上限 = 3;
    gFlags.Sw_初期値使用 = GetParam();
    std::mt19937 rng(11);
    const qint32 cells[] = {0, 0, 日, 日, 夜, 公, 半, 明, 200};
    const auto any = [&] { return cells[rng() % std::size(cells)]; };
    gModel.Holiday_Flag.assign(33, 0);
    for (int d : {3, 4, 10, 11, 17, 18, 24, 25, 29}) gModel.Holiday_Flag[static_cast<size_t>(d)] = 1;
    for (int m = 1; m <= 8; ++m)
        for (int d = 1; d <= 30; ++d) {
            put(m, d, any());
            if (rng() % 7 == 0) gModel.Reserve_Table(m, d) = rng() % 2 ? 200 : 公;
            if (rng() % 9 == 0) gModel.Fuka_Table(m, d) = 0x1F;
        }
    // The last days of the previous period: work runs for the odd members,
    // rest runs for the even ones.
    gModel.Time_Table_Prev.redim(151, 31);
    for (int m = 1; m <= 8; ++m)
        for (int k = 1; k <= 1 + m % 4; ++k) gModel.Time_Table_Prev(m, k) = m % 2 ? 日 : 公;
    PrepareRuleTables();
    const Problem p = BuildProblem();
    Roster r = CurrentRoster();
    Array2<qint32> counted = table(8), scratch = table(8);
    CandidateTallies tallies;
    const auto same = [&](int d, qint32 s) {
        BuildCandidateTable(p, r, counted, 8, d, s, &tallies);
        BuildCandidateTable(p, r, scratch, 8, d, s);
        for (int k = 1; k <= 8; ++k)
            for (int c = ccol::WorkBefore; c <= ccol::Interval; ++c)
                if (counted(k, c) != scratch(k, c)) return ::testing::AssertionFailure() << "row " << k << " column " << c;
        return ::testing::AssertionSuccess();
    };
    for (int d = 1; d <= 30; ++d) {
        SCOPED_TRACE(d);
        ClearCandidateTallies(tallies);
        for (const qint32 s : {日, 夜, 公, 半, 明}) EXPECT_TRUE(same(d, s)) << s;
        // Places filled on the day and chains laid after it, as the try
        // goes on: the same tallies still serve.
        for (int m = 1; m <= 8; m += 2) {
            r.Time_Table(m, d) = 日;
            if (d + 1 <= 30) r.Time_Table(m, d + 1) = 明;
            if (d + 4 <= 30) r.Time_Table(m, d + 4) = 夜;
        }
        for (const qint32 s : {日, 夜, 公}) EXPECT_TRUE(same(d, s)) << s;
    }
}

INSTANTIATE_TEST_SUITE_P(PreviousPeriod, CandidateTalliesTest, ::testing::Bool());

}  // namespace
}  // namespace ros::test
