// Required chains kept by the program's own rules, with no judgement
// script: a chain of any length in any table order is followed as the fill
// lays it, a start is refused when any follow-up would break the planned
// hours, the flexible staff before the fill find the day's follow-ups in
// place and get their own chains at once, and a full-team pair counts both
// members against the day's need. Small rosters of the rules fixture
// (April 2026: day 1 a Wednesday) with 明 a work kind of one day, as on the
// ward.
#include "common/random_series.h"
#include "common/state.h"
#include "engine/chain_fixture.h"
#include "engine/flex_staff.h"
#include "model/assignment_check.h"
#include "model/day_counting.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/rules_fixture.h"
#include "model/run_context.h"
#include "model/sequence_rules.h"
#include "model/shift_kinds.h"
#include "support/creation_pieces.h"

#include <QDir>
#include <QStringList>

#include <string>
#include <vector>

namespace ros::test {
namespace {

// Rows 1..4, IDs 101..104.
constexpr int kLayA = 1, kLayB = 2, kLayC = 3, kLayD = 4;

class ChainLayingTest : public ChainRulesFixture {
protected:
    ChainLayingTest() : ChainRulesFixture(4) { QDir(tmp_.path()).mkpath(QStringLiteral("log")); }

    // A fresh roster of four members (or n) with 夜 → 明 → 公 required;
    // with dayFirst, 日 → 夜 as well, as the table's first row (inOrder) or
    // its last.
    static void reset(bool dayFirst = false, bool inOrder = false, int n = 4)
    {
        using namespace kind;
        ChainRulesFixture::reset(true, n);
        gModel.Holiday_Flag.assign(33, 0);
        gSettings.試行回数 = 3;
        gRun.乱数系列 = -1;
        RandomizeSeries();
        if (dayFirst && inOrder) addHissu(1, bit(日), bit(夜));
        addHissu(2, bit(夜), bit(明));
        addHissu(3, bit(明), bit(公));
        if (dayFirst && !inOrder) addHissu(4, bit(日), bit(夜));
    }
    // Only member m may take s on d.
    static void onlyMemberFor(int m, qint32 s, int d)
    {
        for (int o = 1; o <= 4; ++o)
            if (o != m) gModel.Fuka_Table(o, d) = bit(ShiftPosOf(s));
    }
    // Member m's days from..to as 'N' 夜, 'A' 明, 'O' 公, 'D' 日, 'H' 半, '.'
    // empty.
    static std::string cellsOf(int m, int from, int to)
    {
        std::string out;
        for (int d = from; d <= to; ++d) {
            const qint32 s = gModel.Time_Table(m, d);
            out += s == kind::夜 ? 'N'
                 : s == kind::明 ? 'A'
                 : s == kind::公 ? 'O'
                 : s == kind::日 ? 'D'
                 : s == kind::半 ? 'H'
                 : s == 0        ? '.'
                                 : '?';
        }
        return out;
    }
    // A combination rule of A and B (IDs 101 and 102) together on s, with
    // its day condition.
    static CombCond rulePairAB(qint32 s, const QString& condition = QString())
    {
        CombCond c;
        c.勤務 = s;
        c.人数 = 2;
        c.条件No = condition;
        c.addMember(101);
        c.addMember(102);
        return c;
    }
    static int countOn(qint32 s, int d)
    {
        int n = 0;
        for (int m = 1; m <= gModel.Mem_Rows; ++m) n += gModel.Time_Table(m, d) == s ? 1 : 0;
        return n;
    }
};

// 日 → 夜 added to 夜 → 明 → 公, before or after them in the table: the chain
// of 日 is 夜, 明, 公 either way, a 日 is refused when any of the three
// cannot follow (the follow-up's own kind limits and the forbidden
// combinations of its day included, with that reason), and the day's fill
// lays the four days at once.
TEST_F(ChainLayingTest, AChainOfFourKindsIsFollowedWhateverTheTableOrder)
{
    using namespace kind;
    struct Case {
        const char* name;
        void (*setup)();
        const char* row;  // A's days 9..12 after the fill ("DNAO" placed)
        const char* why = nullptr;  // the refusal of A's 日, when the case is about it
    };
    const Case cases[] = {
        {"nothing in the way", [] {}, "DNAO", ""},
        {"a reserved 日 where the 公 falls", [] { reserve(kLayA, 12, 日); }, "...D"},
        {"a reserved 公 where the 明 falls", [] { reserve(kLayA, 11, 公); }, "..O."},
        {"明 impossible where it falls", [] { gModel.Fuka_Table(kLayA, 11) = bit(ShiftPosOf(明)); }, "...."},
        {"a reserved 日 the day after the 公", [] { reserve(kLayA, 13, 日); }, "DNAO"},
        {"夜 at its upper count already",
         [] {
             setUpper(夜, 1);
             put(kLayA, 3, 夜);
         },
         "....", "不可:連続必須の後続(2日目 夜)勤務回数オーバー"},
        {"夜 within its minimum interval",
         [] {
             gModel.Type_Table(ShiftPosOf(夜), tcol::間隔) = Value(5);
             put(kLayA, 6, 夜);
         },
         "....", "不可:連続必須の後続(2日目 夜)最少勤務間隔"},
        {"B on 夜 where A's 夜 falls, the two forbidden together",
         [] {
             gModel.CombNg_Table.push_back(rulePairAB(夜));
             InvalidateRuleTables();
             put(kLayB, 10, 夜);
         },
         "....", "不可:連続必須の後続(2日目 夜)組み合わせ禁止"},
    };
    for (const bool inOrder : {false, true}) {
        SCOPED_TRACE(inOrder ? "日 → 夜 first" : "日 → 夜 last");
        reset(true, inOrder);
        ready();
        qint32 f[8] = {};
        ASSERT_EQ(ChainFollowUps(CurrentProblem(), kLayA, 日, f, 6), 3);
        EXPECT_EQ(std::vector<qint32>(f + 1, f + 4), (std::vector<qint32>{夜, 明, 公}));
        EXPECT_EQ(連続必須パターン検索(日), 3);
        EXPECT_EQ(連続必須パターン試行(日, kLayA, 9), 4);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            reset(true, inOrder);
            c.setup();
            ready();
            const bool refused = std::string(c.row) != "DNAO";
            const QString why = 勤務可能判定(kLayA, 日, 9);
            EXPECT_EQ(!why.isEmpty(), refused) << why.toStdString();
            if (c.why) {
                EXPECT_EQ(why, QString::fromUtf8(c.why));
            }
            // The fill of the day places the 日 only with its whole chain.
            gModel.Require_Table(ShiftPosOf(日), 9) = 1;
            onlyMemberFor(kLayA, 日, 9);
            ready();
            EXPECT_EQ(AllocateDayOnModel(9, 1), refused ? 0 : 1);
            EXPECT_EQ(cellsOf(kLayA, 9, 12), c.row);
        }
    }
}

// With planned hours, a 夜 whose 明 would go past them is refused when the
// 夜 is placed, not left without its 明 (夜 16 hours, 明 8; 80 hours done).
TEST_F(ChainLayingTest, AChainStartMeetsThePlannedHoursOfItsFollowUps)
{
    using namespace kind;
    struct Case {
        double planned;
        bool daysAdjust;
        bool refused;
    };
    const Case cases[] = {
        {104, false, false},
        {103.5, false, true},
        {96, false, true},
        {95, false, true},  // the 夜 itself is past them
        {103.5, true, false},  // the day-count adjustment leaves hours alone
        {0, false, false},  // no planned hours
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.planned);
        SCOPED_TRACE(c.daysAdjust);
        reset();
        putRun(kLayA, 1, 10, 日);
        gModel.Member_Table(kLayA, mcol::予定総勤務時間) = Value(c.planned);
        gSettings.Sw_勤務日数調整 = c.daysAdjust;
        ready();
        const QString why = 勤務可能判定(kLayA, 夜, 20);
        EXPECT_EQ(!why.isEmpty(), c.refused) << why.toStdString();
        if (c.refused && c.planned >= 96) {
            EXPECT_EQ(why, QStringLiteral("不可:連続必須の後続(2日目 明)出勤時間オーバー"));
        }
        // The fill then leaves the day short rather than the chain broken.
        gModel.Require_Table(ShiftPosOf(夜), 20) = 1;
        onlyMemberFor(kLayA, 夜, 20);
        ready();
        EXPECT_EQ(AllocateDayOnModel(20, 1), c.refused ? 0 : 1);
        EXPECT_EQ(cellsOf(kLayA, 20, 22), c.refused ? "..." : "NAO");
    }
}

// The flexible staff placed before the day's fill: the day's follow-ups of
// the day before stand first (a member with 明 yesterday has its 公 and is
// not taken), and a 夜 placed gets its 明 and 公 at once, reserved and
// counted, so that the next member is judged with them in place.
TEST_F(ChainLayingTest, TheFlexibleStaffFindTheDaysFollowUpsAndGetTheirChainsAtOnce)
{
    using namespace kind;
    // Condition A: n members on 夜 on day 9.
    const auto flexOn9 = [](int n) {
        QStringList lines;
        for (int i = 0; i <= 7; ++i) {
            QStringList fields;
            for (int j = 0; j <= 31; ++j) fields << QString();
            if (i == 0) fields[8] = QString::number(n);
            if (i == 1) fields[8] = QString::number(夜);
            lines << fields.join(QLatin1Char('\t'));
        }
        gSettings.個人条件_フレックス要員[0] = lines.join(QStringLiteral("\r\n"));
    };
    for (const qint32 series : {-1, -2, -3, -4}) {
        SCOPED_TRACE(series);
        // A worked 夜 明 on days 7 and 8: its 公 stands on 9, so only B
        // (the one other member free for 夜) can take the place.
        reset();
        gRun.乱数系列 = series;
        RandomizeSeries();
        put(kLayA, 7, 夜);
        put(kLayA, 8, 明);
        gModel.Fuka_Table(kLayC, 9) = gModel.Fuka_Table(kLayD, 9) = bit(ShiftPosOf(夜));
        flexOn9(1);
        ready();
        {
            RunScope scope;
            EXPECT_EQ(フレックス要員調整処理(CurrentProblem(), CurrentRoster(), scope.ctx(), 9, true, nullptr, true), 0);
        }
        EXPECT_EQ(cellsOf(kLayA, 7, 11), "NAO..");
        EXPECT_EQ(cellsOf(kLayB, 8, 12), ".NAO.");
        EXPECT_EQ(gModel.Reserve_Table(kLayB, 10), 明);
        EXPECT_EQ(gModel.Reserve_Table(kLayB, 11), 公);
        EXPECT_FLOAT_EQ(gModel.Member_Hours[kLayB], 16.0f + 8.0f);

        // Two on 夜, with a 日 reserved on day 11 for C: its 公 could not
        // follow, so C is refused and the second place stays short.
        reset();
        gRun.乱数系列 = series;
        RandomizeSeries();
        reserve(kLayC, 11, 日);
        gModel.Fuka_Table(kLayD, 9) = bit(ShiftPosOf(夜));
        flexOn9(2);
        ready();
        {
            RunScope scope;
            EXPECT_EQ(フレックス要員調整処理(CurrentProblem(), CurrentRoster(), scope.ctx(), 9, true, nullptr, true), 0);
        }
        EXPECT_EQ(countOn(夜, 9), 2);
        EXPECT_EQ(cellsOf(kLayC, 9, 11), "..D");
        for (const int m : {kLayA, kLayB}) EXPECT_EQ(cellsOf(m, 9, 11), "NAO") << m;
    }
}

// A full-team pair (a required combination naming two members for 夜, whose
// day condition leaves the day to the fill) counts both members against the
// day's need: with one place left the pair goes only when nobody else may,
// and with two left it fills both.
TEST_F(ChainLayingTest, APairCountsBothMembersAgainstTheNeed)
{
    using namespace kind;
    struct Case {
        const char* name;
        int need;
        bool othersImpossible;
        int expected;
    };
    const Case cases[] = {
        {"one place, others free", 1, false, 1},
        {"one place, nobody else may", 1, true, 2},
        {"two places", 2, true, 2},
        {"two places, others free", 2, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const qint32 series : {-1, -2, -3, -4, -5, -6}) {
            SCOPED_TRACE(series);
            reset(false);
            gRun.乱数系列 = series;
            RandomizeSeries();
            gModel.CombMust_Table.push_back(rulePairAB(夜, QStringLiteral("休")));
            gModel.曜日別条件使用[1] = 1;
            gModel.Require_Table(ShiftPosOf(夜), 9) = c.need;
            if (c.othersImpossible) gModel.Fuka_Table(kLayC, 9) = gModel.Fuka_Table(kLayD, 9) = bit(ShiftPosOf(夜));
            InvalidateRuleTables();
            ready();
            ASSERT_EQ(AllocateDayOnModel(9, 1), 1);
            EXPECT_EQ(countOn(夜, 9), c.expected);
            EXPECT_EQ(gModel.Time_Table(kLayA, 9) == 夜, gModel.Time_Table(kLayB, 9) == 夜);
        }
    }
}

// A full team of A and B on 夜 (C and D may not take it) on a day where the
// rule holds (the day's combination step lays them) and on another (the
// fill pairs them): a member who holds 夜 by reservation counts against
// the need and as the team's member in place, every member the day places
// gets its 明 and 公 at once, reserved and counted, and the day is filled
// with both members on 夜 (on another day a need that the reserved member
// meets alone places nobody).
TEST_F(ChainLayingTest, ATeamMemberWhoHoldsTheKindCountsAndEveryPlacedMemberBringsItsChain)
{
    using namespace kind;
    struct Case {
        bool rulesDay;
        int held;  // 0: nobody, else the member reserved on 夜
        int need;
    };
    std::vector<Case> cases;
    for (const bool rulesDay : {true, false})
        for (const int held : {0, kLayA, kLayB})
            for (const int need : {1, 2}) cases.push_back({rulesDay, held, need});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rulesDay ? "the rule's day" : "another day");
        SCOPED_TRACE(c.held);
        SCOPED_TRACE(c.need);
        for (const qint32 series : {-1, -2, -3, -4}) {
            SCOPED_TRACE(series);
            reset();
            gRun.乱数系列 = series;
            RandomizeSeries();
            gModel.CombMust_Table.push_back(rulePairAB(夜, c.rulesDay ? QString() : QStringLiteral("休")));
            gModel.曜日別条件使用[1] = 1;
            gModel.Require_Table(ShiftPosOf(夜), 9) = c.need;
            gModel.Fuka_Table(kLayC, 9) = gModel.Fuka_Table(kLayD, 9) = bit(ShiftPosOf(夜));
            if (c.held != 0) reserve(c.held, 9, 夜);
            InvalidateRuleTables();
            ready();
            ASSERT_EQ(AllocateDayOnModel(9, 1), 1);
            // Another day's need met by the reserved member alone places
            // nobody, so the pair is not formed.
            const bool alone = !c.rulesDay && c.held != 0 && c.need == 1;
            EXPECT_EQ(countOn(夜, 9), alone ? 1 : 2);
            for (const int m : {kLayA, kLayB}) {
                SCOPED_TRACE(m);
                if (m == c.held) {
                    EXPECT_EQ(cellsOf(m, 9, 11), "N..");
                } else if (!alone) {
                    EXPECT_EQ(cellsOf(m, 9, 11), "NAO");
                    EXPECT_EQ(gModel.Reserve_Table(m, 10), 明);
                    EXPECT_EQ(gModel.Reserve_Table(m, 11), 公);
                    EXPECT_FLOAT_EQ(gModel.Member_Hours[static_cast<size_t>(m)], 16.0f + 8.0f);
                }
            }
        }
    }
}

// A team of A and B laid on the 夜 of day 10 at the run's start (with 明
// and 公), 日 → 夜 required, 日 and 半 needed twice on day 9, and the others
// (C..F) with more work done unless a case says otherwise. The start fixes
// and counts every cell it lays (a team on a kind that starts no chain as
// well), lays the run's first day like any other, passes by a member who
// may not take the kind, and lets a chain running on from the previous
// period stand before the team's place. On day 9 the two 日 go to A and B,
// whose 夜 stands already, rather than to members whose 夜 would staff day
// 10 once more, whatever the balance; and the 半 filled before the 日 (the
// larger minimum interval first) goes to others while the 日 still needs A
// and B. A 夜 without the rest of its chain after it stands for no 日, and
// a month without a team is filled by the balance alone.
TEST_F(ChainLayingTest, ATeamLaidAheadTakesTheStartsThatLeadIntoItsPlace)
{
    using namespace kind;
    struct Case {
        const char* name;
        void (*setup)();
        const char* laid[3];  // A, B, C on days 1..12 once the team is laid
        const char* filled[3];  // A, B, C on days 9..12 after day 9's fill; nullptr: not filled
        int nights;  // on day 10 after the fill
    };
    // The team's 夜 needed on day d instead of day 10.
    static const auto teamOn = [](int d) {
        gModel.Require_Table(ShiftPosOf(夜), 10) = 0;
        gModel.Require_Table(ShiftPosOf(夜), d) = 2;
    };
    // C's own 夜 on day 10 and the two days after it, reserved.
    static const auto cOnNight = [](qint32 on11, qint32 on12) {
        reserve(kLayC, 10, 夜);
        reserve(kLayC, 11, on11);
        reserve(kLayC, 12, on12);
    };
    const Case cases[] = {
        {"the others worked more", [] {}, {".........NAO", ".........NAO", "HHHH........"}, {"DNAO", "DNAO", nullptr}, 2},
        {"A and B worked more",
         [] {
             for (const int m : {kLayA, kLayB}) putRun(m, 1, 6, 半);
         },
         {"HHHHHH...NAO", "HHHHHH...NAO", "HHHH........"},
         {"DNAO", "DNAO", nullptr},
         2},
        {"A may not take 夜 on day 10",
         [] { gModel.Fuka_Table(kLayA, 10) = bit(ShiftPosOf(夜)); },
         {"............", ".........NAO", "HHHH........"},
         {"H...", "DNAO", nullptr},
         2},
        {"C's 夜 on day 10 without its 明 after it",
         [] {
             putRun(kLayC, 1, 4, 0);
             cOnNight(公, 公);
         },
         {".........NAO", ".........NAO", ".........NOO"},
         {"DNAO", "DNAO", "HNOO"},
         3},
        {"a team on 半 (day 9's), which starts no chain",
         [] {
             gModel.CombMust_Table.back() = rulePairAB(半);
             gModel.Require_Table(ShiftPosOf(夜), 10) = 0;
         },
         {"........H...", "........H...", "HHHH........"},
         {nullptr, nullptr, nullptr},
         0},
        {"the team's day the run's first", [] { teamOn(1); },
         {"NAO.........", "NAO.........", "HHHH........"},
         {nullptr, nullptr, nullptr},
         0},
        {"A's 夜 on the previous period's last day",
         [] {
             gFlags.Sw_初期値使用 = true;
             gModel.Time_Table_Prev(kLayA, 1) = 夜;
             put(kLayA, 0, 夜);
             teamOn(2);
         },
         {"AO..........", ".NAO........", "HHHH........"},
         {nullptr, nullptr, nullptr},
         0},
        {"no team, C's 夜 明 公 reserved on days 10..12",
         [] {
             gModel.CombMust_Table.resize(1);
             cOnNight(明, 公);
         },
         {"............", "............", "HHHH.....NAO"},
         {"H...", "H...", ".NAO"},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const qint32 series : {-1, -2, -3, -4, -5, -6}) {
            SCOPED_TRACE(series);
            reset(true, true, 6);
            gFlags.Sw_初期値使用 = false;
            gRun.乱数系列 = series;
            RandomizeSeries();
            gModel.CombMust_Table.push_back(rulePairAB(夜));
            gModel.Require_Table(ShiftPosOf(夜), 10) = 2;
            gModel.Require_Table(ShiftPosOf(日), 9) = 2;
            gModel.Require_Table(ShiftPosOf(半), 9) = 2;
            // The others worked more: by the balance alone A and B come first.
            for (int m = 3; m <= 6; ++m) putRun(m, 1, 4, 半);
            c.setup();
            InvalidateRuleTables();
            ready();
            const Roster before = CurrentRoster();
            LayTeamPlacesOnModel();
            for (const int m : {kLayA, kLayB, kLayC}) EXPECT_EQ(cellsOf(m, 1, 12), c.laid[m - 1]) << m;
            // Every cell laid is fixed, and counted: the tallies are those
            // of the cells.
            for (int m = 1; m <= 6; ++m)
                for (int d = 1; d <= 12; ++d)
                    if (gModel.Time_Table(m, d) != before.Time_Table(m, d)) {
                        EXPECT_EQ(gModel.Reserve_Table(m, d), gModel.Time_Table(m, d)) << m << " " << d;
                    }
            const Roster laid = CurrentRoster();
            RecountStatistics();
            EXPECT_TRUE(CurrentRoster() == laid) << "a cell laid is not counted";
            if (!c.filled[0]) continue;
            ASSERT_EQ(AllocateDayOnModel(9, 1), 1);
            for (const int m : {kLayA, kLayB, kLayC}) {
                if (c.filled[m - 1]) {
                    EXPECT_EQ(cellsOf(m, 9, 12), c.filled[m - 1]) << m;
                }
            }
            EXPECT_EQ(countOn(夜, 10), c.nights);
        }
    }
}

}  // namespace
}  // namespace ros::test
