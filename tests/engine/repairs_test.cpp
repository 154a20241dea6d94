#include "engine/count_minimum.h"
#include "model/day_counting.h"
#include "engine/exchange.h"
#include "engine/flex_staff.h"
#include "engine/priority_assign.h"
#include "engine/run_creation.h"
#include "engine/run_entries.h"
#include "engine/run_host.h"
#include "engine/warnings.h"
#include "common/random_series.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "model/rules_fixture.h"
#include "platform/os/error.h"
#include "sheet_runs/repairs.h"
#include "sheet_runs/loaded_reports.h"

#include <QStringList>

namespace ros::test {
namespace {

using namespace kind;

// Six members (odd rows in group 1, even in group 2), 30 days, no rule in
// force; each case lays out the cells it needs.
class RepairsTest : public RulesFixture {
protected:
    RepairsTest() : RulesFixture(6)
    {
        // The engine's repairs on their own, without the optimiser's steps
        // after them (the layouts below are made for that): a test before
        // may have installed the optimiser in this process.
        setOptimiserMaker(nullptr);
        gRun.乱数系列 = -1;
        RandomizeSeries();
        gModel.Holiday_Flag.assign(33, 0);
    }
    static void setKindColumn(qint32 no, int col, const Value& v)
    {
        for (int p = 1; p <= gModel.Type_Cnt; ++p)
            if (cellInt(gModel.Type_Table(p, tcol::No)) == no) gModel.Type_Table(p, col) = v;
    }
    static int posOf(qint32 no)
    {
        for (int p = 1; p <= gModel.Type_Cnt; ++p)
            if (cellInt(gModel.Type_Table(p, tcol::No)) == no) return p;
        return 0;
    }
    static int held(int m, qint32 s)
    {
        int n = 0;
        for (int d = 1; d <= 30; ++d)
            if (gModel.Time_Table(m, d) == s) ++n;
        return n;
    }
    // Member m's days 1..30 in short: '.' empty, 'D' 日, 'N' 夜, 'O' 公,
    // 'A' 明, 'H' 半.
    static std::string rowOf(int m)
    {
        std::string out;
        for (int d = 1; d <= 30; ++d) {
            switch (gModel.Time_Table(m, d)) {
            case 0: out += '.'; break;
            case 日: out += 'D'; break;
            case 夜: out += 'N'; break;
            case 公: out += 'O'; break;
            case 明: out += 'A'; break;
            case 半: out += 'H'; break;
            default: out += '?'; break;
            }
        }
        return out;
    }
    // The tallies as the repairs left them equal a fresh recount.
    static void expectTalliesRecounted()
    {
        const Roster kept = CurrentRoster();
        RecountStatistics();
        EXPECT_TRUE(kept == CurrentRoster()) << "tallies follow every exchange that stood";
    }
    // The kinds in place of the fixture's, with the tables they size made
    // afresh.
    static void useKinds(std::initializer_list<KindRow> rows)
    {
        setKinds(rows);
        作業配列初期化();
        AllocateReserveTables();
        AllocateCombTables();
        集計配列再定義();
        gModel.Holiday_Flag.assign(33, 0);
        gModel.DayBefore_Table.assign(33, Value(0));
    }

    // A flexible-staff condition: on day d at least n people on the listed
    // shifts, counting group g ("" all members).
    static QString flexText(int d, int n, std::initializer_list<qint32> shifts, const QString& g = QString())
    {
        QStringList lines;
        for (int i = 0; i <= 7; ++i) {
            QStringList fields;
            for (int j = 0; j <= 31; ++j) fields << QString();
            if (i == 0) fields[d - 1] = QString::number(n);
            if (i >= 1 && i <= 5 && static_cast<size_t>(i) <= shifts.size())
                fields[d - 1] = QString::number(*(shifts.begin() + (i - 1)));
            if (i == 6) fields[d - 1] = g;
            lines << fields.join(QLatin1Char('\t'));
        }
        return lines.join(QStringLiteral("\r\n"));
    }
};

TEST_F(RepairsTest, MinimumCountRepairTakesFromMembersAboveTheirMinimum)
{
    EXPECT_TRUE(勤務回数下限不足(false, false).isEmpty()) << "no minimum anywhere";
    EXPECT_FALSE(勤務回数下限調整処理(false));

    setKindColumn(夜, tcol::回数下限, Value(2));
    PrepareRuleTables();
    putRun(1, 1, 6, 日);   // member 1: days only, rests on day 7
    putRun(2, 1, 4, 夜);   // member 2: four nights, two to spare
    put(3, 7, 夜);         // member 3: exactly the minimum, never a giver
    put(3, 8, 夜);
    putRun(3, 1, 6, 日);
    putRun(4, 1, 8, 日);   // members 4..6 work days only
    putRun(5, 1, 8, 日);
    putRun(6, 1, 8, 日);
    putRun(4, 9, 10, 夜);  // members 4..6 hold two nights each
    putRun(5, 9, 10, 夜);
    putRun(6, 9, 10, 夜);
    put(1, 9, 日);
    put(1, 10, 日);
    putRun(2, 5, 10, 日);
    RecountStatistics();

    EXPECT_EQ(最大不足メンバー(夜), 1);
    EXPECT_EQ(勤務回数下限不足(false, false),
              QStringLiteral("勤務:3 夜勤\r\n　 回数:0 不足:-2　　 1　101:M1\r\n\r\n"));

    EXPECT_FALSE(勤務回数下限調整処理(false));
    EXPECT_EQ(held(1, 夜), 2);
    EXPECT_EQ(held(2, 夜), 2) << "the giver keeps its own minimum";
    EXPECT_EQ(held(3, 夜), 2) << "a member holding exactly the minimum gives nothing";
    EXPECT_EQ(gModel.Time_Table(1, 7), 0) << "a day off never becomes the shift";
    EXPECT_EQ(gModel.Time_Table(1, 1), 夜);
    EXPECT_EQ(gModel.Time_Table(1, 2), 夜);
    EXPECT_TRUE(勤務回数下限不足(false, false).isEmpty());
    expectTalliesRecounted();
}

// A host that raises the stop request at its n-th poll (0: never).
class StopAtPoll final : public RunHost {
public:
    explicit StopAtPoll(int n) : at_(n) {}
    void poll(RunContext& c) override
    {
        if (++polls == at_) c.StopFlag = true;
    }
    int polls = 0;

private:
    int at_;
};

TEST_F(RepairsTest, MinimumCountRepairHearsAStopAndKeepsWhatItMade)
{
    // The layout of the repair above: member 1 needs two nights and takes
    // them from member 2 on days 1 and 2.
    setKindColumn(夜, tcol::回数下限, Value(2));
    PrepareRuleTables();
    putRun(1, 1, 6, 日);
    putRun(2, 1, 4, 夜);
    put(3, 7, 夜);
    put(3, 8, 夜);
    putRun(3, 1, 6, 日);
    for (int m = 4; m <= 6; ++m) {
        putRun(m, 1, 8, 日);
        putRun(m, 9, 10, 夜);
    }
    put(1, 9, 日);
    put(1, 10, 日);
    putRun(2, 5, 10, 日);
    RecountStatistics();
    const Roster start = CurrentRoster();
    std::vector<std::string> rows(7);
    for (int m = 1; m <= 6; ++m) rows[static_cast<size_t>(m)] = rowOf(m);
    // Member rows 1 and 2 after n exchanges (days 1..n).
    const auto after = [&](int n) {
        std::string one = rows[1], two = rows[2];
        for (int d = 0; d < n; ++d) {
            one[static_cast<size_t>(d)] = 'N';
            two[static_cast<size_t>(d)] = 'D';
        }
        return std::make_pair(one, two);
    };
    const struct {
        int stopAt;  // the poll that raises the stop (0: none)
        int exchanges;
        const char* why;
    } cases[] = {
        {1, 0, "a stop at the first poll changes nothing"},
        {2, 1, "a stop after the first exchange keeps it and makes no other"},
        {0, 2, "unstopped, member 1 reaches two nights"},
    };
    for (const auto& c : cases) {
        CurrentRoster() = start;
        gFlags.StopFlag = false;  // a scope's context starts from it and leaves its own behind
        StopAtPoll host(c.stopAt);
        RunScope scope;
        scope.ctx().host = &host;
        EXPECT_FALSE(勤務回数下限調整処理(CurrentProblem(), CurrentRoster(), scope.ctx())) << c.why;
        EXPECT_EQ(scope.ctx().StopFlag, c.stopAt != 0) << c.why;
        EXPECT_EQ(rowOf(1), after(c.exchanges).first) << c.why;
        EXPECT_EQ(rowOf(2), after(c.exchanges).second) << c.why;
        for (int m = 3; m <= 6; ++m) EXPECT_EQ(rowOf(m), rows[static_cast<size_t>(m)]) << c.why << " row " << m;
        expectTalliesRecounted();
    }
}

TEST_F(RepairsTest, MinimumCountRepairGivesUpWhenNothingCanMove)
{
    setKindColumn(夜, tcol::回数下限, Value(1));
    setKindColumn(日, tcol::回数下限, Value(1));
    PrepareRuleTables();
    // Nobody holds a night to spare: the night kind is given up at once and
    // the later kind (日, after 夜 in table order) is not touched.
    putRun(1, 1, 3, 日);
    put(2, 1, 夜);  // exactly the minimum
    RecountStatistics();
    const Array2<qint32> before = gModel.Time_Table;
    EXPECT_TRUE(勤務回数下限調整処理(false));
    EXPECT_TRUE(gModel.Time_Table == before);
    expectTalliesRecounted();
}

// Row 1, the first of two members one 日 short, works only on days where
// nobody holds a 日 to spare: the pass cannot help it, and still serves
// row 3 before it reports the kind given up.
TEST_F(RepairsTest, MinimumCountRepairServesTheNextMemberWhenTheMostShortCannotBeHelped)
{
    setKindColumn(日, tcol::回数下限, Value(1));
    PrepareRuleTables();
    putRun(1, 1, 2, 夜);  // no 日; works on days 1-2 only
    putRun(2, 3, 4, 日);  // one 日 to spare
    put(3, 3, 夜);        // no 日; works on day 3 beside row 2's 日
    for (int m = 4; m <= 6; ++m) put(m, 10, 日);  // exactly the minimum
    RecountStatistics();
    ASSERT_EQ(最大不足メンバー(日), 1);

    EXPECT_TRUE(勤務回数下限調整処理(false)) << "row 1 is still short";
    const std::string rest(20, '.');
    EXPECT_EQ(rowOf(1), "NN" + std::string(28, '.'));
    EXPECT_EQ(rowOf(2), "..ND" + std::string(26, '.'));
    EXPECT_EQ(rowOf(3), "..D" + std::string(27, '.'));
    for (int m = 4; m <= 6; ++m) EXPECT_EQ(rowOf(m), std::string(9, '.') + "D" + rest) << "row " << m;
    EXPECT_EQ(勤務回数下限不足(false, false), QStringLiteral("勤務:1 日勤\r\n　 回数:0 不足:-1　　 1　101:M1\r\n\r\n"));
    expectTalliesRecounted();
}

// A member whom the first round cannot help (on the one day it works, the
// only 日 is held by a member at exactly the minimum) is helped after the
// shake of a second round, which a shortfall against a kind's own minimum
// starts as a group shortfall does. Every exchange stays within its day.
TEST_F(RepairsTest, MinimumRoundsTakeASecondRoundForAMemberBelowAKindsMinimum)
{
    setKindColumn(日, tcol::回数下限, Value(1));
    PrepareRuleTables();
    put(1, 5, 夜);        // no 日
    put(2, 5, 日);        // exactly the minimum
    putRun(3, 1, 2, 日);  // one to spare, on days row 1 rests
    for (int m = 4; m <= 6; ++m) put(m, 10, 日);
    RecountStatistics();
    gRun.CreateResult = 1;  // a finished pass: nobody is taken below a minimum
    const auto perDay = [] {
        std::vector<int> n;
        for (int d = 1; d <= 30; ++d)
            for (qint32 s : {日, 夜}) {
                int k = 0;
                for (int m = 1; m <= 6; ++m) k += gModel.Time_Table(m, d) == s ? 1 : 0;
                n.push_back(k);
            }
        return n;
    };
    const std::vector<int> before = perDay();
    RunHost host;
    {
        Roster once = CurrentRoster();
        RunScope scope;
        EXPECT_FALSE(勤務回数下限調整(CurrentProblem(), once, scope.ctx(), host, false).isEmpty())
            << "the kind's own repair alone leaves row 1 short";
    }
    {
        RunScope scope;
        MinimumRepairRounds(CurrentProblem(), CurrentRoster(), scope.ctx(), host);
    }
    EXPECT_TRUE(勤務回数下限不足(false, false).isEmpty()) << 勤務回数下限不足(false, false).toStdString();
    EXPECT_EQ(perDay(), before);
    expectTalliesRecounted();
}

TEST_F(RepairsTest, GroupMinimumsMeasureEachLineOnItsOwnGroup)
{
    // Group 1 (rows 1, 3, 5) needs three days, group 2 (rows 2, 4, 6) one night.
    gSettings.個人条件_勤務回数下限 = QStringLiteral("日\t1\t3\r\n夜\t2\t1\r\n");
    putRun(1, 1, 3, 日);
    putRun(3, 1, 2, 日);
    putRun(5, 1, 3, 日);
    putRun(2, 1, 2, 日);
    putRun(4, 1, 1, 夜);
    RecountStatistics();
    // Row 3 is short of days; rows 2 and 6 of nights. Rows of group 1 are
    // not measured against the night line (they hold no night).
    EXPECT_EQ(勤務回数下限Grp不足(),
              QStringLiteral("勤務:1 日勤　回数下限：3\r\n　 回数:2 不足:-1　　 3　103:M3\r\n"
                             "------------------------------------------------\r\n\r\n"
                             "勤務:3 夜勤　回数下限：1\r\n　 回数:0 不足:-1　　 2　102:M2\r\n"
                             "------------------------------------------------\r\n\r\n"
                             "勤務:3 夜勤　回数下限：1\r\n　 回数:0 不足:-1　　 6　106:M6\r\n"
                             "------------------------------------------------\r\n\r\n"));

    gSettings.個人条件_勤務回数下限 = QStringLiteral("夜\t2\tx");
    EXPECT_THROW(勤務回数下限Grp不足(), RosError) << "a count that is no number";
    gSettings.個人条件_勤務回数下限 = QStringLiteral("夜2 1");
    EXPECT_THROW(勤務回数下限Grp不足(), RosError) << "missing TABs leave the group empty";
    gSettings.個人条件_勤務回数下限 = QStringLiteral("無\t2\t1");
    EXPECT_TRUE(勤務回数下限Grp不足().isEmpty()) << "an unknown abbreviation names no shift";
}

TEST_F(RepairsTest, AGroupMinimumOnEveryGroupMeasuresEveryMember)
{
    putRun(4, 1, 1, 夜);
    RecountStatistics();
    // 「*」 and 999 both name every active member, blanks around 「*」
    // included.
    for (const char* every : {"999", "*", " * "}) {
        gSettings.個人条件_勤務回数下限 = QStringLiteral("夜\t") + QString::fromUtf8(every) + QStringLiteral("\t1");
        const QString text = 勤務回数下限Grp不足();
        EXPECT_EQ(text.count(QStringLiteral("回数下限：1")), gModel.Mem_Cnt - 1) << every << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("104:M4"))) << every;
    }
    gSettings.個人条件_勤務回数下限 = QStringLiteral("夜\t0\t1");
    EXPECT_TRUE(勤務回数下限Grp不足().isEmpty()) << "group 0 counts nobody";
}

TEST_F(RepairsTest, GroupRepairOnEveryMemberClosesEachShortfall)
{
    // 「*」: every member needs one night; rows 2 and 4 hold three each.
    gSettings.個人条件_勤務回数下限 = QStringLiteral("夜\t*\t1\r\n");
    for (int m = 1; m <= 6; ++m) putRun(m, 1, 3, 日);
    putRun(2, 1, 3, 夜);
    putRun(4, 1, 3, 夜);
    RecountStatistics();
    EXPECT_TRUE(勤務回数下限Grp調整処理(false));
    // Six nights for six members: each ends with exactly one, the first
    // three days staffed as before (one exchange moves a shift within a day).
    for (int m = 1; m <= 6; ++m) EXPECT_EQ(held(m, 夜), 1) << m;
    for (int d = 1; d <= 3; ++d) {
        int nights = 0;
        for (int m = 1; m <= 6; ++m) nights += gModel.Time_Table(m, d) == 夜 ? 1 : 0;
        EXPECT_EQ(nights, 2) << "day " << d;
    }
    EXPECT_TRUE(勤務回数下限Grp不足().isEmpty()) << 勤務回数下限Grp不足().toStdString();
    expectTalliesRecounted();
}

TEST_F(RepairsTest, GroupRepairClosesTheShortfallWithAllowedExchanges)
{
    gSettings.個人条件_勤務回数下限 = QStringLiteral("夜\t1\t2");
    // Row 1 (group 1) holds one night, row 3 three (one to spare), row 5
    // exactly two. Row 1 rests on day 4, where row 5 holds a night.
    put(1, 1, 夜);
    putRun(1, 2, 3, 日);
    putRun(3, 1, 3, 夜);
    put(5, 4, 夜);
    put(5, 5, 夜);
    putRun(2, 1, 3, 夜);  // group 2 has nights to spare but no minimum: also a giver
    RecountStatistics();
    EXPECT_TRUE(勤務回数下限Grp調整処理(false));
    EXPECT_EQ(held(1, 夜), 2);
    EXPECT_EQ(held(5, 夜), 2);
    EXPECT_EQ(gModel.Time_Table(1, 4), 0);
    EXPECT_TRUE(勤務回数下限Grp不足().isEmpty());
    expectTalliesRecounted();
}

TEST_F(RepairsTest, FlexibleStaffFillsEmptyCellsOfMembersWithDaysLeft)
{
    EXPECT_TRUE(フレックス割当チェック().isEmpty());
    EXPECT_EQ(フレックス要員調整処理(10, false, false), 0) << "no condition set";

    gSettings.個人条件_フレックス要員[0] = flexText(10, 3, {日, 夜});
    PrepareRuleTables();
    gModel.Member_PlanDays[1] = 0;  // no planned work day left
    put(2, 10, 公);                 // holds another shift: never changed
    put(6, 10, 夜);
    RecountStatistics();
    EXPECT_EQ(フレックス割当チェック(),
              QStringLiteral("\r\n条件 A   \r\n--------------------------------\r\n"
                             "10(金):   3   -2          1,3\r\n"));

    EXPECT_EQ(フレックス要員調整処理(10, false, false), 0);
    EXPECT_EQ(gModel.Time_Table(1, 10), 0);
    EXPECT_EQ(gModel.Time_Table(2, 10), 公);
    EXPECT_EQ(gModel.Time_Table(3, 10), 日) << "the first listed shift first";
    EXPECT_EQ(gModel.Time_Table(4, 10), 日);
    EXPECT_EQ(gModel.Time_Table(5, 10), 0) << "filled only up to the requirement";
    EXPECT_TRUE(フレックス割当チェック().isEmpty());
    expectTalliesRecounted();
}

// On a finished roster nothing fills an empty day after the repair, so a
// 夜 it places needs its 明 already in place; an empty 明 day would stay a
// rest and break the required chain.
TEST_F(RepairsTest, FlexibleStaffOnAFinishedRosterStartsNoChainWithoutItsFollowUp)
{
    // 明 a work kind of one day, as on the ward; 夜 is always followed by 明.
    useKinds({{3, "夜勤", "夜", 1, 16}, {1, "日勤", "日", 1, 8}, {5, "明け", "明", 1, 8},
              {2, "公休", "公", 0, 0}, {4, "半日", "半", 0.5, 4, 3}});
    addHissu(1, bit(夜), bit(明));
    gSettings.個人条件_フレックス要員[0] = flexText(10, 2, {夜});
    put(4, 11, 明);  // row 4 alone has the 明 of a 夜 on day 10 in place
    PrepareRuleTables();
    RecountStatistics();

    EXPECT_EQ(フレックス要員調整処理(10, false, false), -1);
    int nights = 0;
    for (int m = 1; m <= 6; ++m) {
        if (gModel.Time_Table(m, 10) != 夜) continue;
        ++nights;
        EXPECT_EQ(gModel.Time_Table(m, 11), 明) << "row " << m;
    }
    EXPECT_EQ(nights, 1);
    EXPECT_EQ(gModel.Time_Table(4, 10), 夜);
    expectTalliesRecounted();

    // Before the fill of the day the fill places the follow-up itself.
    put(4, 10, 0);
    put(4, 11, 0);
    RecountStatistics();
    RunContext ctx = RunContextFromGlobals();
    EXPECT_EQ(フレックス要員調整処理(CurrentProblem(), CurrentRoster(), ctx, 10, false, nullptr, true), 0);
    nights = 0;
    for (int m = 1; m <= 6; ++m) nights += gModel.Time_Table(m, 10) == 夜 ? 1 : 0;
    EXPECT_EQ(nights, 2);
}

// A workplace of one kind, No 2, whose condition still lists No 1 (the
// kind deleted after the condition was saved): the condition asks for No 2
// alone, before the fill of a day and on a finished roster, and no cell
// gets a number the workplace has no kind for.
TEST_F(RepairsTest, FlexibleStaffLeavesOutAListedShiftNoKindHas)
{
    useKinds({{2, "日勤", "日", 1, 8}});
    gSettings.個人条件_フレックス要員[0] = flexText(10, 2, {1, 2});
    PrepareRuleTables();
    RecountStatistics();
    EXPECT_EQ(フレックス割当チェック(),
              QStringLiteral("\r\n条件 A   \r\n--------------------------------\r\n"
                             "10(金):   2   -2          2\r\n"));

    RunContext ctx = RunContextFromGlobals();
    EXPECT_EQ(フレックス要員調整処理(CurrentProblem(), CurrentRoster(), ctx, 10, false, nullptr, true), 0);
    EXPECT_EQ(フレックス要員調整処理(10, false, false), 0);
    int held2 = 0;
    for (int m = 1; m <= 6; ++m)
        for (int d = 1; d <= 30; ++d) {
            EXPECT_NE(gModel.Time_Table(m, d), 1) << "row " << m << ", day " << d;
            held2 += gModel.Time_Table(m, d) == 2 ? 1 : 0;
        }
    EXPECT_EQ(held2, 2);
    EXPECT_TRUE(フレックス割当チェック().isEmpty());
}

TEST_F(RepairsTest, FlexibleStaffDriverReportsWhatItCannotClose)
{
    // Group 1 only, five needed but group 1 has three members.
    gSettings.個人条件_フレックス要員[1] = flexText(2, 5, {日}, QStringLiteral("1"));
    gSettings.Sw_勤務日数調整 = true;
    PrepareRuleTables();
    RecountStatistics();
    EXPECT_EQ(フレックス要員調整処理(2, false, false), -2);
    EXPECT_EQ(gModel.Time_Table(2, 2), 0) << "row 2 is not in group 1";
    EXPECT_EQ(held(1, 日) + held(3, 日) + held(5, 日), 3);
    EXPECT_TRUE(gSettings.Sw_勤務日数調整);
    expectTalliesRecounted();
}

TEST_F(RepairsTest, PriorityShiftsMoveToTheGroupOnEveryDay)
{
    EXPECT_FALSE(優先GRP有無());
    setKindColumn(夜, tcol::優先GRP, Value(QStringLiteral("1")));
    PrepareRuleTables();
    EXPECT_TRUE(優先GRP有無());
    gModel.StartIdx = 5;
    put(2, 3, 夜);  // before the creation start day too
    put(1, 3, 日);
    put(3, 3, 日);
    put(4, 10, 夜);
    put(1, 10, 夜);  // already a group member on the shift
    put(3, 10, 日);
    put(5, 10, 0);
    RecountStatistics();
    優先割当処理();
    EXPECT_EQ(gModel.Time_Table(1, 3), 夜) << "the first member of the group in row order";
    EXPECT_EQ(gModel.Time_Table(2, 3), 日);
    EXPECT_EQ(gModel.Time_Table(3, 10), 夜);
    EXPECT_EQ(gModel.Time_Table(4, 10), 日);
    expectTalliesRecounted();
    const Array2<qint32> after = gModel.Time_Table;
    優先割当処理();
    EXPECT_TRUE(gModel.Time_Table == after) << "a second pass changes nothing";
}

TEST_F(RepairsTest, ReleaseHandsShiftsToEmptyCells)
{
    putRun(1, 1, 3, 日);
    for (int m = 2; m <= 6; ++m) put(m, 3, 日);  // day 3: nobody is free
    put(3, 1, 日);
    RecountStatistics();
    {
        RunScope scope;
        ExchangeOutMember(CurrentProblem(), CurrentRoster(), scope.ctx(), 1, 1, 31, 1);
    }
    EXPECT_EQ(gModel.Time_Table(1, 1), 0);
    EXPECT_EQ(gModel.Time_Table(2, 1), 日) << "row 2 is the first outside group 1";
    EXPECT_EQ(gModel.Time_Table(2, 2), 日);
    EXPECT_EQ(gModel.Time_Table(1, 3), 日) << "no empty partner: the shift stays";
    expectTalliesRecounted();
    {
        RunScope scope;
        ExchangeOutMember(CurrentProblem(), CurrentRoster(), scope.ctx(), 99, 1, 31, -1);  // no such row
    }
}

TEST_F(RepairsTest, CoverageReport)
{
    gModel.Require_Table(posOf(日), 1) = 3;
    gModel.Require_Table(posOf(夜), 1) = 1;
    gModel.Require_Table(posOf(公), 1) = 4;  // a rest kind: never reported
    gModel.Require_Table(posOf(日), 2) = 1;
    put(1, 1, 日);
    put(2, 1, 日);
    put(3, 1, 夜);
    put(4, 1, 夜);  // over-staffed: not reported
    put(1, 2, 日);
    EXPECT_EQ(要員確保状況(), QStringLiteral("04/01   (確保/要求)\r\n    1:日  ( 2/3 )\r\n"));
}

TEST_F(RepairsTest, WarningSummaryLines)
{
    // Single work days and single rest days: no run over any limit.
    for (int m = 1; m <= 6; ++m)
        for (int d = 1; d <= 30; d += 2) put(m, d, 日);
    gSettings.連続勤務日数上限 = 5;
    gSettings.連続休み日数上限 = 5;
    RecountStatistics();
    int count = -1;
    QString text;
    {
        RunScope scope;
        text = WarningSummary(CurrentProblem(), CurrentRoster(), scope.ctx(), count);
    }
    EXPECT_EQ(count, 0);
    EXPECT_EQ(text, QStringLiteral("\t要員確保状況\r\n\t勤務回数下限\r\n\t回数下限_Grp\r\n\t連続勤務上限\r\n\t連続休み上限\r\n"
                                   "\t連続勤務禁止パターン\r\n\t連続勤務必須パターン\r\n\tメンバー組み合わせ必須\r\n"
                                   "\tフレックス割当\r\n"));
    EXPECT_EQ(WarningDescription(0), QStringLiteral("警告は発生していません。"));

    gModel.Require_Table(posOf(日), 1) = 7;
    setKindColumn(夜, tcol::回数下限, Value(1));
    gSettings.個人条件_フレックス要員[2] = flexText(4, 1, {夜});
    PrepareRuleTables();
    int seen = 0;
    static int* seenPtr = nullptr;
    seenPtr = &seen;
    {
        RunScope scope;
        text = WarningSummary(CurrentProblem(), CurrentRoster(), scope.ctx(), count, [](int n) { *seenPtr = n; });
    }
    EXPECT_EQ(count, 3);
    EXPECT_EQ(seen, 9);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], QStringLiteral("▲\t要員確保状況"));
    EXPECT_EQ(lines[1], QStringLiteral("▲\t勤務回数下限"));
    EXPECT_EQ(lines[2], QStringLiteral("\t回数下限_Grp"));
    EXPECT_EQ(lines[8], QStringLiteral("▲\tフレックス割当"));
    EXPECT_EQ(lines[9], QString()) << "the last piece is empty";
    EXPECT_EQ(WarningDescription(3), QStringLiteral("３ 個の警告発生！\r\n　　▲の項目クリックで詳細を表示"));
}

TEST_F(RepairsTest, DayStaffingReportShowsTheSecuredCount)
{
    CombCond& rule = gModel.CombMust_Table[1];
    rule.勤務 = 日;
    rule.人数 = 2;
    rule.努力 = 1;
    rule.addMember(101);
    rule.addMember(102);
    rule.addMember(103);
    PrepareRuleTables();
    putRun(1, 1, 30, 日);
    putRun(2, 1, 30, 日);
    put(2, 2, 0);
    EXPECT_EQ(DayStaffingReport(-1),
              QStringLiteral("2026/04/02 個人条件No= 1：勤務= 1 日勤    ：確保=1  必要=2  非厳守:オン\r\n"));
    rule.努力 = 0;
    PrepareRuleTables();
    EXPECT_EQ(DayStaffingReport(-1), QStringLiteral("2026/04/02 個人条件No= 1：勤務= 1 日勤    ：確保=1  必要=2 \r\n"));
}

TEST_F(RepairsTest, SameShiftDays)
{
    put(1, 1, 夜);
    put(2, 1, 夜);
    put(1, 2, 夜);
    put(2, 3, 夜);
    put(1, 3, 日);
    EXPECT_EQ(同一勤務日数(夜, 1, 2, -1, -1, -1), 1);
    EXPECT_EQ(同一勤務日数(夜, 1, 2, 3, 1, 夜), 2) << "row 1 taken to hold the night on day 3";
    EXPECT_EQ(同一勤務日数(夜, 1, 2, 1, 1, 日), 0) << "day 1 taken as a day shift";
    EXPECT_EQ(同一勤務日数(夜, 1, 2, 3, 4, 夜), 1) << "an assumption about a third member leaves day 3 to the roster";
}

}  // namespace
}  // namespace ros::test
