// Small services shared by the exchange and adjustment passes: yielding
// to the event loop at most once per 10 ms, and rewriting the roster range
// of the sheet from memory after a pass on the process-wide model.
#pragma once

namespace ros {

// Process pending events when 10 ms have passed since the last time.
void YieldToEvents();
// The sheet's range Time_Table from Time_Table (one block write).
void WriteRosterRange();

}  // namespace ros
