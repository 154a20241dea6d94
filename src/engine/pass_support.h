// Small services shared by the exchange and adjustment passes: yielding
// to the run's host, and rewriting the roster range
// of the sheet from memory after a pass on the process-wide model.
#pragma once

namespace ros {

struct RunContext;

// The run's yield: the context's host polled (pending events at most every
// 10 ms; a stop request made meanwhile reaches ctx.StopFlag).
void YieldToEvents(RunContext& ctx);
// The sheet's range Time_Table from Time_Table (one block write); nothing
// when no workbook is open (a headless run). In sheet_repairs.cpp.
void WriteRosterRange();

}  // namespace ros
