// The weekly work-day limit judges work cells only, and a shift that starts
// a required chain is placed only when every follow-up of the chain can be
// placed too; a reserved chain start counts its follow-ups in the run and
// week tests of the days before it. Small rosters of the rules fixture
// (April 2026: day 1 a Wednesday, Sundays 5, 12, 19, 26).
#include "engine/chain_fixture.h"
#include "engine/exchange.h"
#include "engine/scans.h"
#include "engine/swap_check.h"
#include "engine/work_day_adjust.h"
#include "model/assignment_check.h"
#include "model/count_limits.h"
#include "model/day_counting.h"
#include "model/lookups.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/rules_fixture.h"
#include "model/run_context.h"
#include "model/sequence_rules.h"
#include "platform/os/vb.h"
#include "sheet_runs/repairs.h"

#include <random>
#include <tuple>
#include <vector>

namespace ros::test {
namespace {

using namespace kind;

class WeeklyChainTest : public ChainRulesFixture {
protected:
    static QString why(int m, qint32 s, int d)
    {
        const QString loaded = 勤務可能判定(m, s, d);
        // The engine's form on a built problem answers the same.
        const Problem problem = BuildProblem();
        Roster copy = CurrentRoster();
        RunContext ctx = RunContextFromGlobals();
        EXPECT_EQ(勤務可能判定(problem, copy, ctx, m, s, d), loaded);
        EXPECT_TRUE(copy == CurrentRoster()) << "the check changed the roster";
        return loaded;
    }
    static qint32 swapCode(const char* mode, int d, int a, int b)
    {
        qint32 reason = 0;
        入替可否判定(QString::fromUtf8(mode), d, a, b, reason);
        return reason;
    }
};

constexpr int A = 1, B = 2;

// A day off never breaks a work-day limit.
TEST_F(WeeklyChainTest, RestInAFullWeekPassesEveryCheckWhileWorkIsRefused)
{
    reset();
    gSettings.週間勤務日数上限 = 5;
    putRun(A, 5, 9, 日);  // Sunday 5 .. Thursday 9: the week is full
    ready();

    // The assignment check and the refusal chain.
    EXPECT_EQ(why(A, 公, 10), QString());
    EXPECT_EQ(why(A, 0, 10), QString());
    EXPECT_EQ(why(A, 日, 10), QStringLiteral("不可:週間勤務日数不可"));
    EXPECT_EQ(shortWhy(A, 公, 10), QString());
    EXPECT_EQ(shortWhy(A, 日, 10), QStringLiteral("週間勤務日数"));
    // The weekly test itself: rest kinds, shift 0 and an empty cell pass.
    {
        const Problem problem = BuildProblem();
        RunContext ctx = RunContextFromGlobals();
        EXPECT_EQ(週間勤務日数判定(problem, CurrentRoster(), ctx, A, 10, 公), 0);
        EXPECT_EQ(週間勤務日数判定(problem, CurrentRoster(), ctx, A, 10, 0), 0);
        EXPECT_EQ(週間勤務日数判定(problem, CurrentRoster(), ctx, A, 10, 日), -1);
    }

    // The rule scan: a rest cell and an empty cell of the full week are
    // sound; a sixth work day is a finding.
    put(A, 10, 公);
    ready();
    int to = -1, from = -1;
    EXPECT_EQ(RuleViolationScan(to, from), QString());
    put(A, 11, 日);
    ready();
    to = -1;
    from = -1;
    const QString found = RuleViolationScan(to, from);
    EXPECT_TRUE(found.contains(QStringLiteral("週間勤務日数不可"))) << found.toStdString();
    EXPECT_EQ(found.count(QStringLiteral("\r\n")), 6) << found.toStdString();  // the six work cells, no rest cell
}

TEST_F(WeeklyChainTest, AnExchangeThatGivesAFullWeekARestPassesRules67And150)
{
    // As after the exchange of day 10: A (full week) now rests, B works.
    reset();
    gSettings.週間勤務日数上限 = 5;
    putRun(A, 5, 9, 日);
    put(B, 10, 日);
    ready();
    EXPECT_EQ(swapCode("", 10, A, B), 0);
    EXPECT_EQ(swapCode("勤務日数判定要", 10, A, B), 0);
    EXPECT_EQ(swapCode("", 10, B, A), 0);

    // The other way round A works a sixth day: refused on A's side.
    reset();
    gSettings.週間勤務日数上限 = 5;
    putRun(A, 5, 10, 日);
    ready();
    EXPECT_EQ(swapCode("", 10, A, B), 理由コード作成(swaprule::週間勤務日数, A, 0));
    EXPECT_EQ(swapCode("勤務日数判定要", 10, A, B), 理由コード作成(swaprule::週間日数_日数判定, A, 0));
    EXPECT_EQ(swapCode("", 10, B, A), 理由コード作成(swaprule::週間勤務日数, 0, A));
}

// 夜 (a chain start whose 明 is a work day) only when 明 fits.
TEST_F(WeeklyChainTest, NightRefusedWhenItsAfterNightCannotBePlaced)
{
    struct Case {
        const char* name;
        std::function<void()> setup;
        int d;
        const char* contains;  // "" : allowed
    };
    const std::vector<Case> cases = {
        {"明 within the weekly limit", [] { gSettings.週間勤務日数上限 = 5; putRun(A, 5, 7, 日); }, 8, ""},
        {"明 would be the sixth day of the week", [] { gSettings.週間勤務日数上限 = 5; putRun(A, 5, 8, 日); }, 9,
         "週間勤務日数不可"},
        {"明 in the next week", [] { gSettings.週間勤務日数上限 = 5; putRun(A, 5, 8, 日); }, 11, ""},
        {"明 would break the consecutive limit",
         [] {
             gSettings.連続勤務日数上限 = 5;
             putRun(A, 14, 16, 日);
             reserve(A, 19, 日);
             reserve(A, 20, 日);
         },
         17, "不可:"},
        {"明 impossible", [] { gModel.Fuka_Table(A, 10) = bit(3); }, 9, "不可:"},
        {"another shift reserved on 明's day", [] { reserve(A, 10, 日); }, 9, "不可:"},
        {"the last day: 明 falls after the period", [] { gSettings.週間勤務日数上限 = 5; putRun(A, 26, 29, 日); }, 30,
         ""},
        // Two 日 and the 明 in place are three of four planned days: the 夜
        // is the fourth, the 明 is not counted twice.
        {"明 in place already, the plan's room for the 夜 alone",
         [] {
             gModel.Member_PlanDays[A] = 4;
             putRun(A, 1, 2, 日);
             reserve(A, 10, 明);
         },
         9, ""},
        {"the same plan without the 明 in place", [] {
             gModel.Member_PlanDays[A] = 4;
             putRun(A, 1, 3, 日);
         },
         9, "不可:連続必須で勤務数オーバー"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset(true);
        addHissu(1, bit(夜), bit(明));
        c.setup();
        ready();
        const QString r = why(A, 夜, c.d);
        if (*c.contains == 0) {
            EXPECT_EQ(r, QString());
        } else {
            EXPECT_TRUE(r.contains(QString::fromUtf8(c.contains))) << r.toStdString();
        }
    }

    // The refusal names the follow-up; a plain work shift on the same day
    // is still allowed.
    reset(true);
    addHissu(1, bit(夜), bit(明));
    gSettings.週間勤務日数上限 = 5;
    putRun(A, 5, 8, 日);
    ready();
    EXPECT_EQ(why(A, 夜, 9), QStringLiteral("不可:連続必須の後続(2日目 明)週間勤務日数不可"));
    EXPECT_EQ(why(A, 日, 9), QString());

    // On a finished roster the refusal chain wants the follow-up in place:
    // an empty 明 day is a rest that would break the chain.
    reset(true);
    addHissu(1, bit(夜), bit(明));
    ready();
    EXPECT_EQ(shortWhy(A, 夜, 9), QStringLiteral("連続必須後続"));
    put(A, 10, 明);
    ready();
    EXPECT_EQ(shortWhy(A, 夜, 9), QString());
}

// 夜 → 明 → 公 with 夜明公夜 forbidden: a 夜 whose chain would run into a 夜
// placed or reserved after it is refused, naming the chain's day that
// completes the sequence; the check leaves the roster as it was.
TEST_F(WeeklyChainTest, AChainStartIsRefusedWhenItsChainCompletesAForbiddenSequence)
{
    struct Case {
        const char* name;
        std::function<void()> setup;
        int d;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"夜 reserved three days on", [] { reserve(A, 15, 夜); }, 12, "不可:連続必須の後続(3日目 公)禁止パターン No=1"},
        {"夜 placed three days on", [] { put(A, 15, 夜); }, 12, "不可:連続必須の後続(3日目 公)禁止パターン No=1"},
        {"the chain's 公 already placed", [] { put(A, 14, 公); reserve(A, 15, 夜); }, 12,
         "不可:連続必須の後続(2日目 明)禁止パターン No=1"},
        {"nothing after the chain", [] {}, 12, ""},
        {"another kind reserved after the chain", [] { reserve(A, 15, 日); }, 12, ""},
        {"夜 reserved a day later", [] { reserve(A, 16, 夜); }, 12, ""},
        {"the chain runs past the period", [] {}, 29, ""},
        {"the chain starts on the last day", [] { reserve(A, 29, 公); }, 30, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        addHissu(1, bit(夜), bit(明));
        addHissu(2, bit(明), bit(公));
        addKinsi(1, {bit(夜), bit(明), bit(公), bit(夜)});
        c.setup();
        ready();
        EXPECT_EQ(why(A, 夜, c.d), QString::fromUtf8(c.expected));
        // The other kinds of the day are not chain starts.
        EXPECT_EQ(why(A, 日, c.d), QString());
    }
}

TEST_F(WeeklyChainTest, AReservedNightKeepsTheDaysBeforeItWithinTheLimits)
{
    // Consecutive limit 4: 日 on 9 and 10, 夜 reserved on 12; 日 on 11 would
    // make 9..13 with the 明 the fill places on 13.
    reset(true);
    addHissu(1, bit(夜), bit(明));
    gSettings.連続勤務日数上限 = 4;
    putRun(A, 9, 10, 日);
    reserve(A, 12, 夜);
    putRun(B, 9, 10, 日);
    reserve(B, 12, 日);  // no chain: 9..12 is within the limit
    ready();
    EXPECT_EQ(why(A, 日, 11), QStringLiteral("不可:連続勤務日数オーバー"));
    EXPECT_EQ(why(B, 日, 11), QString());
    EXPECT_EQ(WorkRunLength(A, 11, 日, -1), 5);
    EXPECT_EQ(WorkRunLength(B, 11, 日, -1), 4);

    // Weekly limit 5: 夜 reserved on Friday 10 brings 明 on Saturday 11.
    reset(true);
    addHissu(1, bit(夜), bit(明));
    gSettings.週間勤務日数上限 = 5;
    putRun(A, 5, 7, 日);
    reserve(A, 10, 夜);
    putRun(B, 5, 7, 日);
    reserve(B, 10, 日);
    ready();
    EXPECT_EQ(why(A, 日, 8), QStringLiteral("不可:週間勤務日数不可"));
    EXPECT_EQ(why(A, 公, 8), QString());
    EXPECT_EQ(why(B, 日, 8), QString());
    int base = 1;
    EXPECT_EQ(WeeklyCount(A, 8, base, 0, 0), 6);
    base = 1;
    EXPECT_EQ(WeeklyCount(B, 8, base, 0, 0), 5);

    // A reserved 夜 on the last day looks at nothing past the period.
    reset(true);
    addHissu(1, bit(夜), bit(明));
    gSettings.連続勤務日数上限 = 4;
    putRun(A, 27, 28, 日);
    reserve(A, 30, 夜);
    ready();
    EXPECT_EQ(why(A, 日, 29), QString());
    EXPECT_EQ(WorkRunLength(A, 29, 日, -1), 4);
}

TEST_F(WeeklyChainTest, AChainLongerThanTheWeekNeverReachesOutsideThePeriod)
{
    // 夜 → 明 → 日 → 日 → 日 → 日 → 日 → 日 (a chain of eight work days) with a
    // weekly limit of 1 and of 7.
    for (const int limit : {1, 7}) {
        SCOPED_TRACE(limit);
        reset(true);
        addHissu(1, bit(夜), bit(明));
        addHissu(2, bit(明), bit(日));
        for (int k = 3; k <= 8; ++k) addHissu(k, bit(日), bit(日));
        gSettings.週間勤務日数上限 = limit;
        reserve(A, 28, 夜);
        ready();
        for (int d = 1; d <= 30; ++d) {
            const QString r = why(B, 夜, d);
            // 明 would be a second work day in 夜's week (day 30 has no 明).
            if (limit == 1 && d < 30 && WeekdayOfDay(d) != 7) {
                EXPECT_FALSE(r.isEmpty()) << d;
            }
            for (const qint32 s : {日, 公, 明}) why(B, s, d);
        }
        // The days before the reserved chain look ahead to the period's end.
        EXPECT_EQ(WorkRunLength(A, 27, 公, -1), 0);
        EXPECT_EQ(WorkRunLength(A, 27, 日, -1), 4);  // 27, 夜 28, 明 29, 日 30
        int base = 1;
        EXPECT_GE(WeeklyCount(A, 27, base, 0, 0), 4);
    }
}

// The work-day levelling: the list made again only after a kept exchange,
// sorted in O(n log n), gives the same exchanges as the list made at every
// step with the insertion sort.
std::vector<std::tuple<int, int, int>> gKept;
void recordKept(int a, int b, int d) { gKept.emplace_back(a, b, d); }

void referenceList(const Problem& p, const Roster& r, RunContext& c, Array2<qint32>& table)
{
    const int n = p.Mem_Cnt;
    if (table.rowUpper() < n || table.colUpper() < 2) table.redim(std::max(n, 1), 2);
    for (int m = 1; m <= n; ++m) {
        table(m, 1) = m;
        const float done = static_cast<size_t>(m) < r.Member_DaySum.size() ? r.Member_DaySum[static_cast<size_t>(m)] : 0.0f;
        table(m, 2) = vb::CInt(static_cast<double>(PlannedDaysOf(p, c, m) - done));
    }
    for (int i = 2; i <= n; ++i)
        for (int j = i; j > 1 && table(j, 2) > table(j - 1, 2); --j) {
            std::swap(table(j, 1), table(j - 1, 1));
            std::swap(table(j, 2), table(j - 1, 2));
        }
}

bool referenceLevelling(const Problem& p, Roster& r, RunContext& c, Array2<qint32>& table)
{
    bool result = false;
    const int n = p.Mem_Cnt;
    for (int k = 1; k <= n - 1; ++k) {
        for (int d = p.StartIdx; d <= p.Day_Cnt && !c.StopFlag; ++d) {
            referenceList(p, r, c, table);
            if (std::abs(table(1, 2) - table(n, 2)) <= 1) break;
            const int a = table(1, 1);
            const int j = n - k + 1;
            const int b = table(j, 1);
            if (table(1, 2) - table(j, 2) < 1) return result;
            if (r.Time_Table.get(a, d, -1) == 0 && r.Time_Table.get(b, d, 0) != 0 &&
                入替実行(p, r, c, SwapMode::DayCounts, d, a, b, &recordKept))
                result = true;
        }
    }
    return result;
}

TEST_F(WeeklyChainTest, LevellingKeepsTheSameExchangesAsTheListMadeAtEveryStep)
{
    std::mt19937 rng(42);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const int n = 6 + round;
        reset(false, n);
        gSettings.週間勤務日数上限 = round % 3 == 0 ? 0 : 5;
        gSettings.連続勤務日数上限 = round % 2 == 0 ? 5 : 0;
        for (int m = 1; m <= n; ++m) {
            gModel.Member_PlanDays[static_cast<size_t>(m)] = static_cast<float>(12 + static_cast<int>(rng() % 12));
            for (int d = 1; d <= 30; ++d) {
                const auto x = rng() % 10;
                put(m, d, x < 4 ? 0 : (x < 8 ? 日 : (x == 8 ? 半 : 公)));
            }
        }
        ready();
        const Problem problem = BuildProblem();
        Roster mine = CurrentRoster();
        Roster theirs = CurrentRoster();
        RunContext c1 = RunContextFromGlobals();
        RunContext c2 = RunContextFromGlobals();
        Array2<qint32> t1(n, 2), t2(n, 2);

        gKept.clear();
        const bool r2 = referenceLevelling(problem, theirs, c2, t2);
        const auto expected = gKept;
        gKept.clear();
        const bool r1 = 勤務日数平準化(problem, mine, c1, t1, &recordKept);
        EXPECT_EQ(r1, r2);
        EXPECT_EQ(gKept, expected);
        EXPECT_TRUE(mine == theirs);
        if (round == 0) {
            EXPECT_FALSE(expected.empty());  // the case exchanges something
        }

        // The list itself: the same order as the insertion sort.
        Array2<qint32> l1(n, 2), l2(n, 2);
        勤務日数過不足一覧(problem, mine, c1, l1);
        referenceList(problem, mine, c1, l2);
        EXPECT_TRUE(l1 == l2);
    }
}

}  // namespace
}  // namespace ros::test
