/*
 * Exercises the roster's rule checks on small hand-made rosters. A test writes raw rules and cells
 * into the global gModel, calls PrepareRuleTables once the rules have changed, and then asks a
 * check about a member, a shift and a day. Cells changed after that call need no new one, so one
 * rule set serves several questions. Some answers also depend on the globals gSettings, gRun and
 * gFlags. The calls take member rows while the combination rules hold member IDs, and 0 and -1 do
 * not mean the same in every check.
 */
#include "model/day_counting.h"
#include "model/assignment_check.h"
#include "model/comb_rules.h"
#include "model/count_limits.h"
#include "model/roster_utils.h"
#include "model/sequence_rules.h"
#include "model/shift_kinds.h"
#include "model/tallies.h"
#include "rules_fixture.h"
#include "support/scripted_ui.h"

namespace ros::test {
namespace {

using namespace kind;

class SequenceRulesTest : public RulesFixture {};

TEST_F(SequenceRulesTest, ForbiddenSequenceWindow)
{
    addKinsi(3, {bit(夜), bit(夜), bit(夜)});
    addKinsi(4, {bit(日), bit(日)});
    PrepareRuleTables();
    // Days 8 and 9 hold 夜, so a third 夜 on day 10 completes the sequence. Day 10 stays empty in
    // the roster: the shift in question is passed in. The answer is the rule's own number, 3, not
    // its row, 1.
    putRun(1, 8, 9, 夜);
    EXPECT_EQ(禁止パターン判定(夜, 1, 10, 30), 3);
    EXPECT_EQ(禁止パターン判定(日, 1, 10, 30), 0);
    putRun(1, 8, 9, 0);
    putRun(1, 11, 12, 夜);
    EXPECT_EQ(禁止パターン判定(夜, 1, 10, 30), 3) << "the sequence may end after the day";
    EXPECT_EQ(禁止パターン判定(夜, 1, 10, 11), 0) << "days after the last day are empty";

    // A pair lying wholly on days 1 and 2 does not refuse day 3.
    putRun(2, 1, 2, 日);
    EXPECT_EQ(禁止パターン判定(公, 2, 3, 30), 0);
    EXPECT_EQ(禁止パターン判定(日, 2, 3, 30), 4);
    // Before day 1 only with the previous period in use.
    gModel.Time_Table_Prev(3, 1) = 日;
    // Columns of Time_Table_Prev count backwards from day 1, so column 1 is the day just before
    // it. The 日 there makes a pair with day 1 only once Sw_初期値使用 is set.
    EXPECT_EQ(禁止パターン判定(日, 3, 1, 30), 0);
    gFlags.Sw_初期値使用 = true;
    EXPECT_EQ(禁止パターン判定(日, 3, 1, 30), 4);
}

TEST_F(SequenceRulesTest, EntriesRestAnyShiftExemptionAndDisplayCodes)
{
    // A mask of 0 is an entry that wants rest, so the row reads 夜, rest, any work. Column 1 holds
    // the length and the masks start at column 2, which puts the 999 in column 4.
    addKinsi(5, {bit(夜), 0, 999});
    gModel.Kinsi_Table(1, 4) = Value(AllShiftsMask());  // the loader's replacement of 999
    addKinsi(6, {bit(日), bit(日)}, "2");               // members of group 2 are exempt
    PrepareRuleTables();
    put(1, 9, 夜);
    EXPECT_EQ(禁止パターン判定(公, 1, 10, 30), 0) << "nothing on day 11";
    put(1, 11, 日);
    EXPECT_EQ(禁止パターン判定(公, 1, 10, 30), 5) << "a rest kind is a rest entry";
    EXPECT_EQ(禁止パターン判定(0, 1, 10, 30), 5) << "an empty day is a rest entry";
    EXPECT_EQ(禁止パターン判定(半, 1, 10, 30), 0) << "work is no rest entry";
    put(1, 11, 明);
    EXPECT_EQ(禁止パターン判定(公, 1, 10, 30), 0) << "the any-shift entry wants work";
    put(1, 11, 999);
    EXPECT_EQ(禁止パターン判定(公, 1, 10, 30), 0) << "a display code matches no entry";

    put(2, 9, 日);
    put(1, 19, 日);
    EXPECT_EQ(禁止パターン判定(日, 2, 10, 30), 0) << "member 2 is in group 2";
    EXPECT_EQ(禁止パターン判定(日, 1, 20, 30), 6);
}

TEST_F(SequenceRulesTest, RequiredChainsLinkWhateverTheTableOrder)
{
    addHissu(1, bit(日), bit(半));
    addHissu(2, bit(夜), bit(明));
    addHissu(3, bit(明), bit(公));
    PrepareRuleTables();
    // The answer counts the links that follow the given kind: 夜 to 明 to 公 makes 2, 明 to 公 makes 1,
    // and 公 starts no pair.
    EXPECT_EQ(連続必須パターン検索(夜), 2);
    EXPECT_EQ(連続必須パターン検索(明), 1);
    EXPECT_EQ(連続必須パターン検索(公), 0);
    // addHissu takes its row from Hissu_Cnt, so the table and the count are emptied together; with
    // the old count left, new pairs would land behind blank rows.
    gModel.Hissu_Table.redim(0, 4);
    gModel.Hissu_Cnt = 0;
    addHissu(1, bit(明), bit(公));
    addHissu(2, bit(夜), bit(明));
    PrepareRuleTables();
    EXPECT_EQ(連続必須パターン検索(夜), 2) << "a pair stored above is chained as the fill lays it";
    // A pair back to the start is followed up to the chain cap, never
    // for ever.
    addHissu(3, bit(公), bit(夜));
    PrepareRuleTables();
    EXPECT_EQ(連続必須パターン検索(夜), 40);
}

TEST_F(SequenceRulesTest, TrialPlacementLeavesTheRosterAndStopsNothing)
{
    ScriptedUi ui;  // no box expected
    addHissu(1, bit(夜), bit(明));
    addHissu(2, bit(明), 0);  // the chain ends with an empty day
    PrepareRuleTables();
    // 日 may not follow 明, yet the 日 on day 13 does not matter here: the chain is 夜 on day 10, 明 on
    // day 11 and an empty day 12 in between. The answer 3 is the length of that chain in days.
    forbidNext(明, 日);
    put(1, 13, 日);
    PrepareRuleTables();
    const Array2<qint32> before = gModel.Time_Table;
    EXPECT_EQ(連続必須パターン試行(夜, 1, 10), 3);
    EXPECT_TRUE(gModel.Time_Table == before);
    EXPECT_FALSE(gFlags.StopFlag);
    EXPECT_EQ(連続必須パターン試行(夜, 1, 30), 2) << "on the last day the follow-up lies outside";
    EXPECT_EQ(連続必須パターン試行(日, 1, 10), 0);
    EXPECT_EQ(連続必須パターン可否(日, 1, 10, 30, 0), QString());

    // The day after the chain must accept its last element.
    gModel.Hissu_Table.redim(0, 4);
    gModel.Hissu_Cnt = 0;
    addHissu(1, bit(夜), bit(明));
    PrepareRuleTables();
    // Only the pairs were cleared, so the ban on 日 after 明 still holds. The chain now ends with 明
    // on day 11 and meets this 日, which gives -2; a reservation that does not fit gives -1 further
    // down.
    put(1, 12, 日);
    const Array2<qint32> blocked = gModel.Time_Table;
    EXPECT_EQ(連続必須パターン試行(夜, 1, 10), -2);
    EXPECT_TRUE(gModel.Time_Table == blocked);
    // A reserved rest kind fits the empty last element.
    gModel.Hissu_Table.redim(0, 4);
    gModel.Hissu_Cnt = 0;
    addHissu(1, bit(夜), bit(明));
    addHissu(2, bit(明), 0);
    PrepareRuleTables();
    put(1, 12, 0);
    gModel.Reserve_Table(1, 12) = 公;
    EXPECT_EQ(連続必須パターン試行(夜, 1, 10), 3);
    gModel.Reserve_Table(1, 12) = 日;
    EXPECT_EQ(連続必須パターン試行(夜, 1, 10), -1);
}

TEST_F(SequenceRulesTest, PlacementWritesTheChainAndItsTallies)
{
    addHissu(1, bit(夜), bit(明));
    addHissu(2, bit(明), 0);
    PrepareRuleTables();
    gModel.Fuka_Table(1, 12) = 0;
    // The answer is -1 here, where the whole chain is laid, and also below, where it stops after
    // one day, so only the cells tell how far the placement came.
    EXPECT_EQ(連続必須パターン割当(夜, 1, 10), -1);
    EXPECT_EQ(gModel.Time_Table(1, 10), 夜);
    EXPECT_EQ(gModel.Time_Table(1, 11), 明);
    EXPECT_EQ(gModel.Time_Table(1, 12), 0);
    EXPECT_EQ(gModel.Reserve_Table(1, 11), 明);
    EXPECT_EQ(勤務可能判定(1, 日, 11), QStringLiteral("(5:明)：連続必須"));
    EXPECT_EQ(gModel.Member_Sum(1, 夜), 1);
    EXPECT_EQ(gModel.Member_Sum(1, 明), 1);
    EXPECT_EQ(gModel.Member_Hours[1], 16);

    // Stops where the check refuses.
    forbidNext(夜, 明);
    PrepareRuleTables();
    EXPECT_EQ(連続必須パターン割当(夜, 2, 10), -1);
    EXPECT_EQ(gModel.Time_Table(2, 10), 夜);
    EXPECT_EQ(gModel.Time_Table(2, 11), 0);
}

TEST_F(SequenceRulesTest, NextDayTestsAndInvalidMasks)
{
    forbidNext(夜, 日);
    PrepareRuleTables();
    EXPECT_TRUE(翌日不可判定(夜, 日));
    EXPECT_FALSE(翌日不可判定(日, 夜));
    EXPECT_FALSE(翌日不可判定(-1, 日)) << "no box from the hot path";
    EXPECT_FALSE(翌日不可判定(夜, 200));
    EXPECT_FALSE(gFlags.StopFlag);

    // Asks whether a work kind may still follow 夜. The work kinds have numbers 3, 1 and 4 but
    // stand at positions 1, 2 and 5, so the answer reaches 0 only if the mask is read by number.
    // The rest kinds stay unbarred and do not count.
    EXPECT_EQ(翌日可能勤務有無(夜), 1);
    forbidNext(夜, 夜);
    PrepareRuleTables();
    EXPECT_EQ(翌日可能勤務有無(夜), 1) << "半 (No 4) may still follow";
    forbidNext(夜, 半);
    PrepareRuleTables();
    EXPECT_EQ(翌日可能勤務有無(夜), 0) << "every work kind barred, by the kinds' own numbers";

    addHissu(7, bit(夜), bit(明));
    EXPECT_TRUE(ReportInvalidSequenceMasks());
    // No 8 starts from two kinds at once, and No 9 leads to a number that no kind has. One box
    // names both and leaves out the valid No 7.
    addHissu(8, bit(夜) | bit(日), bit(明));
    addHissu(9, bit(日), bit(20));
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("No=8, 9"));
    EXPECT_FALSE(ReportInvalidSequenceMasks());
    EXPECT_TRUE(gFlags.StopFlag);
    EXPECT_EQ(ui.messages().at(0).title, QStringLiteral("続行不可"));
}

class CombRulesTest : public RulesFixture {
protected:
    // Fills slot i from a fresh CombCond, so that a slot used earlier keeps none of its old
    // members, condition or effort value. Members are given by ID, 101 for row 1. The result
    // refers to the entry in gModel, not to a copy.
    static CombCond& ng(int i, qint32 shift, qint32 count, std::initializer_list<qint32> ids, const char* cond = "",
                        qint32 effort = 0)
    {
        CombCond& c = gModel.CombNg_Table[static_cast<size_t>(i)];
        c = CombCond();
        c.勤務 = shift;
        c.人数 = count;
        for (qint32 id : ids) c.addMember(id);
        c.条件No = QString::fromUtf8(cond);
        c.努力 = effort;
        return c;
    }
};

TEST_F(CombRulesTest, DayConditions)
{
    // Day 5 is Sunday 5 April, day 6 Monday.
    gModel.Holiday_Flag[5] = 1;
    // Row 3 stands for the third letter, and column 2 is Monday with Sunday as 1. Day 7 is a
    // Tuesday, so C fails there.
    gModel.曜日別条件(3, 2) = 1;  // pattern C holds on Mondays
    for (const char* always : {"", " ", "0"}) EXPECT_TRUE(曜日条件一致(6, QString::fromUtf8(always), 1));
    EXPECT_FALSE(曜日条件一致(5, QStringLiteral("平"), 1));
    EXPECT_TRUE(曜日条件一致(6, QStringLiteral("平"), 1));
    EXPECT_TRUE(曜日条件一致(5, QStringLiteral("休"), 1));
    EXPECT_TRUE(曜日条件一致(6, QStringLiteral("C"), 1));
    EXPECT_FALSE(曜日条件一致(7, QStringLiteral("C"), 1));
    EXPECT_FALSE(曜日条件一致(6, QStringLiteral("A"), 1));
    EXPECT_FALSE(曜日条件一致(6, QStringLiteral("Z"), 1));
    EXPECT_TRUE(曜日条件一致(6, QStringLiteral("Z"), 0));
}

TEST_F(CombRulesTest, ForbiddenCombinations)
{
    ng(1, 夜, 2, {101, 102});
    ng(2, 999, 2, {103, 104});
    PrepareRuleTables();
    put(1, 10, 夜);
    EXPECT_EQ(組合せ禁止判定(2, 夜, 10), -1);
    EXPECT_EQ(組合せ禁止判定(2, 日, 10), 0);
    EXPECT_EQ(組合せ禁止判定(3, 夜, 10), 0) << "not in the list";
    // The 999 rule counts even the rest kind 公, so member 4 would be the second holder beside
    // member 3. メンバー組合せ判定 judges only stored cells, which is why it answers 0 until member 2
    // really holds 夜.
    put(3, 10, 半);
    EXPECT_EQ(組合せ禁止判定(4, 公, 10), -1) << "any shift of a 999 rule";
    EXPECT_EQ(メンバー組合せ判定(0, 10), 0);
    put(2, 10, 夜);
    EXPECT_EQ(メンバー組合せ判定(0, 10), -1);

    // A rule limited to holidays does not apply on an ordinary day.
    gModel.曜日別条件使用[0] = 1;
    ng(1, 夜, 2, {101, 102}, "休");
    put(2, 10, 0);
    PrepareRuleTables();
    EXPECT_EQ(組合せ禁止判定(2, 夜, 10), 0);
    // Day 10 is a Friday. The flag is set after PrepareRuleTables and still takes effect, so it
    // has to be read when the question is asked.
    gModel.Holiday_Flag[10] = 1;
    EXPECT_EQ(組合せ禁止判定(2, 夜, 10), -1);
}

// A rule of no people is not in use: it refuses no member any shift on any
// day and no day counts as breaking it, whatever its members hold.
TEST_F(CombRulesTest, ARuleOfNoPeopleIsNotInUse)
{
    const struct {
        const char* name;
        qint32 shift, count;
    } cases[] = {
        {"night, 0", 夜, 0},
        {"night, -1", 夜, -1},
        {"any shift, 0", 999, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ng(1, c.shift, c.count, {101, 102, 103});
        PrepareRuleTables();
        for (int d : {1, 10, 29}) {
            // Two members hold 夜, more than any count in the cases, so simply comparing holders
            // with the count would report a breach.
            put(1, d, 0);
            put(2, d, 夜);
            put(3, d, 夜);
            for (int m : {1, 2, 3})
                for (qint32 s : {夜, 日, 公}) EXPECT_EQ(組合せ禁止判定(m, s, d), 0) << m << " " << s << " " << d;
            EXPECT_EQ(メンバー組合せ判定(0, d), 0) << d;
            EXPECT_EQ(メンバー組合せ判定(0, d + 1), 0) << "an empty day " << d + 1;
        }
    }
    // The same rule with a count is in force again.
    ng(1, 夜, 2, {101, 102, 103});
    PrepareRuleTables();
    EXPECT_EQ(組合せ禁止判定(1, 夜, 10), -1);
}

TEST_F(CombRulesTest, EffortRuleGivesWayWithoutHidingLaterRules)
{
    // With 102 and 103 both on 夜, the effort rule and the hard rule would each refuse member 1.
    // Pass 10 equals the fixture's 試行回数: there the effort rule gives way, but the search must go
    // on to rule 2. Once member 3 is cleared, only the effort rule is left and the answer is 0.
    ng(1, 夜, 2, {101, 102}, "", 1);
    ng(2, 夜, 2, {101, 103});
    PrepareRuleTables();
    put(2, 10, 夜);
    put(3, 10, 夜);
    gRun.TrialNo = 3;
    EXPECT_EQ(組合せ禁止判定(1, 夜, 10), -1);
    gRun.TrialNo = 10;  // the last fill pass
    EXPECT_EQ(組合せ禁止判定(1, 夜, 10), -1) << "the hard rule behind the effort rule still applies";
    put(3, 10, 0);
    EXPECT_EQ(組合せ禁止判定(1, 夜, 10), 0);
}

TEST_F(CombRulesTest, MandatoryCombinations)
{
    CombCond& a = gModel.CombMust_Table[1];
    a.勤務 = 夜;
    a.人数 = 2;
    a.addMember(101);  // lists fewer entries than 人数: never reported
    CombCond& b = gModel.CombMust_Table[2];
    b.勤務 = 夜;
    b.人数 = 2;
    b.addMember(101);
    b.addMember(999);  // left the roster: the count stops here
    b.addMember(102);
    PrepareRuleTables();
    put(1, 10, 夜);
    put(2, 10, 夜);
    QString detail = QStringLiteral("kept");
    // Here 0 reports an unmet rule and -1 means none was found, unlike 組合せ禁止判定, where -1 refuses.
    // Member 2 holds 夜 too, but 102 comes after the unknown 999, so only 1 of 2 is counted.
    EXPECT_EQ(必須メンバー判定(10, detail), 0);
    EXPECT_EQ(detail, QStringLiteral("2,3,2,0,1")) << "the fifth field: listed members holding the shift";
    b.Member[2] = 102;
    b.Member[3] = 103;
    PrepareRuleTables();
    detail = QStringLiteral("kept");
    EXPECT_EQ(必須メンバー判定(10, detail), -1);
    EXPECT_EQ(detail, QStringLiteral("kept"));
    const int list[] = {0, 1, 2, 3};
    EXPECT_EQ(リスト内勤務人数(10, 夜, list, 3), 2);
}

class LimitsTest : public RulesFixture {};

TEST_F(LimitsTest, HoursAndDays)
{
    // Member 1 may work 20 hours on 1 day and gets 日 below, 8 hours on 1 day. Adding 夜 would make
    // 24 hours on 2 days, over both limits.
    gModel.Member_Table(1, mcol::予定総勤務時間) = Value(20);
    gModel.Member_PlanDays[1] = 1;
    put(1, 3, 日);
    RecountStatistics();
    PrepareRuleTables();
    EXPECT_EQ(出勤時間日数超過(夜, 1, 10, 0), QStringLiteral("出勤時間オーバー"));
    EXPECT_EQ(出勤時間日数超過(夜, 1, 10, 1), QStringLiteral("出勤日数オーバー"));
    gSettings.Sw_勤務時間調整 = true;
    EXPECT_EQ(出勤時間日数超過(夜, 1, 10, 1), QStringLiteral("出勤時間オーバー"));
    gSettings.Sw_勤務日数調整 = true;
    EXPECT_EQ(出勤時間日数超過(夜, 1, 10, 1), QString());
}

TEST_F(LimitsTest, ConsecutiveLimitWithItsOneDayAllowance)
{
    gSettings.連続勤務日数上限 = 5;
    EXPECT_EQ(連続勤務日数超過判定(5, 1), 0);
    EXPECT_EQ(連続勤務日数超過判定(6, 1), -1);
    gSettings.Fazy_連続勤務日数 = 1;
    EXPECT_EQ(連続勤務日数超過判定(6, 1), -1) << "not late enough in the fill";
    gRun.TrialNo = 8;
    EXPECT_EQ(連続勤務日数超過判定(6, 1), 0);
    // This run has used up the allowance, so another six is refused. StaffSecured lifts that, yet
    // 7 is still more than 5 + 1. A limit of 0 switches the check off.
    putRun(1, 1, 6, 日);  // a completed run of six already
    EXPECT_EQ(連続勤務日数超過判定(6, 1), -1);
    gRun.StaffSecured = true;
    EXPECT_EQ(連続勤務日数超過判定(6, 1), 0);
    EXPECT_EQ(連続勤務日数超過判定(7, 1), -1);
    gSettings.連続勤務日数上限 = 0;
    EXPECT_EQ(連続勤務日数超過判定(30, 1), 0);
}

TEST_F(LimitsTest, MinimumIntervalAndNearestSameShift)
{
    put(1, 2, 半);
    put(1, 9, 半);
    EXPECT_EQ(NearestSameShiftDistance(1, 半, 5), 3);
    EXPECT_EQ(NearestSameShiftDistance(1, 夜, 5), 100);
    EXPECT_EQ(勤務最少間隔判定(半, 1, 5), 0);
    // 半 needs an interval of 3. Day 7 is only 2 days from the 半 on day 9, while day 5 is exactly 3
    // from day 2 and passes.
    EXPECT_EQ(勤務最少間隔判定(半, 1, 7), -1);
    EXPECT_EQ(勤務最少間隔判定(夜, 1, 7), 0) << "interval 0 never refuses";
    gModel.Time_Table_Prev(2, 2) = 夜;
    EXPECT_EQ(NearestSameShiftDistance(2, 夜, 3), 100);
    gFlags.Sw_初期値使用 = true;
    EXPECT_EQ(NearestSameShiftDistance(2, 夜, 3), 4);
}

TEST_F(LimitsTest, SwapExchangesAndRecounts)
{
    gModel.Holiday_Flag[10] = 1;
    put(1, 10, 夜);
    put(2, 10, 半);
    // put writes only the cell, so the tallies are built here. After the swap they must be right
    // without a second call.
    RecountStatistics();
    勤務入替(1, 2, 10);
    EXPECT_EQ(gModel.Time_Table(1, 10), 半);
    EXPECT_EQ(gModel.Time_Table(2, 10), 夜);
    EXPECT_EQ(gModel.Member_DaySum[1], 0.5f);
    EXPECT_EQ(gModel.Member_Hours[2], 16);
    EXPECT_EQ(gModel.Member_Sum_K[2], 1);
    EXPECT_EQ(gModel.Member_Sum(1, 半), 1);
    EXPECT_EQ(gModel.Member_Sum(1, 夜), 0);
}

class RosterUtilsTest : public RulesFixture {};

TEST_F(RosterUtilsTest, NeighboursCountsDatesAndMasks)
{
    // Days 1 and 2 are empty, so the search runs on into the previous period. Column 11, used
    // next, is 11 days before day 1 and just out of reach.
    gModel.Time_Table_Prev(1, 2) = 日;
    EXPECT_EQ(FindNeighbourShift(1, 3, false), 日);
    gModel.Time_Table_Prev(1, 2) = 0;
    gModel.Time_Table_Prev(1, 11) = 夜;
    EXPECT_EQ(FindNeighbourShift(1, 1, false), 0) << "never beyond ten days back";
    put(1, 30, 明);
    EXPECT_EQ(FindNeighbourShift(1, 20, true), 明);
    EXPECT_EQ(FindNeighbourShift(1, 30, true), 0);

    put(1, 4, 夜);
    put(3, 4, 夜);
    EXPECT_EQ(CountShiftOnDay(夜, 4), 2);
    EXPECT_EQ(FormatPeriodDate(30, QStringLiteral("mm/dd")), QStringLiteral("04/30"));
    EXPECT_EQ(FormatPeriodDate(31, QStringLiteral("mm/dd")), QStringLiteral("05/01"));

    // Mode 0 leaves the mask as it is. Mode 1 moves bits from kind numbers to table positions, so
    // 4 + 1 + 256 becomes 1 + 2.
    EXPECT_EQ(RemapFlagMask(5, 0), 5);
    // Numbers 3 and 1 sit at positions 1 and 2; number 9 names no kind.
    EXPECT_EQ(RemapFlagMask(bit(3) | bit(1) | bit(9), 1), 3);
    EXPECT_EQ(SetExcelName(QString()), QStringLiteral("shift.xlsm"));
}

}  // namespace
}  // namespace ros::test

namespace ros::test {
namespace {

using namespace kind;

class BadInputTest : public RulesFixture {};

TEST_F(BadInputTest, RulesWrittenForLongerPeriodsMissingNamesAndDisplayCodes)
{
    // A 28-day period (February 2026) with rules and cells beyond its end.
    SetPeriod(2026, 2, 1, 1);
    ASSERT_EQ(gModel.Day_Cnt, 28);
    AllocateReserveTables();
    gModel.Reserve_Table(1, 29) = 日;  // beyond the period: never consulted
    put(1, 29, 夜);
    put(1, 31, 夜);
    addKinsi(1, {bit(夜), bit(夜)}, "99");            // an exemption group nobody is in
    addKinsi(2, {bit(夜), bit(夜), bit(夜), bit(夜), bit(夜), bit(夜), bit(夜)});
    gModel.Kinsi_Table(2, 1) = Value(9);              // a length the window cannot hold
    addHissu(1, bit(夜), bit(29));                     // a kind that does not exist
    CombCond& c = gModel.CombNg_Table[1];
    c.勤務 = 夜;
    c.人数 = 2;
    c.addMember(101);
    c.addMember(4711);  // not a member
    c.条件No = QStringLiteral("Q");
    gModel.Fuka_Table(1, 28) = -1;                     // every bit, the sign bit included
    // Bits of kinds that do not exist, the sign bit included.
    gModel.DayBefore_Table[static_cast<size_t>(夜)] = Value(static_cast<qint64>(static_cast<qint32>(0xFFF00000u)));
    PrepareRuleTables();
    // The any-day check on the last day never looks past it.
    EXPECT_EQ(勤務可能判定(1, 夜, 28), QStringLiteral("不可:個人不可条件と一致"));
    gModel.Fuka_Table(1, 28) = 0;
    EXPECT_EQ(勤務可能判定(1, 夜, 28), QString()) << "the next day lies outside the period";
    EXPECT_EQ(勤務可能判定(1, 夜, 27), QString()) << "day 29 is no neighbour; the broken chain stops at the end";
    // Days 26 and 27 now make the pair of No 1. Nobody belongs to its exemption group, so member 1
    // is bound by it.
    put(1, 26, 夜);
    EXPECT_EQ(勤務可能判定(1, 夜, 27), QStringLiteral("不可:禁止パターン No=1"));
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("連続勤務必須パターンの値不正"));
    EXPECT_FALSE(ReportInvalidSequenceMasks()) << "the pair naming no kind is reported at the load";
}

TEST_F(BadInputTest, DisplayCodesInTheGrid)
{
    for (qint32 code : {100, 200, 999}) {
        SCOPED_TRACE(code);
        作業配列初期化();
        forbidNext(夜, 日);
        addKinsi(static_cast<qint32>(code), {bit(夜), 0});
        PrepareRuleTables();
        // The code stands on both sides of day 10. It is not 夜, so 日 may follow it, and it is not
        // rest, so 夜 before it completes no sequence.
        put(1, 9, code);
        put(1, 11, code);
        EXPECT_EQ(勤務可能判定(1, 日, 10), QString());
        EXPECT_EQ(勤務可能判定(1, 夜, 10), QString()) << "a display code is no rest entry";
        EXPECT_EQ(勤務可能判定(1, 日, 9).left(1), QStringLiteral("("));
        EXPECT_EQ(WorkRunLength(1, 10, -1, -1), 1) << "display codes are no work";
        // Emptied for the next code, because addKinsi appends rows and forbidNext adds bits to
        // those already set.
        gModel.Kinsi_Table.redim(0, 20);
        gModel.Kinsi_Cnt = 0;
        gModel.DayBefore_Table.assign(33, Value(0));
    }
}

}  // namespace
}  // namespace ros::test
