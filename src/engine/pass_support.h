// Small services shared by the exchange and adjustment passes: yielding
// to the run's host.
#pragma once

namespace ros {

struct RunContext;

// The run's yield: the context's host polled (pending events at most every
// 10 ms; a stop request made meanwhile reaches ctx.StopFlag).
void YieldToEvents(RunContext& ctx);

}  // namespace ros
