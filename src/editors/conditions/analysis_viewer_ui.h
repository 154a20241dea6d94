// The impossible-shift analysis window frmDispDt over the editor's grid.
#pragma once

#include "common/grid_data.h"

namespace ros {

// Shows the analysis named by DialogParam modally on the editor's grid.
void ShowAnalysisViewer(GridData& source);

}  // namespace ros
