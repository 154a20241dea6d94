// Small services shared by the exchange and adjustment passes: yielding
// to the event loop at most once per 10 ms, and rewriting the roster range
// of the sheet from memory after a pass on the process-wide model.
#pragma once

namespace ros {

struct RunContext;

// Process pending events when 10 ms have passed since the last time; a
// stop request made meanwhile (the windows' stop flag) reaches ctx.
void YieldToEvents(RunContext& ctx);
// The sheet's range Time_Table from Time_Table (one block write); nothing
// when no workbook is open (a headless run).
void WriteRosterRange();

}  // namespace ros
