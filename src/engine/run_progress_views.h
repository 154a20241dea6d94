// The progress windows' views as installed by setProcessingView/setOptimiseView,
// for the engine's own files that draw progress through them. Internal to the
// engine folder.
#pragma once

#include "engine/run_progress.h"

namespace ros {

// The optimiser window's view; null when none is installed.
OptimiseView* installedOptimiseView();

}  // namespace ros
