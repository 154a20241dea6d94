// The objective on a small hand-made problem: three members, kinds
//   position  No  abbr  区分  weight
//   1         1   D     1     1
//   2         2   N     1     2
//   3         3   R     0     1      (rest kind)
//   4         4   A     0     1      (rest kind: counts in the divisor K = 4)
// holidays on days 1 and 5. A roster row is written "day 0, then days
// 1..D": D N R A, "." empty, 1 = 100, 2 = 200, 9 = 999, - = -1 (display
// codes, read as rest). Expected figures counted by hand from the
// definitions (population deviations over the members).
#include "model/count_limits.h"
#include "model/creation_conditions.h"
#include "model/model_types.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "optimise/objective.h"
#include "optimise/reports.h"
#include "support/busy_machine.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>

namespace ros::test {
namespace {

qint32 code(char c)
{
    switch (c) {
    case 'D': return 1;
    case 'N': return 2;
    case 'R': return 3;
    case 'A': return 4;
    case '1': return 100;
    case '2': return 200;
    case '9': return 999;
    case '-': return -1;
    default: return 0;
    }
}

struct Small {
    Problem p;
    Roster r;
};

// The problem and roster of the given rows; weights at their defaults.
Small makeSmall(const std::vector<const char*>& rows, std::initializer_list<int> holidays = {1, 5})
{
    Small s;
    Problem& p = s.p;
    const int M = static_cast<int>(rows.size());
    const int D = M > 0 ? static_cast<int>(std::strlen(rows.front())) - 1 : 5;
    p.Mem_Cnt = p.Mem_Rows = M;
    p.Day_Cnt = D;
    p.Type_Cnt = 4;
    p.Type_Table.redim(4, lim::TypeCols);
    const qint32 nos[] = {1, 2, 3, 4};
    const float weights[] = {1, 2, 1, 1};
    for (int i = 1; i <= 4; ++i) {
        p.Type_Table(i, tcol::No) = Value(nos[i - 1]);
        p.Type_Table(i, tcol::略称) = Value(QString(QLatin1Char("DNRA"[i - 1])));
        p.Type_Table(i, tcol::勤務名) = Value(QStringList{QStringLiteral("日勤"), QStringLiteral("夜勤"), QStringLiteral("公休"),
                                                           QStringLiteral("明け")}[i - 1]);
        p.Type_Weight[static_cast<size_t>(i)] = weights[i - 1];
        KindFacts& k = p.rules.kinds[static_cast<size_t>(nos[i - 1])];
        k.pos = i;
        k.rest = i >= 3;
        k.dayValue = i >= 3 ? 0.0f : 1.0f;
    }
    p.Holiday_Flag.assign(33, 0);
    for (int d : holidays) p.Holiday_Flag[static_cast<size_t>(d)] = 1;
    p.Member_Sum_Past.redim(lim::MemberRows, 34, 0.0f);
    p.Member_HolPast.redim(lim::MemberRows, 31, 0.0f);
    p.Member_PlanDays.assign(lim::MemberRows + 1, 0.0f);
    p.Member_Allow.assign(lim::MemberRows + 1, 0.0f);
    std::array<qint32, 17>& w = p.settings.荷重;
    w.fill(10);
    w[weight::単勤総数_今期] = w[weight::単休総数_今期] = w[weight::単勤分散_今期] = w[weight::単休分散_今期] = 1;
    w[weight::優先勤務] = 0;
    s.r.Time_Table.redim(lim::MemberRows, 31, 0);
    int m = 0;
    for (const char* row : rows) {
        ++m;
        for (int d = 0; row[d] != 0; ++d) s.r.Time_Table(m, d) = code(row[d]);
    }
    return s;
}

constexpr const char* kBase[] = {"RDRDND", "DNNRRD", "RRDDDR"};

struct TermCase {
    const char* name;
    std::vector<const char*> rows;
    std::function<void(Problem&)> setup;
    std::array<double, 11> t;  // T1..T10 (index 0 unused)
    double score;
};

TEST(Objective, TermsAndScoreCountedByHand)
{
    const std::vector<const char*> base(std::begin(kBase), std::end(kBase));
    const auto none = [](Problem&) {};
    const auto sixWeights = [](Problem& p) {
        for (int k : {weight::総勤務日数, weight::総勤務日数_今期, weight::休日出勤, weight::休日出勤_今期,
                      weight::休み曜日_今期, weight::単勤単休_今期})
            p.settings.荷重[static_cast<size_t>(k)] = 9999;
    };
    const TermCase cases[] = {
        {"base", base, none, {0, 0.6439506, 0.6439506, 0, 0, 2.23071, 0.5576775, 0, 1, 0, 0.4714045}, 42.23429},
        {"past counts and the priority shift", base,
         [](Problem& p) {
             p.settings.Sw_過去累計使用 = true;
             p.Member_Sum_Past(1, 1) = 2;
             p.Member_Sum_Past(2, 2) = 1;
             p.Member_Sum_Past(1, 3) = 5;  // a rest kind: never counted
             p.Member_HolPast(3, 0) = 1;
             p.Member_HolPast(1, 2) = 2;
             p.settings.荷重[weight::優先勤務] = 2;
             p.settings.荷重[weight::優先勤務倍率_今期] = 3;
             p.settings.荷重[weight::優先勤務倍率] = 4;
         },
         {0, 0.6439506, 1.031858, 1.224745, 2.494438, 2.23071, 1.115355, 0, 1, 0, 0.4714045}, 55.40932},
        {"priority shift that holds no kind", base,
         [](Problem& p) {
             p.settings.荷重[weight::優先勤務] = 9;
             p.settings.荷重[weight::優先勤務倍率_今期] = 3;
         },
         {0, 0.6439506, 0.6439506, 0, 0, 2.23071, 0.5576775, 0, 1, 0, 0.4714045}, 42.23429},
        {"day 1 single with the previous period's last day", base, [](Problem& p) { p.Sw_初期値使用 = true; },
         {0, 0.6439506, 0.6439506, 0, 0, 2.23071, 0.5576775, 1, 1, 0.4714045, 0.4714045}, 43.7057},
        {"identical rows", {"RDNRDN", "RDNRDN", "RDNRDN"}, none, {0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0}, 3},
        {"the last day is never single", {"RDDDRD", "RDDDRD", "RDDDRD"}, none, {0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0}, 3},
        {"single counts 0, 2, 4", {"RRRRRRRRRR", "RRDRDRRRRR", "RRDRDRDRDR"},
         [](Problem& p) { p.Holiday_Flag.assign(33, 0); },
         {0, 0.4082483, 0.4082483, 0, 0, 0, 0, 6, 4, 1.632993, 1.247219}, 21.04518},
        {"display codes are rest", {"RD1D9D", "DN-NRD", "R2DDDR"}, none,
         {0, 0.7071068, 0.7071068, 0, 0, 2.23071, 0.9112309, 2, 4, 0.4714045, 0.942809}, 52.97576},
        {"the six weights outside the score", base, sixWeights,
         {0, 0.6439506, 0.6439506, 0, 0, 2.23071, 0.5576775, 0, 1, 0, 0.4714045}, 42.23429},
    };
    for (const TermCase& c : cases) {
        SCOPED_TRACE(c.name);
        Small s = makeSmall(c.rows);
        c.setup(s.p);
        RunContext ctx;
        ObjectiveTerms terms;
        const float score = 分散値計算(s.p, s.r, ctx, &terms);
        for (int i = 1; i <= 10; ++i) EXPECT_NEAR(terms.t[static_cast<size_t>(i)], c.t[static_cast<size_t>(i)], 2e-6) << "T" << i;
        EXPECT_NEAR(score, c.score, 5e-5);
        EXPECT_EQ(score, terms.score);
    }
}

TEST(Objective, PerKindDividesByEveryKindAndRestKindsAddNothing)
{
    Small s = makeSmall({kBase[0], kBase[1], kBase[2]});
    const Objective o(s.p, s.r);
    // Column D holds 3, 1, 3: sqrt(8)/3, divided by K = 4 (not by 1).
    EXPECT_NEAR(o.perKind(false, 1), std::sqrt(8.0) / 3 / 4, 1e-7);
    EXPECT_EQ(o.perKind(false, 3), 0.0f);  // a rest kind
    EXPECT_EQ(o.perKind(true, 42), 0.0f);  // no such kind
}

TEST(Objective, EmptyTablesGiveZeroForEveryTerm)
{
    for (int variant = 0; variant < 2; ++variant) {
        Small s = makeSmall({kBase[0], kBase[1], kBase[2]});
        if (variant == 0) s.p.Mem_Cnt = s.p.Mem_Rows = 0;
        else s.p.Type_Cnt = 0;
        RunContext ctx;
        ObjectiveTerms terms;
        EXPECT_EQ(分散値計算(s.p, s.r, ctx, &terms), 0.0f);
        for (float t : terms.t) EXPECT_EQ(t, 0.0f);
        Objective o(s.p, s.r);
        o.exchange(s.p, s.r, 1, 2, 3);  // nothing to count: no crash, still 0
        EXPECT_EQ(o.score(), 0.0f);
    }
}

// Rows with every term in play: the start day, past counts, past holiday
// duty, the priority kind, holidays on days 1, 5, 6 and 12.
Small withEveryTerm(const std::vector<const char*>& rows)
{
    Small s = makeSmall(rows, {1, 5, 6, 12});
    s.p.Sw_初期値使用 = true;
    s.p.settings.Sw_過去累計使用 = true;
    s.p.Member_Sum_Past(2, 1) = 4;
    s.p.Member_HolPast(1, 0) = 2;
    s.p.settings.荷重[weight::優先勤務] = 1;
    return s;
}

TEST(Objective, IncrementalEqualsFullAfterRandomExchangesOnTheSmallRoster)
{
    Small s = withEveryTerm({"RDRDNDDNRNDRD", "DNNRRDR1DDRDN", "RRDDDRDNRR9DD"});
    Objective o(s.p, s.r);
    std::mt19937 rng(7);
    for (int i = 0; i < 2000; ++i) {
        const int a = 1 + static_cast<int>(rng() % 3), b = 1 + static_cast<int>(rng() % 3);
        const int d = 1 + static_cast<int>(rng() % 12);
        o.exchange(s.p, s.r, a, b, d);
        const Objective full(s.p, s.r);
        ASSERT_EQ(o.score(), full.score()) << i;
        ASSERT_EQ(o.terms().t, full.terms().t) << i;
    }
}

// Exchanges made on the bare roster first (as a trial checks them) and
// told afterwards: one day or two, close together or far apart, at the
// period's ends; telling the undo brings every sum back.
TEST(Objective, ToldExchangesEqualTheFullCountAndUndoRestoresIt)
{
    Small s = withEveryTerm({"RDRDNDDNRNDRD", "DNNRRDR1DDRDN", "RRDDDRDNRR9DD"});
    Objective o(s.p, s.r);
    const auto told = [&](int a, int b, int d1, int d2) {
        勤務入替(s.p, s.r, a, b, d1);
        if (d2 != 0) 勤務入替(s.p, s.r, a, b, d2);
        o.exchanged(s.p, s.r, a, b, d1, d2);
    };
    const auto expectFull = [&](const char* what) {
        const Objective full(s.p, s.r);
        ASSERT_EQ(o.score(), full.score()) << what;
        ASSERT_EQ(o.terms().t, full.terms().t) << what;
    };
    const struct {
        int a, b, d1, d2;
    } cases[] = {{1, 3, 4, 0}, {1, 3, 4, 5}, {2, 1, 3, 5}, {3, 2, 9, 5}, {1, 2, 2, 6}, {2, 3, 1, 12},
                 {1, 3, 12, 11}, {3, 1, 2, 9}, {2, 2, 4, 6}};
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.a) + "/" + std::to_string(c.b) + " days " + std::to_string(c.d1) + "," +
                                 std::to_string(c.d2);
        const ObjectiveTerms before = o.terms();
        told(c.a, c.b, c.d1, c.d2);
        expectFull(what.c_str());
        if (c.d2 != 0) 勤務入替(s.p, s.r, c.a, c.b, c.d2);
        勤務入替(s.p, s.r, c.a, c.b, c.d1);
        o.exchanged(s.p, s.r, c.a, c.b, c.d1, c.d2);
        expectFull(what.c_str());
        ASSERT_EQ(o.terms().t, before.t) << what;
    }
    std::mt19937 rng(11);
    for (int i = 0; i < 2000; ++i) {
        const int a = 1 + static_cast<int>(rng() % 3), b = 1 + static_cast<int>(rng() % 3);
        const int d1 = 1 + static_cast<int>(rng() % 12);
        int d2 = static_cast<int>(rng() % 13);
        if (d2 == d1) d2 = 0;
        told(a, b, d1, d2);
        expectFull(std::to_string(i).c_str());
    }
}

// A trial gives the score of the exchanged roster bit for bit and changes
// nothing; with a bound it may answer the bound only where the score is not
// below it. One day or two, close or far apart, holidays, past counts, the
// priority kind, single days at the period's ends; a few four-member rows
// give partners with equal counts (the kept group terms).
TEST(Objective, TrialScoresAreTheExchangedScoresAndChangeNothing)
{
    // The weights as a planner may set them: the defaults of the fixture,
    // negative ones (a term rewarded), and the largest a weight can hold.
    const struct {
        const char* name;
        std::function<void(Problem&)> weights;
    } cases[] = {
        {"weights 10 and 1", [](Problem&) {}},
        {"negative weights",
         [](Problem& p) {
             for (size_t k = 0; k < p.settings.荷重.size(); ++k) p.settings.荷重[k] = k % 2 == 0 ? -3 : -250;
             p.settings.荷重[weight::優先勤務] = -1;
         }},
        {"weights of 2^31-1",
         [](Problem& p) {
             p.settings.荷重.fill(std::numeric_limits<qint32>::max());
             p.settings.荷重[weight::単勤総数_今期] = -std::numeric_limits<qint32>::max();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Small s = withEveryTerm({"RDRDNDDNRNDRD", "DNNRRDR1DDRDN", "RRDDDRDNRR9DD", "DRDRNDDNRNDRD"});
        c.weights(s.p);
        Objective o(s.p, s.r);
        ASSERT_TRUE(o.quick());
        std::mt19937 rng(5);
        for (int i = 0; i < 3000; ++i) {
            const int a = 1 + static_cast<int>(rng() % 4), b = 1 + static_cast<int>(rng() % 4);
            const int d1 = 1 + static_cast<int>(rng() % 12);
            int d2 = static_cast<int>(rng() % 13);
            if (d2 == d1) d2 = 0;
            const ObjectiveTerms before = o.terms();
            const float x = o.trialScore(a, b, d1, d2);
            Roster r = s.r;
            勤務入替(s.p, r, a, b, d1);
            if (d2 != 0) 勤務入替(s.p, r, a, b, d2);
            ASSERT_EQ(x, Objective(s.p, r).score()) << i;
            for (const float bound : {x, std::nextafter(x, 0.0f), std::nextafter(x, 1e9f), x - 0.5f, x + 0.5f}) {
                const float y = o.trialScore(a, b, d1, d2, bound);
                ASSERT_EQ(y < bound, x < bound) << i;
                if (y < bound) {
                    ASSERT_EQ(y, x) << i;
                }
            }
            ASSERT_EQ(o.terms().t, before.t) << i;
            ASSERT_EQ(o.score(), before.score) << i;
            // Now and then the exchange is made, so later trials start elsewhere.
            if (rng() % 3 == 0) {
                勤務入替(s.p, s.r, a, b, d1);
                if (d2 != 0) 勤務入替(s.p, s.r, a, b, d2);
                o.exchanged(s.p, s.r, a, b, d1, d2);
                ASSERT_EQ(o.score(), Objective(s.p, s.r).score()) << i;
                for (int m = 1; m <= 4; ++m) ASSERT_EQ(o.restDays(m), Objective(s.p, s.r).restDays(m)) << i;
            }
        }
    }
}

// Twelve members over twenty days, random rows and past counts: columns
// whose deviations are far from zero, where the trials' first bound takes a
// changed column from below by its deviation rather than by the length of
// the change. A trial answers the bound only where the exchanged roster
// does not score below it; a day list asked at once leaves out only days
// whose trial does not score below the bound either, and leaves out some;
// so does a member's list of same-day partners.
TEST(Objective, BoundedTrialsAndDayListsOnALargerRoster)
{
    std::mt19937 rng(23);
    std::vector<std::string> rows(12);
    for (std::string& row : rows) {
        row.clear();
        for (int d = 0; d <= 20; ++d) row += "DDNRRA"[rng() % 6];
    }
    std::vector<const char*> text;
    for (const std::string& row : rows) text.push_back(row.c_str());
    Small s = withEveryTerm(text);
    for (int m = 1; m <= 12; ++m) {
        s.p.Member_Sum_Past(m, 1) = static_cast<float>(rng() % 9);
        s.p.Member_Sum_Past(m, 2) = static_cast<float>(rng() % 5);
        s.p.Member_HolPast(m, 0) = static_cast<float>(rng() % 4);
        s.p.Member_HolPast(m, 1) = static_cast<float>(rng() % 3);
    }
    Objective o(s.p, s.r);
    ASSERT_TRUE(o.quick());
    const auto exact = [&](int a, int b, int d1, int d2) {
        Roster r = s.r;
        勤務入替(s.p, r, a, b, d1);
        if (d2 != 0) 勤務入替(s.p, r, a, b, d2);
        return Objective(s.p, r).score();
    };
    int left = 0, sameDayLeft = 0;
    for (int i = 0; i < 300; ++i) {
        const int a = 1 + static_cast<int>(rng() % 12), b = 1 + static_cast<int>(rng() % 12);
        const int q = 1 + static_cast<int>(rng() % 20);
        if (a == b) continue;
        float x[21] = {};
        for (int c = 1; c <= 20; ++c) x[c] = c == q ? 0.0f : exact(a, b, q, c);
        const float now = o.score();
        const float bounds[] = {now, std::nextafter(now, 0.0f), now - 0.25f, now - 1.0f, now + 0.5f};
        for (const float bound : bounds) {
            const quint64 all = ((quint64{2} << 20) - 1) & ~quint64{1};
            const quint64 settled = o.restWorkSettled(a, b, q, all, bound);
            ASSERT_EQ(settled & ~all, 0u) << i;
            ASSERT_EQ(settled & (quint64{1} << q), 0u) << i;
            for (int c = 1; c <= 20; ++c) {
                if (c == q) continue;
                const float y = o.trialScore(a, b, q, c, bound);
                ASSERT_EQ(y < bound, x[c] < bound) << i << " day " << c;
                if (y < bound) {
                    ASSERT_EQ(y, x[c]) << i << " day " << c;
                }
                // The first bound told as taken changes no answer.
                const float z = o.trialScore(a, b, q, c, bound, true);
                ASSERT_EQ(z < bound, x[c] < bound) << i << " day " << c;
                if (z < bound) {
                    ASSERT_EQ(z, x[c]) << i << " day " << c;
                }
                if (settled & (quint64{1} << c)) {
                    ASSERT_GE(x[c], bound) << i << " day " << c;
                    ++left;
                }
            }
        }
        // a's partners on q, asked at once: a settled one does not score
        // below the bound either.
        int partners[12];
        char marks[12];
        int n = 0;
        for (int j = 1; j <= 12; ++j)
            if (j != a) partners[n++] = j;
        for (const float bound : {now, now - 0.25f, now + 0.5f}) {
            o.sameDaySettled(a, q, partners, n, bound, marks);
            for (int k = 0; k < n; ++k) {
                if (!marks[k]) continue;
                ASSERT_GE(exact(a, partners[k], q, 0), bound) << i << " partner " << partners[k];
                ++sameDayLeft;
            }
        }
        // Now and then an exchange is made, so later trials start elsewhere.
        if (rng() % 4 == 0) {
            const int c = 1 + static_cast<int>(rng() % 20);
            勤務入替(s.p, s.r, a, b, q);
            if (c != q) 勤務入替(s.p, s.r, a, b, c);
            o.exchanged(s.p, s.r, a, b, q, c != q ? c : 0);
        }
    }
    EXPECT_GT(left, 500);
    EXPECT_GT(sameDayLeft, 500);
    // No list without a finite bound, and none for a member with itself.
    EXPECT_EQ(o.restWorkSettled(1, 2, 3, ~quint64{0}, std::numeric_limits<float>::infinity()), 0u);
    EXPECT_EQ(o.restWorkSettled(2, 2, 3, ~quint64{0}, 0.0f), 0u);
}

// A random small problem: 2 to 6 members over 3 to 20 days, 2 to 6 kinds
// (at least one work kind and one rest kind, any of them the priority
// kind), random holidays, past counts and previous day; the weights and
// the kinds' weights of every size, and with negatives of every sign.
Small randomSmall(std::mt19937& rng, bool negatives)
{
    const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    Small s;
    Problem& p = s.p;
    const int M = 2 + pick(5), D = 3 + pick(18), K = 2 + pick(5);
    p.Mem_Cnt = p.Mem_Rows = M;
    p.Day_Cnt = D;
    p.Type_Cnt = K;
    p.Type_Table.redim(K, lim::TypeCols);
    const int firstRest = 1 + pick(K - 1);  // kinds from here on rest
    const float kindWeights[] = {0.0f, 0.25f, 1.0f, 2.0f, 7.5f, 1000.0f};
    for (int i = 1; i <= K; ++i) {
        p.Type_Table(i, tcol::No) = Value(i);
        p.Type_Table(i, tcol::略称) = Value(QString(QLatin1Char("DNEMRAHP"[i - 1])));
        float w = kindWeights[pick(6)];
        if (negatives && pick(3) == 0) w = -w;
        p.Type_Weight[static_cast<size_t>(i)] = w;
        KindFacts& k = p.rules.kinds[static_cast<size_t>(i)];
        k.pos = i;
        k.rest = i > firstRest;
        k.dayValue = k.rest ? 0.0f : 1.0f;
    }
    p.Holiday_Flag.assign(33, 0);
    for (int d = 0; d <= D; ++d) p.Holiday_Flag[static_cast<size_t>(d)] = pick(10) < 3 ? 1 : 0;
    p.Sw_初期値使用 = pick(2) == 0;
    p.settings.Sw_過去累計使用 = pick(2) == 0;
    p.Member_Sum_Past.redim(lim::MemberRows, 34, 0.0f);
    p.Member_HolPast.redim(lim::MemberRows, 31, 0.0f);
    p.Member_PlanDays.assign(lim::MemberRows + 1, 0.0f);
    p.Member_Allow.assign(lim::MemberRows + 1, 0.0f);
    for (int m = 1; m <= M; ++m)
        for (int i = 0; i <= K; ++i) {
            if (i >= 1) p.Member_Sum_Past(m, i) = static_cast<float>(pick(3) == 0 ? 0 : pick(40));
            p.Member_HolPast(m, i) = static_cast<float>(pick(3) == 0 ? 0 : pick(12));
        }
    const qint32 sizes[] = {0, 1, 2, 3, 10, 250, 9999, 1 << 20, std::numeric_limits<qint32>::max()};
    for (qint32& w : p.settings.荷重) {
        w = sizes[pick(9)];
        if (negatives && pick(3) == 0) w = -w;
    }
    // The priority kind: none, a work kind, a rest kind or a number no kind has.
    p.settings.荷重[weight::優先勤務] = pick(3) == 0 ? 0 : (pick(4) == 0 ? 7 : 1 + pick(K));
    s.r.Time_Table.redim(lim::MemberRows, 31, 0);
    for (int m = 1; m <= M; ++m)
        for (int d = 0; d <= D; ++d) {
            const int x = pick(20);
            s.r.Time_Table(m, d) = x == 0 ? 0 : (x == 1 ? 100 : 1 + pick(K));
        }
    return s;
}

// The trials' bounds against the exact score (the exchanged roster counted
// afresh) over random small problems: a trial answers its bound only where
// the exact score is not below it, and otherwise the exact score bit for
// bit; a day list or a member's same-day partners leave out only trials
// whose exact score is not below the bound. The bounds lie at the exact
// scores and at the score as it stands, and a Single step, a few parts in
// ten million, a millionth, a hundred-thousandth and a ten-thousandth of
// them to either side, where the margins that cover the rounding decide.
// Two hundred problems at full density (support/busy_machine.h), the first
// sixty of them by default.
TEST(Objective, BoundsHoldAgainstTheExactScoreOnRandomSmallProblems)
{
    const int problems = ros::test::FullSweep() ? 200 : 60;
    std::mt19937 rng(2026);
    const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const auto near = [](float x) {
        std::vector<float> v{x, std::nextafter(x, -std::numeric_limits<float>::infinity()),
                             std::nextafter(x, std::numeric_limits<float>::infinity())};
        for (const double f : {3e-7, 1e-6, 3e-6, 1e-5, 2e-5, 1e-4}) {
            const double d = std::max(std::fabs(static_cast<double>(x)) * f, f);
            v.push_back(static_cast<float>(x - d));
            v.push_back(static_cast<float>(x + d));
        }
        return v;
    };
    int wrong = 0, answered = 0, boundAnswers = 0, listed = 0;
    const auto fail = [&wrong](const std::string& what) {
        if (++wrong <= 10) ADD_FAILURE() << what;
    };
    for (int problem = 0; problem < problems; ++problem) {
        // One problem in three with negative weights (no bound is taken then).
        Small s = randomSmall(rng, problem % 3 == 2);
        const int M = s.p.Mem_Rows, D = s.p.Day_Cnt;
        Objective o(s.p, s.r);
        ASSERT_TRUE(o.quick());
        const auto exact = [&](int a, int b, int d1, int d2) {
            Roster r = s.r;
            勤務入替(s.p, r, a, b, d1);
            if (d2 != 0) 勤務入替(s.p, r, a, b, d2);
            return Objective(s.p, r).score();
        };
        const auto where = [&](const char* what, int a, int b, int d1, int d2, float bound, float got, float want) {
            return std::string(what) + " problem " + std::to_string(problem) + ": " + std::to_string(a) + "/" +
                   std::to_string(b) + " days " + std::to_string(d1) + "," + std::to_string(d2) + " bound " +
                   std::to_string(bound) + " gave " + std::to_string(got) + ", exact " + std::to_string(want);
        };
        for (int t = 0; t < 40; ++t) {
            const int a = 1 + pick(M), b = 1 + pick(M);
            const int d1 = 1 + pick(D);
            int d2 = pick(D + 1);
            if (d2 == d1) d2 = 0;
            const float x = exact(a, b, d1, d2);
            if (o.trialScore(a, b, d1, d2) != x) fail(where("unbounded", a, b, d1, d2, 0, o.trialScore(a, b, d1, d2), x));
            std::vector<float> bounds = near(x);
            for (const float b2 : near(o.score())) bounds.push_back(b2);
            for (const float bound : bounds)
                for (const bool firstTaken : {false, true}) {
                    const float y = o.trialScore(a, b, d1, d2, bound, firstTaken);
                    ++answered;
                    if (y < bound ? y != x : x < bound) fail(where("trial", a, b, d1, d2, bound, y, x));
                    if (!(y < bound) && y == bound && x != bound) ++boundAnswers;
                }
            // The day list of a and b from d1, against the exact score of
            // each day's trial, with bounds near those scores.
            if (t % 4 == 0 && a != b) {
                std::vector<float> xs(static_cast<size_t>(D) + 1, 0.0f);
                for (int c = 1; c <= D; ++c) xs[static_cast<size_t>(c)] = c == d1 ? 0.0f : exact(a, b, d1, c);
                const quint64 all = ((quint64{2} << D) - 1) & ~quint64{1};
                for (int c = 1; c <= D; ++c) {
                    if (c == d1) continue;
                    for (const float bound : near(xs[static_cast<size_t>(c)])) {
                        const quint64 settled = o.restWorkSettled(a, b, d1, all, bound);
                        for (int e = 1; e <= D; ++e) {
                            if (!(settled & (quint64{1} << e))) continue;
                            ++listed;
                            if (e == d1 || xs[static_cast<size_t>(e)] < bound)
                                fail(where("day list", a, b, d1, e, bound, bound, xs[static_cast<size_t>(e)]));
                        }
                    }
                }
                // a's same-day partners on d1.
                std::vector<int> partners;
                std::vector<float> px;
                for (int j = 1; j <= M; ++j)
                    if (j != a) {
                        partners.push_back(j);
                        px.push_back(exact(a, j, d1, 0));
                    }
                std::vector<char> marks(partners.size());
                for (const float near0 : px)
                    for (const float bound : near(near0)) {
                        o.sameDaySettled(a, d1, partners.data(), static_cast<int>(partners.size()), bound, marks.data());
                        for (size_t k = 0; k < partners.size(); ++k) {
                            if (!marks[k]) continue;
                            ++listed;
                            if (px[k] < bound) fail(where("same day", a, partners[k], d1, 0, bound, bound, px[k]));
                        }
                    }
            }
            // Now and then the exchange is made, so later trials start elsewhere.
            if (pick(4) == 0) {
                勤務入替(s.p, s.r, a, b, d1);
                if (d2 != 0) 勤務入替(s.p, s.r, a, b, d2);
                o.exchanged(s.p, s.r, a, b, d1, d2);
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "wrong answers in " << answered << " bounded trials and " << listed << " listed ones";
    // The bounds were taken: trials answered by them and lists that left
    // days out (over a thousand of each in two hundred problems).
    EXPECT_GT(boundAnswers, 5 * problems);
    EXPECT_GT(listed, 5 * problems);
}

TEST(ObjectiveReport, AlignedNumbers)
{
    const std::pair<float, const char*> cases[] = {
        {3.5f, "   3.5  "}, {12.0f, "  12.0  "}, {0.123456f, "   0.123"}, {12345.6f, "2345.6  "}, {0.0f, "   0.0  "}};
    for (const auto& [v, text] : cases) EXPECT_EQ(数値桁揃え(v), QString::fromUtf8(text)) << v;
}

TEST(ObjectiveReport, ElapsedTimeAndKindLines)
{
    Small s = makeSmall({kBase[0], kBase[1], kBase[2]});
    const QString plain = 分散値レポート(s.p, s.r, 59700, nullptr, QStringLiteral("前文\r\n"));
    EXPECT_TRUE(plain.startsWith(QStringLiteral("前文\r\n処理時間 59.7秒\r\n"))) << plain.toStdString();
    EXPECT_TRUE(分散値レポート(s.p, s.r, 65250, nullptr, QString()).startsWith(QStringLiteral("処理時間 1分5.25秒\r\n")));
    // Work kinds have a line in each block; rest kinds none.
    EXPECT_EQ(plain.count(QStringLiteral("D(日勤)")), 2);
    EXPECT_EQ(plain.count(QStringLiteral("N(夜勤)")), 2);
    EXPECT_FALSE(plain.contains(QStringLiteral("公休")));
    EXPECT_FALSE(plain.contains(QStringLiteral("明け")));
    EXPECT_TRUE(plain.contains(QStringLiteral("　解析値")));
    EXPECT_FALSE(plain.contains(QStringLiteral("▲")));
    // The score line: the label right-aligned in 24 bytes, the aligned value.
    EXPECT_TRUE(plain.contains(QStringLiteral("         【荷重分散計】   42.234        \r\n"))) << plain.toStdString();

    // Compared with a roster that had more single rest days: the marker
    // tells the way each value went.
    ObjectiveParts before = 分散値内訳(s.p, s.r);
    before.singleRest = 5;
    before.score = 50;
    const QString compared = 分散値レポート(s.p, s.r, 0, &before, QString());
    EXPECT_TRUE(compared.contains(QStringLiteral("　更新後")));
    EXPECT_TRUE(compared.contains(QStringLiteral("         【荷重分散計】   42.234    50.0              ▽\r\n")))
        << compared.toStdString();
    EXPECT_TRUE(compared.contains(QStringLiteral("                 単休      1         5           1    ▽\r\n")))
        << compared.toStdString();
}

TEST(ObjectiveReport, WeightBlockShowsThePriorityShiftOnlyWhenSet)
{
    Small s = makeSmall({kBase[0], kBase[1], kBase[2]});
    QString t = 荷重パラメータ表示(s.p);
    EXPECT_TRUE(t.startsWith(QStringLiteral("  ■分散値計算 荷重パラメータ ■ =====================\r\n\r\n")));
    EXPECT_TRUE(t.contains(QStringLiteral("   　今期  各勤務日数：  10　 [累計]：  10\r\n"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("優先勤務")));
    s.p.settings.荷重[weight::優先勤務] = 2;
    t = 荷重パラメータ表示(s.p);
    EXPECT_TRUE(t.contains(QStringLiteral("優先勤務　2：N(夜勤)\r\n"))) << t.toStdString();
}

}  // namespace
}  // namespace ros::test
