// Speed of the rule checks on a ward-sized roster: 30 members, 31 days,
// eight kinds numbered apart from their table positions, the usual rule
// families in force and a half-filled roster.
//
//   BM_AssignmentCheck   勤務可能判定 for every (member, day, kind); time per call
//   BM_RefusalReason     不可理由 for every (member, empty day, kind)
//   BM_Swap              勤務入替 (exchange and full recount) per exchange
//   BM_AssignmentCheckOnProblem, BM_RefusalReasonOnProblem
//                        the same checks on a built Problem and a copied
//                        Roster (the engine's form); time per call
//   BM_Candidate         a candidate: copy the Roster, exchange two cells
//                        with recount, restore by assignment
//
// Every benchmark also reports the heap allocations made per call (the
// checks must make none once the rule tables are built).
#include "common/state.h"
#include "model/day_counting.h"
#include "model/assignment_check.h"
#include "model/count_limits.h"
#include "model/model_state.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/rule_tables.h"
#include "model/run_context.h"
#include "platform/os/rnd.h"
#include "alloc_count.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace ros {
namespace {

// Builds one made-up ward in the global model and times rule checks, exchanges and candidate
// copies on it with Google Benchmark. Each benchmark function calls setUpWard first, which refills
// the globals with the same seeded roster, so a result does not depend on which benchmarks ran
// before. The two checks are timed in two forms with the same loops: on the globals, and on a
// Problem, Roster and RunContext taken from them after set-up. The allocation count is read
// between set-up and the timed loop, so set-up stays out of the counters.
constexpr int kMembers = 30;
// Table order: position p holds kind number kNo[p].
constexpr qint32 kNo[] = {0, 3, 1, 7, 2, 5, 4, 8, 6};
// kNo has one entry more, because position 0 is a filler and positions run from 1 to 8. Position
// and number differ on purpose of the lookup: position 1 holds number 3, position 3 holds number
// 7.
constexpr int kKinds = 8;

// Order matters here: reset, period, work arrays, tables, cells, and last the recount and the rule
// tables. The library may call a benchmark function several times while it settles the iteration
// count, so this must give the same ward on each call; it runs outside the timed loops.
void setUpWard()
{
    resetModel();
    resetState();
    gSettings.休み記号 = QStringLiteral("／");
    RosterModel& m = gModel;
    SetPeriod(2026, 1, 1, 1);  // 31 days
    作業配列初期化();

    struct K { const char* abbr; double value; double hours; int interval; int upper; };
    // Listed by table position with a filler at 0, so that kinds[p] belongs to kNo[p]: 夜 at
    // position 1 has number 3, 日 at position 2 has number 1.
    const K kinds[] = {{"", 0, 0, 0, 0},        {"夜", 1, 16, 0, 6}, {"日", 1, 8, 0, 0}, {"遅", 1, 8, 0, 0},
                       {"公", 0, 0, 0, 0},      {"明", 0, 0, 0, 0},  {"半", 0.5, 4, 3, 0}, {"早", 1, 8, 2, 0},
                       {"有", 0, 0, 0, 0}};
    m.Type_Table.redim(kKinds, lim::TypeCols);
    // Cell (0, 0) carries the row count, the same figure as Type_Cnt below; the group table does
    // likewise with 3.
    m.Type_Table(0, 0) = Value(kKinds);
    for (int p = 1; p <= kKinds; ++p) {
        m.Type_Table(p, tcol::No) = Value(kNo[p]);
        m.Type_Table(p, tcol::略称) = Value(QString::fromUtf8(kinds[p].abbr));
        m.Type_Table(p, tcol::区分) = Value(kinds[p].value);
        m.Type_Table(p, tcol::勤務時間) = Value(kinds[p].hours);
        m.Type_Table(p, tcol::間隔) = Value(kinds[p].interval);
        m.Type_Table(p, tcol::回数上限) = Value(kinds[p].upper);
    }
    m.Type_Cnt = kKinds;

    m.Group_Table.redim(3, 5);
    m.Group_Table(0, 0) = Value(3);
    for (int g = 1; g <= 3; ++g) {
        m.Group_Table(g, 0) = Value(g);
        m.Group_Table(g, 1) = Value(QStringLiteral("G%1").arg(g));
        m.Group_Table(g, 3) = Value(QString());
    }
    m.Grp_Cnt = 3;

    m.Member_Table.redim(lim::MemberRows, lim::MemberCols);
    // One element more than the row limit, so that the vectors can be indexed by member row from
    // 1.
    m.Member_PlanDays.assign(lim::MemberRows + 1, 22.0f);
    m.Member_Allow.assign(lim::MemberRows + 1, 1.0f);
    for (int i = 1; i <= kMembers; ++i) {
        m.Member_Table(i, mcol::ID) = Value(1000 + i);
        m.Member_Table(i, mcol::氏名) = Value(QStringLiteral("職員%1").arg(i));
        // Spreads the members evenly, ten to a group: member 1 goes to group 2, member 2 to group
        // 3, member 3 to group 1.
        m.Member_Table(i, mcol::グループNo) = Value(i % 3 + 1);
        // Members 5, 10, 15, 20, 25 and 30 get 170 planned hours, the others 0.
        m.Member_Table(i, mcol::予定総勤務時間) = Value(i % 5 == 0 ? 170 : 0);
        m.Member_Table(i, mcol::補助GrpNo) = Value::null();
    }
    m.Mem_Cnt = m.Mem_Rows = kMembers;
    // Allocated once the member count is known and before the combination conditions and
    // reservations are written further down.
    AllocateReserveTables();
    AllocateCombTables();
    集計配列再定義();

    // Shift number n becomes bit n - 1: number 1 gives 1, 7 gives 64, 8 gives 128. n must be 1 to
    // 32, so rest (0) cannot go through here.
    auto bitOfNo = [](qint32 n) { return static_cast<qint32>(1u << (n - 1)); };
    // Indexed directly by shift number, with 33 entries so that 1 to 32 fit. Entry 3 becomes 1 +
    // 64 + 128 = 193, the mask of the kinds barred on the following day.
    m.DayBefore_Table.assign(33, Value(0));
    m.DayBefore_Table[3] = Value(bitOfNo(1) | bitOfNo(7) | bitOfNo(8));  // no day shift after a night
    m.DayBefore_Table[7] = Value(bitOfNo(8));                            // no early after a late
    // Forbidden sequences (entries by shift number, 0 rest).
    m.Kinsi_Table.redim(6, 20);
    const qint32 seqs[6][4] = {{3, 3, 3, 3}, {3, 2, 3, 0}, {3, 5, 3, 0}, {7, 8, 0, 0}, {1, 0, 1, 0}, {3, 6, 0, 0}};
    // The length says how much of each row above counts. A 0 within it is a rest day, a 0 beyond
    // it mere padding: {1, 0, 1, 0} with length 3 is 1, rest, 1.
    const int lens[6] = {3, 3, 3, 2, 3, 2};
    for (int e = 1; e <= 6; ++e) {
        // Starts at 1 and grows by one for each entry that is not a rest: 3, 2, 3 ends at 4, while
        // 1, rest, 1 ends at 3. It goes into column 0 after the loop.
        int used = 1;
        m.Kinsi_Table(e, 1) = Value(lens[e - 1]);
        for (int i = 0; i < lens[e - 1]; ++i) {
            const qint32 n = seqs[e - 1][i];
            // Rest is stored as a plain 0, as it has no bit of its own.
            m.Kinsi_Table(e, i + 2) = Value(n == 0 ? 0 : bitOfNo(n));
            if (n != 0) ++used;
        }
        m.Kinsi_Table(e, 11) = Value(e == 5 ? QStringLiteral("3") : QString());
        m.Kinsi_Table(e, 20) = Value(e);
        m.Kinsi_Table(e, 0) = Value(used);
    }
    m.Kinsi_Cnt = 6;
    // Masks again, not numbers: row 1 holds 4 and 16 for kinds 3 and 5, row 2 holds 16 and 2 for
    // kinds 5 and 2.
    m.Hissu_Table.redim(2, 4);
    m.Hissu_Table(1, 0) = Value(1);
    m.Hissu_Table(1, 1) = Value(bitOfNo(3));
    m.Hissu_Table(1, 2) = Value(bitOfNo(5));
    m.Hissu_Table(2, 0) = Value(2);
    m.Hissu_Table(2, 1) = Value(bitOfNo(5));
    m.Hissu_Table(2, 2) = Value(bitOfNo(2));
    m.Hissu_Cnt = 2;

    // Each condition names three members, five apart: the first has 1001, 1006 and 1011. No member
    // is in two conditions, and the three always come from different groups.
    for (int i = 1; i <= 5; ++i) {
        CombCond& c = m.CombNg_Table[static_cast<size_t>(i)];
        c.勤務 = i == 5 ? 999 : 3;
        c.人数 = 2;
        c.addMember(1000 + i);
        c.addMember(1000 + i + 5);
        c.addMember(1000 + i + 10);
        c.努力 = i % 2;
    }
    gSettings.週間勤務日数上限 = 5;
    gSettings.連続勤務日数上限 = 5;
    gSettings.Fazy_連続勤務日数 = 1;
    gSettings.試行回数 = 10;
    gRun.TrialNo = 5;
    gFlags.Sw_初期値使用 = true;

    // 1 January 2026 is a Thursday, so days 3 and 4 are the first weekend; the formula goes on
    // with 10, 11, 17, 18, 24, 25 and 31.
    for (int d = 1; d <= m.Day_Cnt; ++d) m.Holiday_Flag[static_cast<size_t>(d)] = (d % 7 == 3 || d % 7 == 4) ? 1 : 0;

    // Half the cells filled, a few reservations and impossible shifts.
    VbRandom rnd;
    // As with Rnd in Visual Basic, a negative argument seeds the generator and a positive one
    // draws the next number. The fixed seed makes the roster the same at each set-up.
    rnd.rnd(-7);
    for (int i = 1; i <= kMembers; ++i) {
        // A draw is below 1, so the position stays within 1 to 8: 0.99 * 8 = 7.92 is cut to 7 and
        // gives 8. kNo then turns the position into a shift number.
        for (int j = 1; j <= 10; ++j) m.Time_Table_Prev(i, j) = kNo[1 + static_cast<int>(rnd.rnd(1) * kKinds)];
        // Column 0 stands before day 1 and is kept equal to column 1 of the previous table.
        m.Time_Table(i, 0) = m.Time_Table_Prev(i, 1);
        for (int d = 1; d <= m.Day_Cnt; ++d) {
            // One draw settles what happens to the cell, as the three ranges below do not overlap.
            // Of the 930 cells about 465 are filled, 28 reserved and 47 given a Fuka_Table mask.
            const double r = rnd.rnd(1);
            if (r < 0.5) m.Time_Table(i, d) = kNo[1 + static_cast<int>(rnd.rnd(1) * kKinds)];
            if (r > 0.97) {
                // The reservation takes kind 2 where the cell is empty, and the cell is then set
                // from it, so that roster and reservation agree.
                m.Reserve_Table(i, d) = m.Reserve_Flag(i, d) = m.Time_Table(i, d) ? m.Time_Table(i, d) : 2;
                m.Time_Table(i, d) = m.Reserve_Table(i, d);
            }
            if (r > 0.9 && r < 0.95) m.Fuka_Table(i, d) = 0b101;
        }
    }
    // The cells were written directly, past any counting, so the statistics are rebuilt from them.
    // The rule tables come last, when the tables and settings above are complete, and before the
    // callers start to count allocations.
    RecountStatistics();
    PrepareRuleTables();
}

// One iteration makes 30 * 31 * 8 = 7,440 checks. An empty answer means the shift is allowed;
// counting these also keeps the results in use.
void BM_AssignmentCheck(benchmark::State& state)
{
    setUpWard();
    const RosterModel& m = gModel;
    long long calls = 0, allowed = 0;
    const long long before = bench::allocations();
    for (auto _ : state) {
        for (int i = 1; i <= kMembers; ++i)
            for (int d = 1; d <= m.Day_Cnt; ++d)
                for (int p = 1; p <= kKinds; ++p) {
                    const QString r = 勤務可能判定(i, kNo[p], d);
                    allowed += r.isEmpty();
                    ++calls;
                }
    }
    state.SetItemsProcessed(calls);
    // Rate and invert together turn calls per second into seconds per call: 7,440 calls in 1.86 ms
    // give 250 ns.
    state.counters["ns/call"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs/call"] = static_cast<double>(bench::allocations() - before) / static_cast<double>(calls);
    state.counters["allowed%"] = 100.0 * static_cast<double>(allowed) / static_cast<double>(calls);
}
BENCHMARK(BM_AssignmentCheck)->Unit(benchmark::kMillisecond);

// Loops over every day and leaves it to the check what to do with a filled cell; the loop itself
// does not test for one.
void BM_RefusalReason(benchmark::State& state)
{
    setUpWard();
    const RosterModel& m = gModel;
    long long calls = 0;
    QString why;
    // Room is reserved before the allocation count is read, so that the text's first buffer is not
    // charged to the checks.
    why.reserve(64);
    const long long before = bench::allocations();
    for (auto _ : state) {
        for (int i = 1; i <= kMembers; ++i)
            for (int d = 1; d <= m.Day_Cnt; ++d)
                for (int p = 1; p <= kKinds; ++p) {
                    // The arguments run kind, day, member, while 勤務可能判定 takes member, kind, day.
                    // DoNotOptimize keeps the compiler from dropping the unused result.
                    benchmark::DoNotOptimize(不可理由(kNo[p], d, i, m.Day_Cnt, why));
                    ++calls;
                }
    }
    state.counters["ns/call"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs/call"] = static_cast<double>(bench::allocations() - before) / static_cast<double>(calls);
}
BENCHMARK(BM_RefusalReason)->Unit(benchmark::kMillisecond);

// The exchanges pile up in gModel: each one starts from the roster the last one left, not from the
// set-up state.
void BM_Swap(benchmark::State& state)
{
    setUpWard();
    long long calls = 0;
    int a = 1, d = 1;
    const long long before = bench::allocations();
    for (auto _ : state) {
        // The next member, with 30 wrapping round to 1, so b is never a itself.
        const int b = a % kMembers + 1;
        勤務入替(a, b, d);
        a = a % kMembers + 1;
        // Member and day advance together. As 30 and 31 have no common factor, all 930
        // combinations come up before one repeats.
        d = d % gModel.Day_Cnt + 1;
        ++calls;
    }
    state.counters["ns/exchange"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs/exchange"] = static_cast<double>(bench::allocations() - before) / static_cast<double>(calls);
}
BENCHMARK(BM_Swap);

void BM_AssignmentCheckOnProblem(benchmark::State& state)
{
    setUpWard();
    // Built after setUpWard, since all three take their content from the globals it fills.
    const Problem problem = BuildProblem();
    Roster roster = CurrentRoster();
    RunContext ctx = RunContextFromGlobals();
    long long calls = 0, allowed = 0;
    const long long before = bench::allocations();
    for (auto _ : state) {
        for (int i = 1; i <= kMembers; ++i)
            for (int d = 1; d <= problem.Day_Cnt; ++d)
                for (int p = 1; p <= kKinds; ++p) {
                    const QString r = 勤務可能判定(problem, roster, ctx, i, kNo[p], d);
                    allowed += r.isEmpty();
                    ++calls;
                }
    }
    state.SetItemsProcessed(calls);
    state.counters["ns/call"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs/call"] = static_cast<double>(bench::allocations() - before) / static_cast<double>(calls);
    // Comes from the same seeded roster as the figure of BM_AssignmentCheck, so the two can be
    // held against each other.
    state.counters["allowed%"] = 100.0 * static_cast<double>(allowed) / static_cast<double>(calls);
}
BENCHMARK(BM_AssignmentCheckOnProblem)->Unit(benchmark::kMillisecond);

void BM_RefusalReasonOnProblem(benchmark::State& state)
{
    setUpWard();
    const Problem problem = BuildProblem();
    Roster roster = CurrentRoster();
    RunContext ctx = RunContextFromGlobals();
    long long calls = 0;
    QString why;
    why.reserve(64);
    const long long before = bench::allocations();
    for (auto _ : state) {
        for (int i = 1; i <= kMembers; ++i)
            for (int d = 1; d <= problem.Day_Cnt; ++d)
                for (int p = 1; p <= kKinds; ++p) {
                    benchmark::DoNotOptimize(不可理由(problem, roster, ctx, kNo[p], d, i, problem.Day_Cnt, why));
                    ++calls;
                }
    }
    state.counters["ns/call"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs/call"] = static_cast<double>(bench::allocations() - before) / static_cast<double>(calls);
}
BENCHMARK(BM_RefusalReasonOnProblem)->Unit(benchmark::kMillisecond);

// Unlike BM_Swap, each iteration starts from the same roster, because the exchange is undone by
// copying the whole Roster back. The copy is inside the timed loop and part of the figure.
void BM_Candidate(benchmark::State& state)
{
    setUpWard();
    const Problem problem = BuildProblem();
    const Roster roster = CurrentRoster();
    // The first copy is made before the allocation count is read; the later ones assign into this
    // existing object.
    Roster trial = roster;
    long long calls = 0;
    int a = 1, d = 1;
    const long long before = bench::allocations();
    for (auto _ : state) {
        const int b = a % kMembers + 1;
        勤務入替(problem, trial, a, b, d);
        // Uses one recounted sum, so that the exchange has a visible result before it is
        // overwritten.
        benchmark::DoNotOptimize(trial.Member_DaySum[static_cast<size_t>(a)]);
        trial = roster;
        a = a % kMembers + 1;
        d = d % problem.Day_Cnt + 1;
        ++calls;
    }
    state.counters["ns/candidate"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs/candidate"] = static_cast<double>(bench::allocations() - before) / static_cast<double>(calls);
}
BENCHMARK(BM_Candidate);

}  // namespace
}  // namespace ros

BENCHMARK_MAIN();
