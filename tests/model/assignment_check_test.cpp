/*
 * Asks the assignment check whether a member may take a shift on a day and compares the exact
 * reason text, which is empty when the shift is allowed. A table of scenarios sets up the global
 * roster, recounts the tallies and builds the rule tables, then calls the check on the globals and
 * again on a problem, roster copy and context built from them. Both calls must give the same text
 * and leave their roster unchanged. The other tests cover the weekly shortage report, the reasons
 * used by the adjustment and the choice among listed members.
 */
#include "model/assignment_check.h"

#include "model/day_counting.h"
#include "model/judge_script.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "model/sequence_rules.h"
#include "rules_fixture.h"
#include "support/scripted_ui.h"

#include <functional>

namespace ros::test {
namespace {

using namespace kind;

struct Scenario {
    const char* name;
    std::function<void()> setup;
    // Row number of the member, not the ID: row 1 is the member with ID 101.
    int m;
    qint32 s;
    int d;
    const char* expected;
    // With 1 the run-length refusal of a required chain is passed over: the same 夜 and 明 chain
    // after days 7 to 9 is refused with 0 and allowed with 1.
    int patternFlag = 0;
    // With 1 an empty cell that carries a reservation flag is refused as 予約済, while 0 lets it
    // through.
    int skipLimits = 0;
};

// Everything a check must leave as it found it.
struct Snapshot {
    Array2<qint32> tt, reserve;
    Array2<float> sum;
    std::vector<float> daySum, sumK, hours;
    static Snapshot take()
    {
        const RosterModel& m = gModel;
        return {m.Time_Table, m.Reserve_Table, m.Member_Sum, m.Member_DaySum, m.Member_Sum_K, m.Member_Hours};
    }
    // Floats are compared exactly. That suits a check that never touches the tallies; adding a
    // value and taking it off again could already change the last bit.
    bool operator==(const Snapshot& o) const
    {
        return tt == o.tt && reserve == o.reserve && sum == o.sum && daySum == o.daySum && sumK == o.sumK &&
               hours == o.hours;
    }
};

// Takes the place of the user's script and returns the stored verdict whatever the arguments. The
// check puts 不可: in front of that text.
class FixedJudge : public JudgeScript {
public:
    QString verdict;
    int calls = 0;
    QString judge(int, int, qint32, Value*) override
    {
        ++calls;
        return verdict;
    }
};

class AssignmentCheckTest : public RulesFixture {};

TEST_F(AssignmentCheckTest, GridScenariosGiveTheirExactReasonAndLeaveTheRosterAlone)
{
    // Must outlive the table below, whose script scenarios hold it by reference and set the
    // verdict when their setup runs.
    FixedJudge judge;
    // Values after the setup are member, shift and day. Several rows sit right at a limit: with a
    // run limit of 3 and 日 on days 7 to 9, another 日 on day 10 would be the fourth in a row. With
    // an interval rule, 半 on day 8 blocks 半 on day 10, but 半 on day 7 does not. Masks of
    // impossible shifts go by table position, where 夜 is first, so bit(1) hits it and bit(夜) does
    // not.
    const std::vector<Scenario> scenarios = {
        {"empty grid allows", [] {}, 1, 夜, 10, ""},
        {"user reservation", [] { put(1, 10, 夜); gModel.Reserve_Flag(1, 10) = 夜; gModel.Reserve_Table(1, 10) = 夜; },
         1, 日, 10, "(3:夜)：予約済"},
        {"placed chain", [] { put(1, 10, 夜); gModel.Reserve_Table(1, 10) = 夜; }, 1, 日, 10, "(3:夜)：連続必須"},
        {"filled without reservation", [] { put(1, 10, 半); }, 1, 夜, 10, "(4:半)"},
        {"undecided reservation cell", [] { put(1, 10, 200); gModel.Reserve_Flag(1, 10) = 200; }, 1, 夜, 10,
         "(200:?\?)：予約済"},
        {"empty reserved cell, limits skipped", [] { gModel.Reserve_Flag(1, 10) = 公; }, 1, 夜, 10, "不可:：予約済",
         0, 1},
        {"empty reserved cell, limits applied", [] { gModel.Reserve_Flag(1, 10) = 公; }, 1, 夜, 10, ""},
        {"planned hours", [] { gModel.Member_Table(1, mcol::予定総勤務時間) = Value(20); put(1, 3, 日); }, 1, 夜, 10,
         "不可:出勤時間オーバー"},
        {"planned days", [] { gModel.Member_PlanDays[1] = 2; putRun(1, 3, 4, 日); }, 1, 夜, 10,
         "不可:出勤日数オーバー"},
        {"planned days win over hours",
         [] {
             // Breaks both plans at once, since 日 and 夜 together already exceed 20 hours in the
             // scenario above. The expected text therefore fixes that days are tested before
             // hours.
             gModel.Member_PlanDays[1] = 1;
             gModel.Member_Table(1, mcol::予定総勤務時間) = Value(8);
             put(1, 3, 日);
         },
         1, 夜, 10, "不可:出勤日数オーバー"},
        {"weekly limit", [] { gSettings.週間勤務日数上限 = 3; putRun(1, 5, 7, 日); }, 1, 夜, 10,
         "不可:週間勤務日数不可"},
        {"impossible shift by position", [] { gModel.Fuka_Table(1, 10) = bit(1); }, 1, 夜, 10,
         "不可:個人不可条件と一致"},
        {"impossible mask by number does not hit", [] { gModel.Fuka_Table(1, 10) = bit(夜); }, 1, 夜, 10, ""},
        {"previous day forbids", [] { forbidNext(夜, 日); put(1, 9, 夜); }, 1, 日, 10, "不可:連続勤務条件不可"},
        {"day 1 reads the previous period", [] { forbidNext(夜, 日); put(1, 0, 夜); }, 1, 日, 1,
         "不可:連続勤務条件不可"},
        {"display code before has no next-day mask", [] { forbidNext(夜, 日); put(1, 9, 200); }, 1, 日, 10, ""},
        {"minimum interval", [] { put(1, 8, 半); }, 1, 半, 10, "不可:最少勤務間隔 半"},
        {"interval kept", [] { put(1, 7, 半); }, 1, 半, 10, ""},
        {"forbidden sequence", [] { addKinsi(7, {bit(夜), bit(夜), bit(夜)}); putRun(1, 8, 9, 夜); }, 1, 夜, 10,
         "不可:禁止パターン No=7"},
        {"forbidden sequence ending after the day", [] { addKinsi(8, {bit(夜), bit(夜), bit(夜)}); putRun(1, 11, 12, 夜); },
         1, 夜, 10, "不可:禁止パターン No=8"},
        {"next day reserved", [] { forbidNext(夜, 日); gModel.Reserve_Table(1, 11) = 日; }, 1, 夜, 10,
         "不可:翌日予約と不整合"},
        {"next day reserved on the last day is not looked at",
         [] { forbidNext(夜, 日); gModel.Reserve_Table(1, 31) = 日; }, 1, 夜, 30, ""},
        {"forbidden combination",
         [] {
             // Members 101 and 102 may not both work the same night. Member 2 has it already, so
             // giving it to member 1 would bring the pair to the count of 2.
             CombCond& c = gModel.CombNg_Table[1];
             c.勤務 = 夜;
             c.人数 = 2;
             c.addMember(101);
             c.addMember(102);
             put(2, 10, 夜);
         },
         1, 夜, 10, "不可:組み合わせ禁止"},
        {"rest kind passes the run limit", [] { gSettings.連続勤務日数上限 = 3; putRun(1, 6, 9, 日); }, 1, 公, 10, ""},
        {"rest kind still meets the impossible mask", [] { gModel.Fuka_Table(1, 10) = bit(4); }, 1, 公, 10,
         "不可:個人不可条件と一致"},
        {"run limit", [] { gSettings.連続勤務日数上限 = 3; putRun(1, 7, 9, 日); }, 1, 日, 10,
         "不可:連続勤務日数オーバー"},
        {"required chain against a reservation", [] { addHissu(1, bit(夜), bit(明)); gModel.Reserve_Table(1, 11) = 日; },
         1, 夜, 10, "不可:連続必須で勤務数オーバー"},
        {"required chain on an impossible day", [] { addHissu(1, bit(夜), bit(明)); gModel.Fuka_Table(1, 11) = bit(3); },
         1, 夜, 10, "不可:連続必須パターン(3:夜)の2日目に不可勤務指定有"},
        {"required chain that would run too long",
         [] { gSettings.連続勤務日数上限 = 4; addHissu(1, bit(夜), bit(日)); putRun(1, 7, 9, 日); }, 1, 夜, 10,
         "不可:連続必須で勤務数オーバー"},
        {"required chain run", [] { gSettings.連続勤務日数上限 = 4; addHissu(1, bit(夜), bit(明)); putRun(1, 7, 9, 日); },
         1, 夜, 10, "不可:連続勤務日数超過(連続必須)"},
        {"required chain run skipped by the pattern flag",
         [] { gSettings.連続勤務日数上限 = 4; addHissu(1, bit(夜), bit(明)); putRun(1, 7, 9, 日); }, 1, 夜, 10, "", 1},
        {"upper count", [] { setUpper(夜, 2); put(1, 2, 夜); put(1, 5, 夜); }, 1, 夜, 10, "不可:勤務回数オーバー"},
        {"user script",
         [&judge] {
             // The script is consulted only while this switch is on; the next scenario sets the
             // same verdict without it and expects the shift to be allowed.
             gSettings.UserScriptUse = 1;
             judge.verdict = QStringLiteral("スクリプトによる制限");
         },
         1, 夜, 10, "不可:スクリプトによる制限"},
        {"user script off is never asked", [&judge] { judge.verdict = QStringLiteral("スクリプトによる制限"); }, 1, 夜,
         10, ""},
    };

    SetJudgeScript(&judge);
    for (const Scenario& sc : scenarios) {
        SCOPED_TRACE(sc.name);
        // One fixture object serves the whole loop, so what a scenario changed has to be put back
        // by hand before the next one.
        RulesFixture::setRosterMembers(5);
        作業配列初期化();
        AllocateReserveTables();
        AllocateCombTables();
        gModel.DayBefore_Table.assign(33, Value(0));
        gModel.Kinsi_Table.redim(0, 20);
        gModel.Hissu_Table.redim(0, 4);
        gModel.Kinsi_Cnt = gModel.Hissu_Cnt = 0;
        // A limit of 0 means no limit, here and in the two settings below: the empty grid scenario
        // runs with these values and is allowed.
        setUpper(夜, 0);
        gSettings.週間勤務日数上限 = 0;
        gSettings.連続勤務日数上限 = 0;
        gSettings.UserScriptUse = 0;
        judge.verdict.clear();
        gRun.ShortageMsg.clear();

        sc.setup();
        // Has to follow the setup, which changes cells, settings and rule rows; the tallies and
        // compiled tables would otherwise describe the state before it.
        RecountStatistics();
        PrepareRuleTables();
        // Taken after the recount and the table build, so a difference found later can come only
        // from the check.
        const Snapshot before = Snapshot::take();
        EXPECT_EQ(勤務可能判定(sc.m, sc.s, sc.d, sc.patternFlag, sc.skipLimits), QString::fromUtf8(sc.expected));
        EXPECT_TRUE(Snapshot::take() == before) << "the check changed the roster or the tallies";

        // The engine's form on a built problem and a copied roster answers
        // the same and leaves the copy as it was.
        const Problem problem = BuildProblem();
        Roster copy = CurrentRoster();
        RunContext ctx = RunContextFromGlobals();
        EXPECT_EQ(勤務可能判定(problem, copy, ctx, sc.m, sc.s, sc.d, sc.patternFlag, sc.skipLimits),
                  QString::fromUtf8(sc.expected));
        EXPECT_TRUE(copy == CurrentRoster());
    }
    // The judge is a local object, so the global pointer must be cleared before it goes. The loop
    // uses EXPECT and not ASSERT, so a failed scenario does not return before this point.
    SetJudgeScript(nullptr);
}

TEST_F(AssignmentCheckTest, WeeklyRefusalWritesTheShortageReport)
{
    // Days 5 to 9 fill the limit of 5 in the week that starts on Sunday, so 夜 on Friday the 10th
    // would be the sixth working day.
    gSettings.週間勤務日数上限 = 5;
    putRun(1, 5, 9, 日);  // Sunday 5 .. Thursday 9
    RecountStatistics();
    EXPECT_EQ(勤務可能判定(1, 夜, 10), QStringLiteral("不可:週間勤務日数不可"));
    EXPECT_EQ(gRun.ShortageMsg, QStringLiteral("週間勤務日数不可 基点=日 上限日数=5 日=04/10 Mem_No=1\r\n"));

    // A member already above plan is refused in every week.
    gSettings.基点曜日 = 1;
    // A plan of 0 days and one day worked put member 2 above plan. The shift on day 20 lies
    // outside the week of day 3, which is itself empty.
    gModel.Member_PlanDays[2] = 0;
    put(2, 20, 日);
    RecountStatistics();
    EXPECT_EQ(勤務可能判定(2, 日, 3), QStringLiteral("不可:出勤日数オーバー"));
    // Skipping the limits passes over the planned days, so the weekly refusal behind them shows.
    EXPECT_EQ(勤務可能判定(2, 日, 3, 0, 1), QStringLiteral("不可:週間勤務日数不可"));
    // The whole text is compared: the report on member 1 is gone, not extended.
    EXPECT_EQ(gRun.ShortageMsg, QStringLiteral("週間勤務日数不可 基点=月 上限日数=5 日=04/03 Mem_No=2\r\n"));
}

TEST_F(AssignmentCheckTest, RefusalReasonChainOfTheAdjustment)
{
    QString why;
    put(1, 10, 日);
    // Returns -1 with a reason or 0 with an empty one. The fourth argument is the last day that
    // may be looked at.
    EXPECT_EQ(不可理由(夜, 10, 1, 30, why), -1);
    EXPECT_EQ(why, QStringLiteral("休み"));
    // An occupied cell is reported first, so it must be emptied before the later reasons can show.
    put(1, 10, 0);

    gModel.Fuka_Table(1, 10) = bit(1);
    EXPECT_EQ(不可理由(夜, 10, 1, 30, why), -1);
    EXPECT_EQ(why, QStringLiteral("不可勤務"));
    gModel.Fuka_Table(1, 10) = 0;

    forbidNext(夜, 日);
    PrepareRuleTables();
    put(1, 11, 日);
    EXPECT_EQ(不可理由(夜, 10, 1, 30, why), -1);
    EXPECT_EQ(why, QStringLiteral("不可勤務：翌日"));
    EXPECT_EQ(不可理由(夜, 10, 1, 10, why), 0) << "the next day lies after the last day";
    EXPECT_TRUE(why.isEmpty());

    // A rest kind fills the rest entry of a forbidden sequence.
    gModel.DayBefore_Table.assign(33, Value(0));
    // Day 11 still holds 日 from the step above, so 公 on day 10 makes days 9 to 11 match the
    // pattern 日, rest, 日.
    addKinsi(4, {bit(日), 0, bit(日)});
    put(1, 9, 日);
    PrepareRuleTables();
    EXPECT_EQ(不可理由(公, 10, 1, 30, why), -1);
    EXPECT_EQ(why, QStringLiteral("禁止パターン：4"));
    put(1, 11, 200);  // an undecided reservation matches no entry
    EXPECT_EQ(不可理由(公, 10, 1, 30, why), 0);
}

TEST_F(AssignmentCheckTest, RequiredMemberChoiceScoresAndNotes)
{
    // Members 1 and 2 free, 3 refused by an impossible mask.
    gModel.Fuka_Table(3, 10) = bit(1);
    // Entries count from 1, so element 0 is a filler and the count passed is 3 for an array of
    // four.
    const int list[] = {0, 1, 2, 3};
    QString note;
    EXPECT_EQ(必須メンバー選出(10, 夜, list, 3, note), 2) << "equal scores: the later entry wins";
    EXPECT_EQ(note, QStringLiteral("  3:103→不可:個人不可条件と一致\r\n"));

    // More impossible kinds make a member the better choice.
    gModel.Fuka_Table(1, 10) = bit(2) | bit(3);
    note.clear();
    EXPECT_EQ(必須メンバー選出(10, 夜, list, 3, note), 1);

    for (int m = 1; m <= 3; ++m) put(m, 10, 日);
    note.clear();
    // With all three cells occupied nobody is left: the result is -1 and the note has one line per
    // refused member.
    EXPECT_EQ(必須メンバー選出(10, 夜, list, 3, note), -1);
    EXPECT_EQ(note.count(QStringLiteral("\r\n")), 3);

    // A rest kind that starts a required chain (公 → 日), which the check
    // lets through early: the better-scored member 1, whose 日 cannot
    // follow on a day reserved for 夜, is refused as the fill refuses it.
    for (int m = 1; m <= 3; ++m) put(m, 10, 0);
    addHissu(1, bit(公), bit(日));
    put(1, 11, 夜);
    gModel.Reserve_Flag(1, 11) = gModel.Reserve_Table(1, 11) = 夜;
    PrepareRuleTables();
    note.clear();
    // The count of 2 leaves member 3 out. Member 1 still has the higher score from the two
    // impossible kinds, so member 2 wins only through the refusal.
    EXPECT_EQ(必須メンバー選出(10, 公, list, 2, note), 2);
    EXPECT_EQ(note, QStringLiteral("  1:101→不可:連続必須で勤務数オーバー\r\n"));
}

}  // namespace
}  // namespace ros::test
