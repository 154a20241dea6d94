/*
 * Checks the functions that measure runs of rest and work, count shifts and patterns, and compare
 * a member's days with the plan. The tests write a small roster into the global model, set the
 * previous-period switch where it matters, and compare the answers with numbers worked out by
 * hand. Because the model is shared, later checks in a test build on cells that earlier lines left
 * behind. The last test instead compares a full recount with tallies built up cell by cell.
 */
#include "model/day_counting.h"

#include "model/rules_fixture.h"
#include "model/tallies.h"

namespace ros::test {
namespace {

using namespace kind;

class DayCountingTest : public RulesFixture {
protected:
    // Index j counts backwards from the start of the period: 1 is day 0, 2 is day -1, 3 is day -2.
    static void prev(int m, int j, qint32 s) { gModel.Time_Table_Prev(m, j) = s; }
    static void usePrev(bool on) { gFlags.Sw_初期値使用 = on; }
};

// Each case: a roster line for member 1 (days 1..30 as a string, '.' empty,
// 'D' 日, 'N' 夜, 'O' 公, 'A' 明) plus the previous period's last days
// (index 1 first), and the expected result with the previous period off
// and on.
struct RunCase {
    const char* name;
    const char* days;
    const char* prevDays;
    // Held as a function so that it runs only after the loop has written the case's roster and set
    // the switch.
    std::function<int()> call;
    int off;
    int on;
};

// The '.' of a roster line falls to the default and becomes 0, the empty cell. 'H' gives 半, which
// the runs count as work.
qint32 codeOf(char c)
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

TEST_F(DayCountingTest, RunLengthsAtBothPeriodEdges)
{
    // The Before and After functions count the asked day as one whatever its cell holds: "..DDH."
    // asked after day 2 gives 4, day 2 itself plus days 3 to 5. PastShiftRun leaves the asked day
    // out, so "NNNDN" at day 4 gives 3. WorkRunLength joins both sides through the day: "NN.NNN"
    // gives 2 + 3 = 5 when the candidate is another shift and 6 when it is the same one.
    const std::vector<RunCase> cases = {
        // day 1 with rests on days 1-2, work on 3 and three rests before day 1
        {"rest run through day 1", "..D...........................", "...D", [] { return RestRunLength(1, 1); }, 2, 5},
        {"rest run on a work day", "DDD", "", [] { return RestRunLength(1, 2); }, 1, 1},
        {"rest run at the last day", "DDDDDDDDDDDDDDDDDDDDDDDDDDDDD.", "", [] { return RestRunLength(1, 30); }, 1, 1},
        {"rest run ends at the period end", "DDDDDDDDDDDDDDDDDDDDDDDDDDDD..", "", [] { return RestRunLength(1, 29); }, 2, 2},
        {"rest kinds count as rest", ".OAD", "O.D", [] { return RestRunLength(1, 2); }, 3, 5},
        {"rest before day 1", "", "..D", [] { return RestRunBefore(1, 1); }, 1, 3},
        {"rest before broken", "D", "", [] { return RestRunBefore(1, 2); }, 1, 1},
        {"work before day 1", "", "DND.", [] { return WorkRunBefore(1, 1); }, 1, 4},
        {"work before reaching day 1", "DD", "D.", [] { return WorkRunBefore(1, 3); }, 3, 4},
        {"work before broken", "D.D", "DD", [] { return WorkRunBefore(1, 3); }, 1, 1},
        {"work after at the last day", "DDDDDDDDDDDDDDDDDDDDDDDDDDDDDD", "", [] { return WorkRunAfter(1, 30); }, 1, 1},
        {"work after", "..DDH.", "", [] { return WorkRunAfter(1, 2); }, 4, 4},
        {"past shift run", "NNNDN", "NN", [] { return PastShiftRun(1, 4, 夜); }, 3, 5},
        {"past shift run broken", "DN", "", [] { return PastShiftRun(1, 3, 日); }, 0, 0},
        {"past shift run of 0", "", "", [] { return PastShiftRun(1, 3, 0); }, 0, 0},
        {"work run, rest candidate", "DD.DD", "", [] { return WorkRunLength(1, 3, 公, -1); }, 0, 0},
        {"work run, candidate -1", "DDODD", "D", [] { return WorkRunLength(1, 3, -1, -1); }, 5, 6},
        {"work run, work candidate", "DDODD", "D", [] { return WorkRunLength(1, 3, 夜, 0); }, 5, 6},
        {"shift run, other candidate", "NN.NNN", "N", [] { return WorkRunLength(1, 3, 日, 夜); }, 5, 6},
        {"shift run, same candidate", "NN.NNN", "N", [] { return WorkRunLength(1, 3, 夜, 夜); }, 6, 7},
        {"work run at the last day", "DDDDDDDDDDDDDDDDDDDDDDDDDDDDD.", "", [] { return WorkRunLength(1, 30, -1, -1); }, 30, 30},
    };
    for (const RunCase& c : cases) {
        for (int on = 0; on <= 1; ++on) {
            SCOPED_TRACE(std::string(c.name) + (on ? " (previous period on)" : " (off)"));
            // Clears the roster first, since a line shorter than 30 days leaves its remaining
            // cells unwritten and they must be empty.
            作業配列初期化();
            for (int d = 1; c.days[d - 1] != 0; ++d) put(1, d, codeOf(c.days[d - 1]));
            for (int j = 1; c.prevDays[j - 1] != 0; ++j) prev(1, j, codeOf(c.prevDays[j - 1]));
            // If it were read, the rest run at day 30 would come out as 2 instead of 1.
            put(1, 31, 公);  // beyond the period: never read
            // If it were read, the work run before day 1 would be 2 instead of 1 with the switch
            // off.
            put(1, 0, 日);   // day 0 is read by none of these
            usePrev(on == 1);
            EXPECT_EQ(c.call(), on ? c.on : c.off);
        }
    }
}

// Starts on the day after the asked one and stops at the first reserved work shift: after day 3
// come 公 and 明, then 日 ends the run at 2. After day 30 nothing is left in the period, so the run
// is 0.
TEST_F(DayCountingTest, ReservedRestRunAfterCountsReservedRestKindsOnly)
{
    gModel.Reserve_Table(1, 4) = 公;
    gModel.Reserve_Table(1, 5) = 明;
    gModel.Reserve_Table(1, 6) = 日;
    EXPECT_EQ(ReservedRestRunAfter(1, 3), 2);
    EXPECT_EQ(ReservedRestRunAfter(1, 5), 0);
    gModel.Reserve_Table(1, 30) = 公;
    EXPECT_EQ(ReservedRestRunAfter(1, 29), 1);
    EXPECT_EQ(ReservedRestRunAfter(1, 30), 0);
}

TEST_F(DayCountingTest, WeekStartAndWeeklyCount)
{
    // Day 1 is Wednesday 1 April 2026.
    int b = 0;
    // The Sunday on or before 1 April is 29 March. Day 0 is 31 March, so that Sunday is day -2.
    EXPECT_EQ(WeekStartDay(1, b), -2);
    EXPECT_EQ(b, 1) << "base 0 is written back as Sunday";
    b = 1;
    EXPECT_EQ(WeekStartDay(5, b), 5);
    b = 7;
    // Base 7 is Saturday: day 10 is a Friday, so its week began on Saturday, day 4.
    EXPECT_EQ(WeekStartDay(10, b), 4);
    b = 3;
    EXPECT_EQ(WeekStartDay(3, b), 0);

    // A week that starts before day 1: days -2..4 of member 1.
    prev(1, 1, 日);   // day 0
    prev(1, 2, 公);   // day -1
    prev(1, 3, 夜);   // day -2
    put(1, 0, 半);    // not read: weeks starting before day 0 read the previous period
    put(1, 1, 日);
    put(1, 3, 日);
    put(1, 4, 公);
    // The switch makes no difference here: days before the period are read from the previous
    // period in both passes. Work stands on days -2, 0, 1 and 3, which gives 4, and the asked day
    // 2 makes it 5 when it is counted as work.
    for (int on = 0; on <= 1; ++on) {
        usePrev(on == 1);
        EXPECT_EQ(WeeklyCount(1, 2, 1, 0, 0), 5) << "the day itself counts as work";
        EXPECT_EQ(WeeklyCount(1, 2, 1, 0, -1), 4) << "the day read from the empty cell";
        EXPECT_EQ(WeeklyCount(1, 2, 1, 夜, 0), 1) << "one night, the day left to the caller";
        EXPECT_EQ(WeeklyCount(1, 3, 1, 日, -1), 3) << "the day by its cell for a kind";
    }
    // A week starting exactly on day 0 reads column 0 of the roster.
    EXPECT_EQ(WeeklyCount(1, 3, 3, 0, -1), 3);
    // Days after the period's end are left out.
    put(1, 31, 日);
    put(1, 29, 日);
    // Day 30 is a Thursday, so its week starts on day 26. Day 29 counts, day 30 is empty and day
    // 31 lies outside the period.
    EXPECT_EQ(WeeklyCount(1, 30, 1, 0, -1), 1);
}

TEST_F(DayCountingTest, PatternCounts)
{
    putRun(1, 3, 5, 夜);
    put(1, 6, 日);
    const qint32 nn[] = {夜, 夜};
    // Nights on days 3 to 5 hold one pair, days 3 and 4; day 5 is left without a partner.
    EXPECT_EQ(CountPattern(101, 1, 0, nn, 2), 1) << "matches do not overlap";
    EXPECT_EQ(CountPattern(101, 6, 夜, nn, 2), 2) << "the candidate takes its day";
    put(1, 30, 日);
    const qint32 dayThenEmpty[] = {日, 0};
    // The cell after day 30 is taken as empty, so the 日 on day 30 completes the pattern. Day 6
    // still matches because the candidate night of the call before was not left in the roster.
    EXPECT_EQ(CountPattern(101, 1, 0, dayThenEmpty, 2), 2) << "day 6 and the period's last day";
    prev(1, 1, 夜);
    put(1, 1, 日);
    const qint32 nd[] = {夜, 日};
    usePrev(true);
    // The night of day 0 with the candidate on day 1 is one match, days 5 and 6 the other. With
    // the switch off only the second remains.
    EXPECT_EQ(CountPattern(101, 1, 日, nd, 2), 2) << "a match may start before day 1";
    usePrev(false);
    EXPECT_EQ(CountPattern(101, 1, 日, nd, 2), 1);
    // An unknown member id or a pattern of length 0 answers -1, which keeps it apart from a count
    // of 0.
    EXPECT_EQ(CountPattern(999, 1, 日, nd, 2), -1);
    EXPECT_EQ(CountPattern(101, 1, 日, nd, 0), -1);
    const qint32 longer[14] = {};
    EXPECT_GE(CountPattern(101, 1, 日, longer, 14), 0) << "a pattern longer than the line reads nothing outside it";
}

TEST_F(DayCountingTest, RestRunsAndRunCounts)
{
    // Rests on days 1, 5, 6 and 10 only.
    putRun(1, 1, 30, 日);
    put(1, 1, 0);
    put(1, 5, 公);
    put(1, 6, 0);
    put(1, 10, 明);
    usePrev(false);
    // Length 0 takes runs of any length: day 1, days 5-6 and day 10. Length 2 takes days 5-6
    // alone.
    EXPECT_EQ(CountRestRuns(0, 1), 3);
    EXPECT_EQ(CountRestRuns(2, 1), 1);
    usePrev(true);
    // Day 0 is still empty and so a rest. Work on day -1 stops the run there, which makes it
    // exactly two days long.
    prev(1, 2, 日);
    EXPECT_EQ(CountRestRuns(2, 1), 2) << "the run of day 1 continues into the previous period";

    // Work runs of member 2: 1-6, 10-15 (six days each), 25-30 still open.
    putRun(2, 1, 6, 日);
    putRun(2, 10, 15, 夜);
    putRun(2, 25, 30, 日);
    for (int on = 0; on <= 1; ++on) {
        usePrev(on == 1);
        // The length must match exactly, so asking for 5 finds nothing in runs of 6. Days 25-30
        // also span six days but are left out, as the run has not ended within the period.
        EXPECT_EQ(RunCountOfMember(2, QStringLiteral("勤務"), 6, 0, 30, 31), 2);
        EXPECT_EQ(RunCountOfMember(2, QStringLiteral("勤務"), 5, 0, 30, 31), 0);
        EXPECT_EQ(RunCountOfMember(2, QStringLiteral("休み"), 3, 0, 30, 31), 1);  // days 7-9
    }
    int end = 0;
    // Member 1's work runs are days 2-4, 7-9 and 11-30, so none of them adds to the two of member
    // 2.
    EXPECT_EQ(RunCountAll(QStringLiteral("勤務"), 6, 0, end), 2);
    EXPECT_EQ(end, 30);
}

TEST_F(DayCountingTest, CountsOfWorkAndShifts)
{
    put(1, 1, 日);
    put(1, 2, 半);
    put(1, 3, 公);
    put(1, 4, 200);
    put(1, 31, 日);
    // 日 and 半 count. The rest 公, the code 200 and the cell on day 31 do not.
    EXPECT_EQ(CountWorkDays(1), 2);
    put(2, 7, 夜);
    put(3, 7, 夜);
    put(4, 7, 夜);
    EXPECT_EQ(CountOnShift(7, QString(), 夜), 3);
    EXPECT_EQ(CountOnShift(7, QStringLiteral("2"), 夜), 2) << "members 2 and 4";
}

// The deviation is actual rest days minus planned ones. Member 2 plans 30 - 20 = 10 rests and has
// 30 - 22 = 8, which is -2: a tolerance of 2 absorbs it and a tolerance of 1 leaves -1. A surplus
// is not reduced by the tolerance: 12.5 rests give the full 2.5.
TEST_F(DayCountingTest, WorkDayDeviation)
{
    RosterModel& m = gModel;
    m.Member_PlanDays[1] = 30;  // no planned rest
    m.Member_DaySum[1] = 25;
    EXPECT_EQ(WorkDayDeviation(1), 0);
    m.Member_PlanDays[2] = 20;
    m.Member_DaySum[2] = 22;
    m.Member_Allow[2] = 2;
    EXPECT_EQ(WorkDayDeviation(2), 0);
    m.Member_Allow[2] = 1;
    EXPECT_EQ(WorkDayDeviation(2), -1);
    m.Member_DaySum[2] = 17.5f;
    EXPECT_EQ(WorkDayDeviation(2), 2.5f);

    // Takes the planned rests away again, as member 2 would otherwise appear in the report with
    // its 2.5.
    for (int i = 1; i <= 5; ++i) m.Member_PlanDays[static_cast<size_t>(i)] = 30;
    QString text;
    EXPECT_EQ(WorkDayDeviationReport(text), 0);
    EXPECT_TRUE(text.isEmpty());

    m.Member_PlanDays[3] = 22;
    m.Member_DaySum[3] = 20;  // 10 rest days for 8 planned
    m.Member_PlanDays[4] = 22;
    m.Member_DaySum[4] = 25;  // 5 rest days, no tolerance
    EXPECT_EQ(WorkDayDeviationReport(text), -1);
    EXPECT_EQ(text, QStringLiteral(" No       Id :  ± (実績/予定)\r\n------------------------------\r\n"
                                   "  3      103 :   2   (10/8 )\r\n"
                                   "  4      104 :  -3   ( 5/8 )"));
}

TEST_F(DayCountingTest, RecountAgreesWithTheCellByCellTally)
{
    gModel.Holiday_Flag[4] = 1;
    gModel.Holiday_Flag[5] = 2;
    const qint32 kinds[] = {日, 夜, 半, 公, 明, 0, 200, 999};
    int i = 0;
    // Thirty days are not a multiple of eight kinds, so the sequence shifts from member to member
    // and the holidays on days 4 and 5 meet different kinds.
    for (int m = 1; m <= 5; ++m)
        for (int d = 1; d <= 30; ++d) put(m, d, kinds[(i++) % 8]);
    RecountStatistics();
    const RosterModel after = gModel;

    // Resets the tallies, so that the second count does not add to the first.
    集計配列再定義();
    for (int m = 1; m <= 5; ++m)
        for (int d = 1; d <= 30; ++d)
            if (gModel.Time_Table(m, d) > 0) メンバー集計設定(m, gModel.Time_Table(m, d), d, 1);
    EXPECT_TRUE(gModel.Member_Sum == after.Member_Sum);
    EXPECT_EQ(gModel.Member_DaySum, after.Member_DaySum);
    EXPECT_EQ(gModel.Member_Sum_K, after.Member_Sum_K);
    EXPECT_EQ(gModel.Member_Hours, after.Member_Hours);
    // Guards the comparison above, which would also hold if both counts had left the holiday
    // tallies at zero.
    float holidayWork = 0;
    for (float k : after.Member_Sum_K) holidayWork += k;
    EXPECT_GT(holidayWork, 0) << "holiday work is counted";
}

}  // namespace
}  // namespace ros::test
