// The state of one run that is neither the problem nor the roster: the
// run's counters (TrialNo, RetryNo, StaffSecured, ShortageMsg, ... as in
// RunState), the stop flag, the judge script and the random series. See
// problem.h for how it works with the other two types.
#pragma once

#include "common/state.h"

#include <QtGlobal>

#include <vector>

namespace ros {

class JudgeScript;
class VbRandom;
struct RunContext;

// What a run's loops call at their yield points (YieldToEvents): the host
// of the run, which keeps the windows alive and turns the stop button into
// the run's StopFlag. engine/run_host.h derives the whole host from it.
class RunYield {
public:
    virtual ~RunYield() = default;
    virtual void poll(RunContext& c) = 0;
};

struct RunContext : RunState {
    // The stop request of the run (gFlags.StopFlag for the windows).
    bool StopFlag = false;
    // The user's judgement function; nullptr when none is installed.
    JudgeScript* judge = nullptr;
    // The random series; nullptr means the process's own series
    // (seriesGenerator()).
    VbRandom* random = nullptr;
    // By member row, the work days an exchange run may bring a member up to
    // (PlannedDaysOf reads it): the tolerance days of the plan are there to
    // staff the month, so exchanges, which keep each day's staffing, use no
    // more of them than the roster already does. nullptr outside such a run.
    const std::vector<float>* dayCeiling = nullptr;
    // The host polled at the run's yields (at most every 10 ms of the
    // clock, from lastYield); nullptr yields nowhere.
    RunYield* host = nullptr;
    qint64 lastYield = 0;
    // Switches a run changes for its own duration, the problem's settings
    // untouched: the shift-exchange optimiser runs with the work-day
    // adjustment off (DaysAdjustOn).
    bool daysAdjustOff = false;
    // Counts of the run, for reports and benchmarks.
    qint64 checks = 0;     // assignment checks made
    qint64 exchanges = 0;  // exchanges of two cells made

    // The next number of the series in [0, 1), as MyRnd draws it:
    // 乱数系列 < 0 always takes the next number of the restarted series.
    float rnd(qint32 arg);
};

// Whether the work-day adjustment is on for this run: the setting, unless
// the run switched it off.
struct Problem;
bool DaysAdjustOn(const Problem& p, const RunContext& c);

// The shuffles of the random series (random_series.h) drawn from the
// context's series with its 乱数系列: elements 1..n mixed with 2n exchanges.
void Shuffle16(RunContext& ctx, std::vector<qint16>& values, qint32 n);
void Shuffle32(RunContext& ctx, std::vector<qint32>& values, qint32 n);
void RandomPermutation16(RunContext& ctx, std::vector<qint16>& values, qint32 n);

// A context for a run from the process-wide state: gRun, gFlags.StopFlag,
// the installed judge script and the process's random series.
RunContext RunContextFromGlobals();
// The counters and the stop flag back into gRun and gFlags.
void StoreRunContext(const RunContext& ctx);

// The yield of the adapters' context and of RunContextFromGlobals: pending
// events at most every 10 ms, and the windows' stop request
// (gFlags.StopFlag) into the context's flag.
RunYield& ProcessYield();

// The adapters' context: kept in step with gRun, gFlags.StopFlag and the
// installed judge script while one old-signature check runs (RunScope).
RunContext& CurrentRunContext();

// Brings CurrentRunContext() in from the globals for the life of the scope
// and writes it back at its end (the outermost scope only). Used by the
// old-signature adapters; allocates nothing.
class RunScope {
public:
    RunScope();
    ~RunScope();
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;
    RunContext& ctx() { return CurrentRunContext(); }
};

}  // namespace ros
