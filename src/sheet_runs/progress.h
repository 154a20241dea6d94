// The optimiser window's progress for the passes run on the loaded model.
#pragma once

#include "engine/pass_progress.h"
#include "engine/run_progress.h"

namespace ros {

// The exchange and adjustment passes of a creation run report through the
// optimisation window: its message line (and the status bar), its bar, and
// the window itself, which fades in only when a pass lasts over a second.
PassProgress& runPassProgress();

// The program's progress windows, as the sheet's host loads them for the
// runs it starts (the processing window with the time limit, the
// optimisation window with its fade).
ProcessingPanel& processingPanel();
OptimisePanel& optimisePanel();

}  // namespace ros
