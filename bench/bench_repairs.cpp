// Speed of the repairs and the exchange list on a ward-sized roster (30
// members) and on five wards (150 members), 31 days, the rule families of
// bench_swap in force, 日 with a minimum of 4 per member and group 1's
// priority.
//
//   BM_ExchangeList     the exchange list of one member (31 x (n-1) checks)
//   BM_MinimumRepair    one minimum-count repair pass from the same roster
//   BM_PriorityRepair   one priority pass from the same roster
//
// Each reports the heap allocations per call.
#include "bench_ward.h"
#include "common/state.h"
#include "engine/count_minimum.h"
#include "model/day_counting.h"
#include "engine/priority_assign.h"
#include "engine/shift_reports.h"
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

void allocCounter(benchmark::State& state, long long before, long long calls)
{
    state.counters["allocs/call"] = static_cast<double>(bench::allocations() - before) / static_cast<double>(calls);
}

void BM_ExchangeList(benchmark::State& state)
{
    Run run(static_cast<int>(state.range(0)), true);
    long long calls = 0, lines = 0;
    const long long before = bench::allocations();
    for (auto _ : state) {
        lines += ExchangeListLines(run.problem, run.roster, run.ctx, 1, false, true).size();
        ++calls;
    }
    allocCounter(state, before, calls);
    state.counters["lines"] = static_cast<double>(lines) / static_cast<double>(calls);
}
BENCHMARK(BM_ExchangeList)->Arg(30)->Arg(150)->Unit(benchmark::kMillisecond);

void BM_MinimumRepair(benchmark::State& state)
{
    Run run(static_cast<int>(state.range(0)), true);
    const Roster start = run.roster;
    long long calls = 0, moved = 0;
    const long long before = bench::allocations();
    for (auto _ : state) {
        state.PauseTiming();
        run.roster = start;
        run.ctx.exchanges = 0;
        state.ResumeTiming();
        勤務回数下限調整処理(run.problem, run.roster, run.ctx);
        moved += run.ctx.exchanges;
        ++calls;
    }
    allocCounter(state, before, calls);
    state.counters["exchanges"] = static_cast<double>(moved) / static_cast<double>(calls);
}
BENCHMARK(BM_MinimumRepair)->Arg(30)->Arg(150)->Unit(benchmark::kMillisecond);

void BM_PriorityRepair(benchmark::State& state)
{
    Run run(static_cast<int>(state.range(0)), true);
    const Roster start = run.roster;
    long long calls = 0, moved = 0;
    const long long before = bench::allocations();
    for (auto _ : state) {
        state.PauseTiming();
        run.roster = start;
        state.ResumeTiming();
        moved += 優先割当処理(run.problem, run.roster, run.ctx);
        ++calls;
    }
    allocCounter(state, before, calls);
    state.counters["exchanges"] = static_cast<double>(moved) / static_cast<double>(calls);
}
BENCHMARK(BM_PriorityRepair)->Arg(30)->Arg(150)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ros

BENCHMARK_MAIN();
