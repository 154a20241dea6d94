// The day fill's outlook on one short week. April 2026 begins on a
// Wednesday: with weeks from Sunday, days 1 to 4 end the week that began on
// 29 March, whose Sunday to Tuesday the stored previous period holds. Four
// members, at most 3 work days a week: A and B worked two of the stored
// days (one day of room left), C and D none (three days); C has a reserved
// day off on day 4. Two 日勤 a day on days 1 to 4 ask 8 work days, exactly
// the room there is, and only when C works every day before its day off.
#include "engine/candidate_table.h"
#include "engine/fill_outlook.h"
#include "model/day_counting.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/rules_fixture.h"
#include "model/run_context.h"
#include "model/shift_kinds.h"

#include <array>
#include <vector>

using namespace ros;
using namespace ros::test;

namespace {

constexpr int A = 1, B = 2, C = 3, D = 4;

class FillOutlookTest : public RulesFixture {
protected:
    FillOutlookTest() : RulesFixture(4)
    {
        gSettings.週間勤務日数上限 = 3;
        gSettings.基点曜日 = 0;
        gModel.Time_Table_Prev.redim(151, 31);
        for (const int m : {A, B}) {
            gModel.Time_Table_Prev(m, 1) = kind::日;  // Tuesday 31 March
            gModel.Time_Table_Prev(m, 3) = kind::日;  // Sunday 29 March
            gModel.Time_Table(m, 0) = kind::日;
        }
        for (int d = 1; d <= 4; ++d) {
            gModel.Require_Table(ShiftPosOf(kind::日), d) = 2;
            gModel.Require_Table(0, d) = 2;
        }
        gModel.Time_Table(C, 4) = kind::公;
        gModel.Reserve_Table(C, 4) = kind::公;
        gModel.Reserve_Flag(C, 4) = kind::公;
        RecountStatistics();
        PrepareRuleTables();
    }
    // Day 1 given to two members.
    static Roster withDayOne(int first, int second)
    {
        Roster r = CurrentRoster();
        r.Time_Table(first, 1) = kind::日;
        r.Time_Table(second, 1) = kind::日;
        return r;
    }
};

// The member whose room the later days cannot do without (C: three days
// of room, two days left before its day off) ranks first for day 1; the
// others, whose day 1 the later days would miss, rank after it.
TEST_F(FillOutlookTest, TheMemberTheLaterDaysNeedRanksFirst)
{
    const Problem p = BuildProblem();
    Roster r = CurrentRoster();
    RunContext c = RunContextFromGlobals();
    Array2<qint32> t(6, 7);
    for (int i = 1; i <= 4; ++i) t(i, ccol::Member) = i;
    WeighOutlook(p, r, c, 1, kind::日, t, 4);
    for (const int m : {A, B, D}) EXPECT_GT(t(C, ccol::Key), t(m, ccol::Key)) << "member " << m;
}

// The outlook of a try is counted at its first choice and followed from
// the day's cells after that: once a place is filled, the keys of the next
// choice are those that a count from scratch of the day as it is gives.
TEST_F(FillOutlookTest, TheNextChoiceSeesThePlacesFilledSinceTheFirst)
{
    const Problem p = BuildProblem();
    const auto keys = [&](const Roster& r, RunContext& c) {
        Array2<qint32> t(6, 7);
        for (int i = 1; i <= 4; ++i) t(i, ccol::Member) = i;
        WeighOutlook(p, r, c, 1, kind::日, t, 4);
        std::vector<qint32> k;
        for (int i = 1; i <= 4; ++i) k.push_back(t(i, ccol::Key));
        return k;
    };
    const struct {
        int first, second;
    } cases[] = {{A, 0}, {C, 0}, {D, 0}, {A, B}, {C, D}, {B, C}};
    for (const auto& k : cases) {
        SCOPED_TRACE(QStringLiteral("%1+%2").arg(k.first).arg(k.second).toStdString());
        Roster r = CurrentRoster();
        RunContext followed = RunContextFromGlobals();
        keys(r, followed);
        r.Time_Table(k.first, 1) = kind::日;
        keys(r, followed);
        if (k.second != 0) r.Time_Table(k.second, 1) = kind::日;
        RunContext fresh = RunContextFromGlobals();
        EXPECT_EQ(keys(r, followed), keys(r, fresh));
    }
}

// Day 1 also asks one 半日, which A and B may not take: the members able to
// take it are counted at the first choice and followed as places fill.
// After C or D takes a 日勤 place, the one left is the only 半日 holder and
// weighs more; the keys are those of a count from scratch.
TEST_F(FillOutlookTest, TheMembersAbleToTakeAScarceKindAreFollowed)
{
    const int half = ShiftPosOf(kind::半);
    gModel.Require_Table(half, 1) = 1;
    gModel.Require_Table(0, 1) = 3;
    for (const int m : {A, B}) gModel.Fuka_Table(m, 1) = 1 << (half - 1);
    PrepareRuleTables();
    const Problem p = BuildProblem();
    // The keys by member of those whose cell of day 1 is empty (0 for the others).
    const auto keys = [&](const Roster& r, RunContext& c) {
        Array2<qint32> t(6, 7);
        int n = 0;
        for (int m = 1; m <= 4; ++m)
            if (r.Time_Table(m, 1) == 0) t(++n, ccol::Member) = m;
        WeighOutlook(p, r, c, 1, kind::日, t, n);
        std::array<qint32, 5> k{};
        for (int i = 1; i <= n; ++i) k[static_cast<size_t>(t(i, ccol::Member))] = t(i, ccol::Key);
        return k;
    };
    for (const int taker : {C, D, A}) {
        SCOPED_TRACE(taker);
        Roster r = CurrentRoster();
        RunContext followed = RunContextFromGlobals();
        const std::array<qint32, 5> before = keys(r, followed);
        r.Time_Table(taker, 1) = kind::日;
        RunContext fresh = RunContextFromGlobals();
        const std::array<qint32, 5> after = keys(r, fresh);
        EXPECT_EQ(keys(r, followed), after);
        // The other of C and D then holds the kind alone: it ranks lower.
        if (taker != A) {
            const size_t other = static_cast<size_t>(taker == C ? D : C);
            EXPECT_LT(after[other], before[other]);
        }
    }
}

// Once day 1 is filled: A and B on it leave days 2 to 4 five days of room
// for six places; C and D leave six. The check also names what is short.
TEST_F(FillOutlookTest, AFilledDayThatLeavesTheWeekShortIsSeen)
{
    const Problem p = BuildProblem();
    RunContext c = RunContextFromGlobals();
    const struct {
        int first, second;
        bool coverable;
    } cases[] = {{A, B, false}, {C, D, true}, {C, A, true}, {A, D, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(QStringLiteral("%1+%2").arg(k.first).arg(k.second).toStdString());
        Roster r = withDayOne(k.first, k.second);
        QString why;
        EXPECT_EQ(LaterDaysCoverable(p, r, c, 1, &why), k.coverable) << why.toStdString();
        if (!k.coverable) {
            EXPECT_TRUE(why.contains(QStringLiteral("週間勤務日数"))) << why.toStdString();
        }
    }
}

}  // namespace
