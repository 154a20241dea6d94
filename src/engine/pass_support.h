// Small services shared by the exchange and adjustment passes: yielding
// to the run's host, and the shake-up the repairs run between their tries.
#pragma once

namespace ros {

struct Problem;
struct Roster;
struct RunContext;
class RunHost;

// The run's yield: the context's host polled (pending events at most every
// 10 ms; a stop request made meanwhile reaches ctx.StopFlag).
void YieldToEvents(RunContext& ctx);

// Between two tries of a repair: a random exchange pass over the whole
// period (same-day exchanges, no rest/work exchange) and the work-day
// levelling, the roster shown after each step that changed it.
void ShakeAndLevel(const Problem& p, Roster& r, RunContext& c, RunHost& host);

// The work-day levelling on the context's own table, the roster shown when
// an exchange was kept; true then.
bool LevelWorkDays(const Problem& p, Roster& r, RunContext& c, RunHost& host);

}  // namespace ros
