// Speed of the swap check, the candidate table and the random exchange
// pass on a ward-sized roster (30 members) and on five wards (150 members),
// 31 days, eight kinds numbered apart from their table positions, the usual
// rule families in force and every cell filled.
//
//   BM_SwapCheck        入替可否判定 on the roster as it stands; time per call
//   BM_TrySwap          exchange, check and undo when refused; time per try
//   BM_CandidateTable   BuildCandidateTable for every (day, kind) of the period
//   BM_RandomSwapPass   one pass over the period (a try per member and day)
//
// Every benchmark reports the heap allocations per call: the inner loops
// must make none once the problem is built.
#include "bench_ward.h"
#include "common/state.h"
#include "engine/candidate_table.h"
#include "model/day_counting.h"
#include "engine/random_swap.h"
#include "engine/swap_check.h"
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
using bench::kKinds;
using bench::kNo;
using bench::Run;

void allocCounter(benchmark::State& state, long long before, long long calls, const char* per)
{
    state.counters[per] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate);
    state.counters["allocs/call"] = static_cast<double>(bench::allocations() - before) / static_cast<double>(calls);
}

void BM_SwapCheck(benchmark::State& state)
{
    Run run(static_cast<int>(state.range(0)));
    const int n = run.problem.Mem_Cnt, days = run.problem.Day_Cnt;
    long long calls = 0, allowed = 0;
    qint32 reason = 0;
    // Warm: the first calls may size reusable buffers.
    入替可否判定(run.problem, run.roster, run.ctx, SwapMode::DayCounts, 1, 1, 2, reason);
    const long long before = bench::allocations();
    for (auto _ : state) {
        for (int d = 1; d <= days; ++d)
            for (int a = 1; a <= n; ++a) {
                const int b = (a * 7 + d) % n + 1;
                allowed += 入替可否判定(run.problem, run.roster, run.ctx, SwapMode::DayCounts, d, a, b, reason) == 0;
                ++calls;
            }
    }
    allocCounter(state, before, calls, "calls/s");
    state.counters["allowed%"] = 100.0 * static_cast<double>(allowed) / static_cast<double>(calls);
}
BENCHMARK(BM_SwapCheck)->Arg(30)->Arg(150)->Unit(benchmark::kMillisecond);

void BM_TrySwap(benchmark::State& state)
{
    Run run(static_cast<int>(state.range(0)));
    const int n = run.problem.Mem_Cnt, days = run.problem.Day_Cnt;
    long long calls = 0, kept = 0;
    qint32 reason = 0;
    TrySwap(run.problem, run.roster, run.ctx, SwapMode::DayCounts, 1, 1, 2, reason);
    const long long before = bench::allocations();
    for (auto _ : state) {
        for (int d = 1; d <= days; ++d)
            for (int a = 1; a <= n; ++a) {
                const int b = (a * 7 + d) % n + 1;
                kept += TrySwap(run.problem, run.roster, run.ctx, SwapMode::DayCounts, d, a, b, reason);
                ++calls;
            }
    }
    allocCounter(state, before, calls, "tries/s");
    state.counters["kept%"] = 100.0 * static_cast<double>(kept) / static_cast<double>(calls);
}
BENCHMARK(BM_TrySwap)->Arg(30)->Arg(150)->Unit(benchmark::kMillisecond);

void BM_CandidateTable(benchmark::State& state)
{
    Run run(static_cast<int>(state.range(0)));
    const int n = run.problem.Mem_Cnt, days = run.problem.Day_Cnt;
    Array2<qint32> table(n + 1, 7);
    for (int k = 1; k <= n; ++k) table(k, ccol::Member) = n + 1 - k;
    long long calls = 0;
    const long long before = bench::allocations();
    for (auto _ : state) {
        for (int d = 1; d <= days; ++d)
            for (int p = 1; p <= kKinds; ++p) {
                BuildCandidateTable(run.problem, run.roster, table, n, d, kNo[p]);
                ++calls;
            }
        benchmark::DoNotOptimize(table(1, ccol::Key));
    }
    allocCounter(state, before, calls, "tables/s");
}
BENCHMARK(BM_CandidateTable)->Arg(30)->Arg(150)->Unit(benchmark::kMillisecond);

void BM_RandomSwapPass(benchmark::State& state)
{
    Run run(static_cast<int>(state.range(0)));
    const Roster start = run.roster;
    long long calls = 0;
    const long long before = bench::allocations();
    for (auto _ : state) {
        state.PauseTiming();
        run.roster = start;
        state.ResumeTiming();
        RandomSwapPass(run.problem, run.roster, run.ctx, run.problem.Day_Cnt, 1, false);
        ++calls;
    }
    allocCounter(state, before, calls, "passes/s");
}
BENCHMARK(BM_RandomSwapPass)->Arg(30)->Arg(150)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ros

BENCHMARK_MAIN();
