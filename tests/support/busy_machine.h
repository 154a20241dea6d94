// What the tests allow a busy machine: how densely the heavy sweeps sample
// their points, and how long a test waits for what another program does.
//
// A heavy sweep runs an operation once for each of its points (a fault at
// each call, read or moment of change of the operation, a check at each
// poll of a run). By default it runs on a sample of them: the first and
// the last points, those it names as its boundaries, and a spread between,
// so that README's test command takes minutes on a machine that also
// builds. ROSTARIO_FULL_SWEEP=1 runs every sweep at its full density, for
// a run of its own:
//
//     ROSTARIO_FULL_SWEEP=1 ctest --test-dir build -L kill
//
// ROSTARIO_SWEEP_ROUND=r adds to each sample of SweepSample and SweepRange
// one round of the sweep's other points: every sixteenth point, from the r-th
// (r taken modulo 16). Sixteen runs with consecutive rounds visit every point
// of the sweep between them; CI gives each run the next round (.ci/run).
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <set>
#include <vector>

namespace ros::test {

// A wait for another program (its start, its answer, its end) and a time
// limit that a test sets without examining it (a script's): far beyond what
// the slowest machine under load takes, so that only a hang reaches it.
// The wait ends on the program's answer, never by this time alone; CTest's
// TIMEOUT of each test lies beyond it.
inline constexpr int kHangMs = 10 * 60 * 1000;

// Whether the sweeps run at their full density (ROSTARIO_FULL_SWEEP set and
// not 0).
inline bool FullSweep()
{
    const QByteArray v = qgetenv("ROSTARIO_FULL_SWEEP");
    return !v.isEmpty() && v != "0";
}

// The rounds that visit every point of a sweep between them
// (ROSTARIO_SWEEP_ROUND), and this run's round: -1 when it adds none.
inline constexpr int kSweepRounds = 16;
inline int SweepRound()
{
    bool ok = false;
    const int r = qEnvironmentVariableIntValue("ROSTARIO_SWEEP_ROUND", &ok);
    return ok && r >= 0 ? r % kSweepRounds : -1;
}

// Of `all` (in the order of the sweep), the points a sweep visits: every
// one at full density; else the first `ends` and the last `ends`, those of
// `kept`, and points spread evenly between, `count` in all (more where
// `kept` holds more), and those of this run's round (SweepRound()).
template <typename T>
std::vector<T> SweepSample(const std::vector<T>& all, size_t count, const std::set<T>& kept = {}, size_t ends = 1)
{
    if (FullSweep() || all.size() <= std::max<size_t>(count, 1)) return all;
    const size_t n = all.size();
    std::set<size_t> at;
    for (size_t i = 0; i < ends && i < n; ++i) {
        at.insert(i);
        at.insert(n - 1 - i);
    }
    for (size_t i = 0; i < n; ++i)
        if (kept.count(all[i])) at.insert(i);
    const size_t spread = count > at.size() ? count - at.size() : 0;
    for (size_t j = 1; j <= spread; ++j) at.insert(j * (n - 1) / (spread + 1));
    if (const int round = SweepRound(); round >= 0)
        for (size_t i = static_cast<size_t>(round); i < n; i += kSweepRounds) at.insert(i);
    std::vector<T> out;
    for (const size_t i : at) out.push_back(all[i]);
    return out;
}

// The same of the points first..last.
inline std::vector<long> SweepRange(long first, long last, size_t count, const std::set<long>& kept = {}, size_t ends = 1)
{
    std::vector<long> all;
    for (long k = first; k <= last; ++k) all.push_back(k);
    return SweepSample(all, count, kept, ends);
}

// A sweep over points whose outcome changes once, at a boundary that the
// sweep finds (a commit: a fault before it fails the operation, after it
// the operation is done). past(point) runs the point and answers whether
// it lies past the boundary. At full density every point; else the points
// of SweepSample(all, count, {}, ends), then those that halve the gap from
// the last point run before the first one past the boundary to that one,
// until the two points on either side of the boundary have run. It stops at
// the first failure of the test.
template <typename T, typename Past>
void SweepAcrossTheBoundary(const std::vector<T>& all, size_t count, size_t ends, Past past)
{
    const auto failed = [] { return ::testing::Test::HasFailure(); };
    const size_t n = all.size();
    std::vector<size_t> at(n);
    std::iota(at.begin(), at.end(), size_t{0});
    std::vector<int> seen(n, -1);  // not run, before the boundary (0), past it (1)
    for (const size_t i : SweepSample(at, count, {}, ends)) {
        seen[i] = past(all[i]) ? 1 : 0;
        if (failed()) return;
    }
    size_t after = 0;  // the first point run past the boundary
    while (after < n && seen[after] != 1) ++after;
    size_t before = after;  // the last point run before it
    while (before > 0 && seen[before - 1] == -1) --before;
    if (after == n || before == 0) return;
    for (--before; after - before > 1;) {
        const size_t mid = before + (after - before) / 2;
        (past(all[mid]) ? after : before) = mid;
        if (failed()) return;
    }
}

// A sweep whose end is found on the way: visits k = 0, 1, 2, ... until
// visit(k) answers false (the end, which it returns). At full density every
// k; else each of the first `dense`, then every `stride`-th, and once a
// step has passed the end, each k it stepped over, so that the last points
// before the end are visited too; restart(), where given, first puts back
// what the visit of the end changed. It stops at the first failure of the
// test (and returns the k it failed at).
inline int SweepUntilTheEnd(int dense, int stride, const std::function<bool(int)>& visit,
                            const std::function<void()>& restart = {})
{
    const auto failed = [] { return ::testing::Test::HasFailure(); };
    if (FullSweep()) stride = 1;
    int k = 0;
    for (; k < dense || stride == 1; ++k)
        if (!visit(k) || failed()) return k;
    int passed = k - 1;  // the last k visited before the end
    for (;; k += stride) {
        if (!visit(k) || failed()) break;
        passed = k;
    }
    if (failed() || passed + 1 == k) return k;
    if (restart) restart();
    for (int back = passed + 1; back < k && !failed(); ++back)
        if (!visit(back) || failed()) return back;
    return k;
}

// Of a check made at every step of a run: the steps it is made at, every
// `full`-th at full density, else every `sparse`-th.
inline int SweepStride(int full, int sparse) { return FullSweep() ? full : sparse; }

}  // namespace ros::test
