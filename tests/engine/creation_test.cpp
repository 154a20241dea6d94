// The pieces of one creation attempt on a small model: member choice and
// pairing, the order of the kinds per try, and one try of a day.
#include "common/random_series.h"
#include "common/state.h"
#include "engine/creation.h"
#include "engine/run_creation.h"
#include "model/model_state.h"
#include "model/problem.h"
#include "model/roster_utils.h"
#include "model/run_context.h"
#include "model/rules_fixture.h"
#include "model/shift_kinds.h"
#include "platform/os/rnd.h"
#include "common/logs.h"
#include "support/creation_pieces.h"
#include "support/scripted_ui.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

using namespace ros;
using namespace ros::test;

namespace {

class CreationPiecesTest : public RulesFixture {
protected:
    CreationPiecesTest() : RulesFixture(6)
    {
        ui_.allowAnyMsg();
        QDir(tmp_.path()).mkpath(QStringLiteral("log"));
        gRun.乱数系列 = -1;
        RandomizeSeries();
        gSettings.試行回数 = 3;
    }
    // A required combination of shift s listing the IDs, needing count.
    static void addMust(qint32 s, int count, std::initializer_list<qint32> ids, int effort = 0)
    {
        CombCond c;
        c.勤務 = s;
        c.人数 = count;
        for (qint32 id : ids) c.addMember(id);
        c.努力 = effort;
        gModel.CombMust_Table.push_back(c);
        InvalidateRuleTables();
    }
    static void require(qint32 s, int d, int n) { gModel.Require_Table(ShiftPosOf(s), d) = n; }
    static QString logText(const char* name)
    {
        QFile f(QDir(LogFolder()).filePath(QString::fromUtf8(name)));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }
    ScriptedUi ui_;
};

TEST_F(CreationPiecesTest, RetriesOnARepeatableSeriesDrawAfreshYetRepeatably)
{
    const auto draws = [](qint32 series, qint32 retry) {
        VbRandom own;
        RunContext c;
        c.random = &own;
        c.乱数系列 = series;
        SeedCreationCycle(c, retry);
        std::vector<float> v;
        for (int i = 0; i < 5; ++i) v.push_back(c.rnd(series));
        return v;
    };
    EXPECT_EQ(draws(-7, 0), draws(-7, 0));
    EXPECT_EQ(draws(-7, 2), draws(-7, 2)) << "a retry's series is fixed too";
    EXPECT_NE(draws(-7, 1), draws(-7, 0)) << "a retry does not replay the failed cycle";
    EXPECT_NE(draws(-7, 2), draws(-7, 1));
    EXPECT_NE(draws(-8, 0), draws(-7, 0));
    EXPECT_NE(draws(-8, 1), draws(-7, 1)) << "the retries' series still follow the setting";
}

TEST_F(CreationPiecesTest, PairCheckNamesTheTeamPartner)
{
    addMust(kind::夜, 2, {101, 102});
    addMust(kind::日, 3, {103, 104, 105});
    addMust(kind::日, 1, {101, 106});  // one of two: no team
    struct Case {
        int member;
        qint32 shift;
        int partner;
    };
    const Case cases[] = {
        {1, kind::夜, 2}, {2, kind::夜, 1}, {3, kind::日, 5}, {4, kind::日, 5},
        {5, kind::日, 4}, {1, kind::日, 0}, {6, kind::日, 0}, {3, kind::夜, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(PairCheckOnModel(c.member, c.shift), c.partner) << c.member << "/" << c.shift;
}

TEST_F(CreationPiecesTest, KindOrderByTry)
{
    std::vector<qint32> order;
    // Try 1: the largest minimum interval first (半 has 3, the rest 0).
    ShiftOrderOnModel(1, order);
    EXPECT_EQ(order[1], kind::半);
    // Tries 2 to 5: the table from its end.
    for (int t = 2; t <= 5; ++t) {
        ShiftOrderOnModel(t, order);
        EXPECT_EQ(std::vector<qint32>(order.begin() + 1, order.begin() + 6),
                  (std::vector<qint32>{kind::半, kind::公, kind::明, kind::日, kind::夜}))
            << t;
    }
    // From try 6: every kind once, and the same series gives the same order.
    RandomizeSeries();
    ShiftOrderOnModel(6, order);
    std::vector<qint32> first(order.begin() + 1, order.begin() + 6);
    std::vector<qint32> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<qint32>{1, 2, 3, 4, 5}));
    RandomizeSeries();
    ShiftOrderOnModel(6, order);
    EXPECT_EQ(std::vector<qint32>(order.begin() + 1, order.begin() + 6), first);
}

TEST_F(CreationPiecesTest, PickPrefersReservedRestNextDayAndReadsNothingPastTheLastDay)
{
    // 夜 may be followed by nothing that works: a member whose next day is
    // reserved 公 (a rest kind) is taken before any score.
    for (qint32 b : {kind::夜, kind::日, kind::半}) forbidNext(kind::夜, b);
    PrepareRuleTables();
    gModel.Reserve_Table(4, 11) = kind::公;
    RandomPermutation16(CurrentRunContext().creation.memberOrder, gModel.Mem_Rows);
    QString refusal;
    EXPECT_EQ(PickMemberOnModel(kind::夜, 10, refusal), 4);
    // On the last day the next day lies outside the period: the scored
    // search decides, and somebody is found.
    const int last = gModel.Day_Cnt;
    EXPECT_GT(PickMemberOnModel(kind::夜, last, refusal), 0);
}

TEST_F(CreationPiecesTest, PickListsEveryRefusalWhenNobodyMay)
{
    // Every member holds a shift on day 5 already.
    for (int m = 1; m <= 6; ++m) put(m, 5, kind::日);
    RandomPermutation16(CurrentRunContext().creation.memberOrder, gModel.Mem_Rows);
    QString refusal;
    EXPECT_EQ(PickMemberOnModel(kind::夜, 5, refusal), 0);
    const QStringList lines = refusal.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("  1:101→"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("  6:106→"))) << lines[5].toStdString();
}

TEST_F(CreationPiecesTest, OneTryFillsTheDayOrRestoresItWithItsReport)
{
    require(kind::夜, 3, 2);
    require(kind::日, 3, 3);
    EXPECT_EQ(AllocateDayOnModel(3, 1), 1);
    EXPECT_EQ(CountShiftOnDay(kind::夜, 3), 2);
    EXPECT_EQ(CountShiftOnDay(kind::日, 3), 3);

    // Seven places for six members: the try fails, the day is as before
    // and the report names the kind that found nobody.
    require(kind::日, 4, 7);
    put(1, 4, kind::半);
    EXPECT_EQ(AllocateDayOnModel(4, 1), 0);
    EXPECT_EQ(CountShiftOnDay(kind::日, 4), 0);
    EXPECT_EQ(gModel.Time_Table(1, 4), kind::半);
    EXPECT_EQ(CurrentRunContext().creation.lastTryColumn[0], 1);
    const QString report = logText("log_result.txt");
    EXPECT_TRUE(report.contains(QStringLiteral("勤務=1(日勤),適合無し"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("勤務番号　必要人数　確保人数"))) << report.toStdString();

    // The last try with relaxation on: the day counts as filled, the
    // shortage goes into the warning log.
    gSettings.確保条件緩和 = 1;
    EXPECT_EQ(AllocateDayOnModel(4, gSettings.試行回数), 1);
    EXPECT_EQ(CountShiftOnDay(kind::日, 4), 5);
    EXPECT_TRUE(logText("log_warning.txt").contains(QStringLiteral("要員確保不足！"))) << logText("log_warning.txt").toStdString();
}

// The shortage report dates the day from the run's own problem: another
// month loaded into the model since the problem was taken changes none of
// its dates.
TEST_F(CreationPiecesTest, ShortageReportDatesTheDayFromTheRunsProblem)
{
    require(kind::日, 4, 7);  // seven places for six members
    require(kind::日, 5, 2);
    addMust(kind::日, 2, {101, 102});
    put(1, 5, kind::半);  // the combination finds one of its two on day 5
    const Problem problem = BuildProblem();
    Roster roster = CurrentRoster();
    RunContext ctx = RunContextFromGlobals();
    SetPeriod(2026, 9, 1, 1);

    EXPECT_EQ(AllocateDay(problem, roster, ctx, 4, 1), 0);
    EXPECT_TRUE(ctx.ShortageMsg.startsWith(QStringLiteral("\r\n月日=04/04,勤務=1(日勤),適合無し")))
        << ctx.ShortageMsg.toStdString();
    EXPECT_EQ(AllocateDay(problem, roster, ctx, 5, 1), 0);
    EXPECT_TRUE(ctx.ShortageMsg.startsWith(QStringLiteral("日=04/05 勤務=日勤 組合せ必須メンバー失敗！")))
        << ctx.ShortageMsg.toStdString();
}

// A day filled again leaves in the warning log only what the kept fill
// wrote. Weeks from Sunday with at most 3 work days: day 1 (a Wednesday)
// asks 4 日勤 and 4 夜勤 of six members, and every fill that puts all six
// to work leaves days 2 to 4 (15 places) 12 days of room, so the day is
// filled twice again in a random kind order and the third fill is kept.
// Each fill leaves one kind short, by how many depends on the order.
TEST_F(CreationPiecesTest, ADayFilledAgainLeavesOnlyTheKeptFillsWarnings)
{
    gSettings.週間勤務日数上限 = 3;
    gSettings.基点曜日 = 0;
    gSettings.確保条件緩和 = 1;
    gSettings.試行回数 = 6;  // the last try, which draws the kinds' order
    gModel.Time_Table_Prev.redim(151, 31);
    require(kind::日, 1, 4);
    require(kind::夜, 1, 4);
    for (int d = 2; d <= 4; ++d) require(kind::日, d, 5);
    PrepareRuleTables();
    ASSERT_EQ(AllocateDayOnModel(1, gSettings.試行回数), 1);
    ASSERT_EQ(CurrentRunContext().creation.outlook.boost, 2) << "the day was filled three times";

    const QStringList lines = logText("log_warning.txt").split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QStringList expected;
    for (const qint32 s : {kind::夜, kind::日}) {
        const int held = CountShiftOnDay(s, 1);
        if (held < 4)
            expected << QStringLiteral("04/01   勤務=%1 要員確保不足！\t%2/4(確保/要求)")
                            .arg(s == kind::夜 ? QStringLiteral("夜勤") : QStringLiteral("日勤"))
                            .arg(held);
    }
    EXPECT_EQ(CountShiftOnDay(kind::夜, 1) + CountShiftOnDay(kind::日, 1), 6);
    ASSERT_EQ(expected.size(), 1);
    EXPECT_EQ(lines, expected) << logText("log_warning.txt").toStdString();
    EXPECT_TRUE(CurrentRunContext().creation.fillWarnings.empty());
}

TEST_F(CreationPiecesTest, RequiredCombinationChainStartIsTalliedOnce)
{
    // 夜 must be followed by 明: a 夜 laid for a combination starts a
    // chain, is reserved, and counts once in the member's tallies.
    addHissu(1, bit(kind::夜), bit(kind::明));
    PrepareRuleTables();
    addMust(kind::夜, 1, {103});
    require(kind::夜, 6, 1);
    ASSERT_EQ(AllocateDayOnModel(6, 1), 1);
    EXPECT_EQ(gModel.Time_Table(3, 6), kind::夜);
    EXPECT_EQ(gModel.Reserve_Table(3, 6), kind::夜);
    EXPECT_EQ(gModel.Member_Sum(3, kind::夜), 1.0f);
}

TEST_F(CreationPiecesTest, FilledShiftLaysItsRequiredChain)
{
    // 夜 must be followed by 明: whoever takes the 夜 of day 9 gets the 明
    // of day 10 reserved, and the 夜 counts once.
    addHissu(1, bit(kind::夜), bit(kind::明));
    PrepareRuleTables();
    require(kind::夜, 9, 1);
    ASSERT_EQ(AllocateDayOnModel(9, 1), 1);
    int m = 0;
    for (int i = 1; i <= gModel.Mem_Rows; ++i)
        if (gModel.Time_Table(i, 9) == kind::夜) m = i;
    ASSERT_GT(m, 0);
    EXPECT_EQ(gModel.Time_Table(m, 10), kind::明);
    EXPECT_EQ(gModel.Reserve_Table(m, 10), kind::明);
    EXPECT_EQ(gModel.Reserve_Table(m, 9), kind::夜);
    EXPECT_EQ(gModel.Member_Sum(m, kind::夜), 1.0f);
}

TEST_F(CreationPiecesTest, ChainStartGoesOnlyToAMemberWhoseChainBreaksNoForbiddenSequence)
{
    // 夜 → 明 → 公, 夜明公夜 forbidden, 夜 reserved on day 15 for every
    // member: nobody may take the 夜 of day 12.
    using namespace kind;
    addHissu(1, bit(夜), bit(明));
    addHissu(2, bit(明), bit(公));
    addKinsi(1, {bit(夜), bit(明), bit(公), bit(夜)});
    const auto reserve = [](int m, int d, qint32 s) {
        put(m, d, s);
        gModel.Reserve_Flag(m, d) = s;
        gModel.Reserve_Table(m, d) = s;
    };
    for (int m = 1; m <= 6; ++m) reserve(m, 15, 夜);
    PrepareRuleTables();
    require(夜, 12, 1);
    EXPECT_EQ(AllocateDayOnModel(12, 1), 0);
    for (int m = 1; m <= 6; ++m)
        for (int d = 12; d <= 14; ++d) EXPECT_EQ(gModel.Time_Table(m, d), 0) << m << " " << d;
    const QString report = logText("log_result.txt");
    EXPECT_TRUE(report.contains(QStringLiteral("→不可:連続必須の後続(3日目 公)禁止パターン No=1"))) << report.toStdString();

    // Member 6 without the reservation takes it, with the whole chain;
    // the others' rows are as they were, cell by cell.
    reserve(6, 15, 0);
    ASSERT_EQ(AllocateDayOnModel(12, 1), 1);
    const qint32 row6[] = {夜, 明, 公, 0};
    for (int d = 12; d <= 15; ++d) EXPECT_EQ(gModel.Time_Table(6, d), row6[d - 12]) << d;
    for (int m = 1; m <= 5; ++m) {
        const qint32 row[] = {0, 0, 0, 夜};
        for (int d = 12; d <= 15; ++d) EXPECT_EQ(gModel.Time_Table(m, d), row[d - 12]) << m << " " << d;
    }
}

TEST_F(CreationPiecesTest, BrokenEffortRuleOnTheLastTryLeavesLaterRulesInForce)
{
    // Rule 1 (effort) names a member who cannot work 日 on day 8; rule 2
    // (strict) still gets its member.
    put(1, 8, kind::公);
    addMust(kind::日, 1, {101}, 1);
    addMust(kind::日, 1, {102});
    require(kind::日, 8, 1);
    EXPECT_EQ(AllocateDayOnModel(8, 1), 0);  // before the last try the effort rule fails the try
    ASSERT_EQ(AllocateDayOnModel(8, gSettings.試行回数), 1);
    EXPECT_EQ(gModel.Time_Table(2, 8), kind::日);
    EXPECT_TRUE(logText("log_warning.txt").contains(QStringLiteral("組合せ必須メンバー失敗！0/1(1人)")));
}

TEST_F(CreationPiecesTest, CombinationListEndsAtARemovedMember)
{
    // 999 names nobody: the list is 101 alone, one short of the two needed.
    addMust(kind::日, 2, {101, 999, 102});
    require(kind::日, 2, 2);
    EXPECT_EQ(AllocateDayOnModel(2, 1), 0);
    EXPECT_TRUE(logText("log_result.txt").contains(QStringLiteral("組合せ必須メンバー失敗！"))) << logText("log_result.txt").toStdString();
    EXPECT_EQ(PairCheckOnModel(1, kind::日), 0);
}

TEST_F(CreationPiecesTest, CombinationOfMoreThanFiftyOneMembers)
{
    setRosterMembers(80);
    作業配列初期化();
    AllocateReserveTables();
    集計配列再定義();
    CombCond c;
    c.勤務 = kind::日;
    c.人数 = 60;
    for (int i = 1; i <= 80; ++i) c.addMember(100 + i);
    gModel.CombMust_Table.push_back(c);
    PrepareRuleTables();
    require(kind::日, 2, 60);
    ASSERT_EQ(AllocateDayOnModel(2, 1), 1);
    EXPECT_EQ(CountShiftOnDay(kind::日, 2), 60);
}

}  // namespace

// The member choice's sort gives what a stable sort gives, ties in their
// order, for every length up to a full workplace.
TEST(CandidateSort, HighestKeyFirstTiesInTheirOrder)
{
    std::mt19937 rng(5);
    std::vector<std::pair<qint32, int>> a, buffer, expected;
    for (int n = 0; n <= 151; ++n) {
        a.assign(static_cast<size_t>(n) + 1, {0, 0});
        for (int i = 1; i <= n; ++i) a[static_cast<size_t>(i)] = {static_cast<qint32>(rng() % 7) * 1000 - 3000, i};
        expected = a;
        std::stable_sort(expected.begin() + 1, expected.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
        SortByKeyDescending(a, buffer, n);
        ASSERT_EQ(a, expected) << n;
    }
}
