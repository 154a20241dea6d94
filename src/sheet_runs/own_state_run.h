// A command's run on its own state: the problem built from the loaded model,
// a copy of the loaded roster and a context from the process-wide state
// with the installed host; the run works on those, and only then is the
// roster published into the model, shown on the sheet and the context's
// counters and stop flag stored. A run that throws publishes nothing, and
// the sheet, which may show a pass of the copy, shows the loaded roster
// again before the exception goes on. The run holds the program (RunHold):
// the main window and the sheet are busy for its life.
#pragma once

#include <functional>

namespace ros {

class RunHost;
struct Problem;
struct Roster;
struct RunContext;

using OwnStateRun = std::function<void(const Problem&, Roster&, RunContext&, RunHost&)>;

// The roster is published whether or not a stop came: a repair keeps the
// changes it made before the stop, as each exchange it keeps leaves a valid
// roster. The first form builds the problem from the loaded model; the
// second takes one the command built (and may have switched for its run).
// A published roster that differs from the loaded one marks the roster
// unsaved (gApp.ShiftUnsaved).
void RunOnOwnState(const OwnStateRun& run);
void RunOnOwnState(const Problem& p, const OwnStateRun& run);

}  // namespace ros
