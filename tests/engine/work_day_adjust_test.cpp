/*
 * Checks how missing work days are worked out, ranked by day and placed on the roster, and how
 * shifts are then levelled or swapped between members. The tests write rows of letter codes into
 * the global gModel, set plans and requirements, then call RecountStatistics and PrepareRuleTables
 * before the engine functions, because direct writes to cells leave the tallies behind. Afterwards
 * they compare the cells with a copy taken before, and the tallies kept during placement with
 * expected or recounted values. The random series is restarted for each test, so the order among
 * equal candidates repeats.
 */
#include "engine/work_day_adjust.h"

#include "common/random_series.h"
#include "model/day_counting.h"
#include "engine/random_swap.h"
#include "model/lookups.h"
#include "model/rules_fixture.h"
#include "sheet_runs/repairs.h"

#include <algorithm>
#include <map>

namespace ros::test {
namespace {

using namespace kind;

// Letters other than these four, the '.' of the rows included, give 0, the code of an empty cell.
// A '.' therefore clears a cell instead of skipping it.
qint32 adjustCode(char c)
{
    switch (c) {
    case 'D': return 日;
    case 'N': return 夜;
    case 'O': return 公;
    case 'H': return 半;
    default: return 0;
    }
}

class WorkDayAdjustTest : public RulesFixture {
protected:
    WorkDayAdjustTest()
    {
        // Setting -1 and then calling RandomizeSeries restarts the same sequence of draws, so
        // expectations that depend on the shuffle hold on every run.
        gRun.乱数系列 = -1;
        RandomizeSeries();
        gModel.Holiday_Flag.assign(33, 0);
    }
    // Writes from day 1 to the end of the string and leaves later days as they were: "DD" touches
    // days 1 and 2 alone, and only a row of 30 letters replaces the whole month.
    static void line(int m, const char* days)
    {
        for (int d = 1; days[d - 1] != 0; ++d) put(m, d, adjustCode(days[d - 1]));
    }
    // The requirement sits in row 0. A day's surplus is the number at work minus this value, so 2
    // at work against 3 gives -1.
    static void requireEveryDay(int n)
    {
        for (int d = 1; d <= 30; ++d) gModel.Require_Table(0, d) = n;
    }
    // Counts cells, not day values: 半 is left out here although it adds to Member_DaySum.
    static int workDays(int m)
    {
        int n = 0;
        for (int d = 1; d <= 30; ++d)
            if (gModel.Time_Table(m, d) == 日 || gModel.Time_Table(m, d) == 夜) ++n;
        return n;
    }
    // 0 stands for the empty cell, which leaves 日 as the one kind that can be assigned.
    const std::vector<qint32> kinds{0, 日};
};

TEST_F(WorkDayAdjustTest, RemainingDaysAndTheCandidateOrder)
{
    gModel.Member_PlanDays[1] = 5;
    line(1, "DD");
    line(2, "DD");  // plans every day: nothing remains
    // Members 3..5 work every day; member 3 rests on days 4 and 9 (surplus
    // -1 there), member 4 also on day 9 (-2).
    for (int m = 3; m <= 5; ++m) line(m, "DDDDDDDDDDDDDDDDDDDDDDDDDDDDDD");
    put(3, 4, 0);
    put(3, 9, 0);
    put(4, 9, 0);
    requireEveryDay(3);
    // Days 1 and 2 drop out of the list, which leaves 30 - 2 = 28 entries. The days not emptied
    // above have 3 at work against 3, a surplus of 0.
    gModel.StartIdx = 3;
    RecountStatistics();
    PrepareRuleTables();
    EXPECT_FLOAT_EQ(RemainingWorkDays(1), 3.0f);
    EXPECT_FLOAT_EQ(RemainingWorkDays(2), 0.0f);

    Array2<qint32> t;
    ASSERT_EQ(CandidateDayList(t), 28);
    EXPECT_EQ(t(1, 1), 9);
    EXPECT_EQ(t(1, 2), -2);
    EXPECT_EQ(t(2, 1), 4);
    EXPECT_EQ(t(2, 2), -1);
    std::vector<int> days;
    for (int k = 1; k <= 28; ++k) {
        days.push_back(t(k, 1));
        if (k > 1) {
            EXPECT_LE(t(k - 1, 2), t(k, 2));
        }
    }
    std::sort(days.begin(), days.end());
    for (int k = 0; k < 28; ++k) EXPECT_EQ(days[static_cast<size_t>(k)], k + 3) << "each day from StartIdx once";
    EXPECT_EQ(CandidateDayAt(1), 9);
    // Positions count from 1, so 29 is one past the last entry and gives -1 instead of a day.
    EXPECT_EQ(CandidateDayAt(29), -1);
}

// The order is stable however far apart the surpluses lie: a day whose
// requirement is far above the staff (a wide band of surpluses) goes first
// and the other days keep the order they have with an ordinary requirement,
// from the same random draws.
TEST_F(WorkDayAdjustTest, TheCandidateOrderIsStableForNarrowAndWideSurpluses)
{
    for (int m = 3; m <= 5; ++m) line(m, "DDDDDDDDDDDDDDDDDDDDDDDDDDDDDD");
    put(3, 4, 0);
    put(3, 9, 0);
    put(4, 9, 0);
    // Day 17 now ties with day 4 at -1, so there is a tie below zero as well as among the 27 days
    // at 0.
    put(5, 17, 0);
    requireEveryDay(3);
    RecountStatistics();
    PrepareRuleTables();
    // Both lists are built from the same draws, so a difference between them can come only from
    // the changed requirement.
    auto order = [] {
        gRun.乱数系列 = -1;
        RandomizeSeries();
        Array2<qint32> t;
        const int n = CandidateDayList(t);
        std::vector<std::pair<int, int>> out;
        for (int k = 1; k <= n; ++k) out.emplace_back(t(k, 1), t(k, 2));
        return out;
    };
    const auto narrow = order();
    gModel.Require_Table(0, 20) = 500;  // surplus -497: far below the others
    const auto wide = order();
    ASSERT_EQ(narrow.size(), 30u);
    ASSERT_EQ(wide.size(), 30u);
    EXPECT_EQ(wide[0], (std::make_pair(20, -497)));
    // Day 20 has surplus 0 in the narrow list and stands among the ties there. With it taken out,
    // the tail of the wide list must match entry by entry, ties included, which a sort that
    // reorders equal keys could fail.
    std::vector<std::pair<int, int>> rest;
    for (const auto& e : narrow)
        if (e.first != 20) rest.push_back(e);
    const std::vector<std::pair<int, int>> afterFirst(wide.begin() + 1, wide.end());
    EXPECT_EQ(afterFirst, rest);
    for (size_t k = 1; k < narrow.size(); ++k) EXPECT_LE(narrow[k - 1].second, narrow[k].second);
    // Equal surpluses are not left in day order by chance: the shuffle shows.
    std::vector<int> zeros;
    for (const auto& e : narrow)
        if (e.second == 0) zeros.push_back(e.first);
    EXPECT_FALSE(std::is_sorted(zeros.begin(), zeros.end()));
}

TEST_F(WorkDayAdjustTest, FillsTheDaysOfLowestSurplus)
{
    gModel.Member_PlanDays[1] = 3;
    gModel.Member_PlanDays[2] = 27;
    for (int m = 2; m <= 5; ++m) line(m, "DDDDDDDDDDDDDDDDDDDDDDDDDDDDDD");
    // These days have 3 at work against 4 (-1), the others 4 against 4 (0). Member 1 is 3 days
    // short and should receive exactly these.
    for (int d : {5, 12, 20}) put(2, d, 0);
    requireEveryDay(4);
    RecountStatistics();
    PrepareRuleTables();

    // The early exits return 0 as well, even with member 1 still short, so only the comparison
    // with this copy shows that nothing was placed.
    const Array2<qint32> before = gModel.Time_Table;
    EXPECT_EQ(AdjustWorkDays(false, kinds), 0) << "switched off";
    EXPECT_TRUE(gModel.Time_Table == before);

    gSettings.Sw_勤務日数調整 = true;
    gFlags.StopFlag = true;
    EXPECT_EQ(AdjustWorkDays(false, kinds), 0) << "a stop request ends it before it starts";
    EXPECT_TRUE(gModel.Time_Table == before);
    // Left set, the flag would end the calls below early too.
    gFlags.StopFlag = false;

    EXPECT_EQ(AdjustWorkDays(false, std::vector<qint32>{0}), 0) << "nothing assignable";
    EXPECT_TRUE(gModel.Time_Table == before);

    EXPECT_EQ(AdjustWorkDays(false, kinds), 0);
    for (int d : {5, 12, 20}) EXPECT_EQ(gModel.Time_Table(1, d), 日) << d;
    EXPECT_EQ(workDays(1), 3);
    EXPECT_FLOAT_EQ(gModel.Member_DaySum[1], 3.0f) << "tallies follow the placements";
}

TEST_F(WorkDayAdjustTest, FirstPassOnlyInsideOverlongRestRuns)
{
    gSettings.Sw_勤務日数調整 = true;
    gSettings.連続休み日数上限 = 3;
    line(1, "D.D.D.D.D.D.D.D.D.D.");  // single rests, then ten empty days
    // Ten days are worked, so one is missing. Day 4 has 3 at work against 4 and would win by
    // surplus alone, but its rest run is a single day, within the limit of 3.
    gModel.Member_PlanDays[1] = 11;
    for (int m = 2; m <= 5; ++m) line(m, "DDDDDDDDDDDDDDDDDDDDDDDDDDDDDD");
    put(2, 4, 0);  // day 4 has the lowest surplus
    requireEveryDay(4);
    RecountStatistics();
    PrepareRuleTables();
    AdjustWorkDays(false, kinds);
    EXPECT_EQ(gModel.Time_Table(1, 4), 0) << "outside a long rest run in the first pass";
    int late = 0;
    for (int d = 21; d <= 30; ++d) late += gModel.Time_Table(1, d) == 日;
    EXPECT_EQ(late, 1);

    // Without the limit the lowest surplus wins.
    line(1, "D.D.D.D.D.D.D.D.D.D...........");
    // The 30-letter row has emptied days 21 to 30 again, so one day is missing as before. A limit
    // of 0 lifts the rest-run condition.
    gSettings.連続休み日数上限 = 0;
    RecountStatistics();
    AdjustWorkDays(false, kinds);
    EXPECT_EQ(gModel.Time_Table(1, 4), 日);
}

TEST_F(WorkDayAdjustTest, ExcludedDaysAndTheAvoidingMode)
{
    gSettings.Sw_勤務日数調整 = true;
    // 26 days are worked, so 3 are missing. With day 26 excluded, days 27 to 29 are just enough.
    gModel.Member_PlanDays[1] = 29;
    line(1, "DDDDDDDDDDDDDDDDDDDDDDDDD....D");  // 4 empty days: 26..29
    gModel.Holiday_Flag[26] = 1;
    gSettings.Sw_休日対象外 = true;
    gSettings.自動調整除外曜日 = QStringLiteral("0000010");  // Friday: day 10, 17, 24 (and not 26..29)
    RecountStatistics();
    PrepareRuleTables();
    // Empty cells are always a single-day risk.
    for (int d = 26; d <= 29; ++d) EXPECT_TRUE(SingleDayRisk(1, d)) << d;
    // The first argument makes the pass avoid cells with a single-day risk. The four empty cells
    // all carry it, so nothing is placed until the call with false.
    AdjustWorkDays(true, kinds);
    EXPECT_EQ(workDays(1), 26) << "the avoiding mode places no work kind";
    AdjustWorkDays(false, kinds);
    EXPECT_EQ(gModel.Time_Table(1, 26), 0) << "a holiday left out";
    EXPECT_EQ(workDays(1), 29);
}

TEST_F(WorkDayAdjustTest, BalanceTableAndLevelling)
{
    gModel.Member_PlanDays[1] = 10;    // works 5: 5 below
    gModel.Member_PlanDays[2] = 9;     // works 10: 1 above
    gModel.Member_PlanDays[3] = 2.5f;  // works 2: 0.5 rounds to 0
    gModel.Member_PlanDays[4] = 3.5f;  // works 2: 1.5 rounds to 2
    line(1, "DDDDD");
    line(2, ".....DDDDDDDDDD");
    line(3, "DD");
    line(4, "DD");
    line(5, "DDDDDDDDDDDDDDDDDDDDDDDDDDDDDD");
    gRun.CreateResult = 1;
    RecountStatistics();
    PrepareRuleTables();
    Array2<qint32> t;
    勤務日数過不足一覧(t);
    // Member, then plan minus worked days, largest first. Halves round to the even neighbour, and
    // members 3 and 5, tied at 0, stay in member order.
    const qint32 expected[][2] = {{1, 5}, {4, 2}, {3, 0}, {5, 0}, {2, -1}};
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(t(k, 1), expected[k - 1][0]) << k;
        EXPECT_EQ(t(k, 2), expected[k - 1][1]) << k;
    }

    const Array2<qint32> before = gModel.Time_Table;
    EXPECT_TRUE(勤務日数平準化(false));
    EXPECT_GT(workDays(1), 5);
    EXPECT_LE(workDays(2), 9) << "the member above plan gave its extra day";
    for (int m = 1; m <= 5; ++m) EXPECT_LE(gModel.Member_DaySum[static_cast<size_t>(m)], gModel.Member_PlanDays[static_cast<size_t>(m)]) << m;
    // A shift changes hands within its day, so the staffing of each day must come out unchanged.
    for (int d = 1; d <= 30; ++d) {
        int was = 0, now = 0;
        for (int m = 1; m <= 5; ++m) {
            was += before(m, d) == 日;
            now += gModel.Time_Table(m, d) == 日;
        }
        EXPECT_EQ(now, was) << "day " << d << " keeps its shifts";
    }
    const std::vector<float> daySum = gModel.Member_DaySum;
    RecountStatistics();
    EXPECT_EQ(gModel.Member_DaySum, daySum) << "tallies in step";

    // All balances within 1 of each other: nothing to move.
    for (int m = 1; m <= 5; ++m) gModel.Member_PlanDays[static_cast<size_t>(m)] = gModel.Member_DaySum[static_cast<size_t>(m)];
    // The balances are now 0, 0, 1, 0, 0. Handing over a shift would only move the gap to another
    // member.
    gModel.Member_PlanDays[3] += 1;
    const Array2<qint32> level = gModel.Time_Table;
    EXPECT_FALSE(勤務日数平準化(false));
    EXPECT_TRUE(gModel.Time_Table == level);
}

TEST_F(WorkDayAdjustTest, RandomSwapPassKeepsTheRules)
{
    forbidNext(夜, 日);
    // With equal rows, a swap within a day can show only where the next two writes make a
    // difference: day 4, where member 2 has 日 among 夜, and day 7, where member 3 has 夜 among empty
    // cells.
    for (int m = 1; m <= 5; ++m) line(m, "NDONDO.NDNDONDO.NDNDONDO.NDNDO");
    put(2, 4, 日);
    put(3, 7, 夜);
    gModel.Reserve_Table(1, 12) = 日;
    gModel.Reserve_Table(1, 13) = 公;
    gModel.StartIdx = 4;
    RecountStatistics();
    PrepareRuleTables();
    const Array2<qint32> before = gModel.Time_Table;

    RandomSwapPass(4, 4, false);
    RandomSwapPass(3, 4, false);
    EXPECT_TRUE(gModel.Time_Table == before) << "L <= F does nothing";

    // The range starts at day 1, but StartIdx still holds days 1 to 3 fixed.
    RandomSwapPass(30, 1, false);
    int changed = 0;
    for (int d = 1; d <= 30; ++d) {
        std::map<qint32, int> was, now;
        for (int m = 1; m <= 5; ++m) {
            ++was[before(m, d)];
            ++now[gModel.Time_Table(m, d)];
            if (before(m, d) != gModel.Time_Table(m, d)) ++changed;
            if (d < 4) {
                EXPECT_EQ(gModel.Time_Table(m, d), before(m, d)) << "before StartIdx";
            }
            // The starting rows already have 日 right after 夜, as on days 1 and 2, so only cells
            // the pass changed are held to the forbidden sequence.
            if (d >= 4 && gModel.Time_Table(m, d - 1) == 夜 && before(m, d) != gModel.Time_Table(m, d)) {
                EXPECT_NE(gModel.Time_Table(m, d), 日) << m << "/" << d;
            }
        }
        EXPECT_EQ(was, now) << "day " << d << " keeps its shifts";
    }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(gModel.Time_Table(1, 12), before(1, 12));
    EXPECT_EQ(gModel.Time_Table(1, 13), before(1, 13));
    const Array2<float> sums = gModel.Member_Sum;
    RecountStatistics();
    EXPECT_TRUE(gModel.Member_Sum == sums) << "tallies in step";
}

// Half days count half in the plan: a member whose work cells already
// reach the planned number while the day value falls short is still given
// days, up to the plan and never past its tolerance; the cells laid before
// stay as they were.
TEST_F(WorkDayAdjustTest, HalfDaysAreBroughtToThePlanByTheirDayValue)
{
    struct Case {
        const char* name;
        const char* row;
        float plan, allow;
        int addedDays, addedHalves;
        float value;
    };
    const Case cases[] = {
        // Ten cells, day value 8: two whole days more.
        {"four half days", "DDDDDDHHHH", 10, 0, 2, 0, 10},
        // Half a day short: a whole day would pass the plan without a
        // tolerance, so a half day closes it; with a tolerance of one the
        // first kind of the list (a whole day) does.
        {"one half day, no tolerance", "DDDDDDDDDH", 10, 0, 0, 1, 10},
        {"one half day, tolerance 1", "DDDDDDDDDH", 10, 1, 1, 0, 10.5f},
    };
    // The order matters, as the first kind that fits is taken. From 9.5 a 日 leads to 10.5, which
    // is over a plan of 10 but within 10 plus a tolerance of 1.
    const std::vector<qint32> dayThenHalf{0, 日, 半};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case row covers ten days only, so placements from the case before would otherwise
        // remain on later days.
        for (int m = 1; m <= 5; ++m)
            for (int d = 1; d <= 30; ++d) put(m, d, 0);
        gSettings.Sw_勤務日数調整 = true;
        line(1, c.row);
        gModel.Member_PlanDays[1] = c.plan;
        gModel.Member_Allow[1] = c.allow;
        requireEveryDay(1);
        RecountStatistics();
        PrepareRuleTables();
        const Array2<qint32> before = gModel.Time_Table;
        // The empty rows of members 2 to 5 do not count as off plan, since their plan covers every
        // day.
        EXPECT_EQ(AdjustWorkDays(false, dayThenHalf), 0) << "nobody off plan";
        int days = 0, halves = 0;
        for (int d = 1; d <= 30; ++d) {
            const qint32 was = before(1, d), now = gModel.Time_Table(1, d);
            if (was != 0) {
                EXPECT_EQ(now, was) << "day " << d << " was laid before";
                continue;
            }
            if (now == 日) ++days;
            else if (now == 半) ++halves;
            else EXPECT_EQ(now, 0) << "day " << d;
        }
        EXPECT_EQ(days, c.addedDays);
        EXPECT_EQ(halves, c.addedHalves);
        EXPECT_FLOAT_EQ(gModel.Member_DaySum[1], c.value);
        for (int m = 2; m <= 5; ++m)
            for (int d = 1; d <= 30; ++d) EXPECT_EQ(gModel.Time_Table(m, d), 0) << "member " << m << " plans every day";
    }
}

}  // namespace
}  // namespace ros::test
