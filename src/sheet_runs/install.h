// What the layers below reach of the sheet runs through the interfaces
// they offer: the sheet host as runHost()'s fallback (a run started without
// the main form shows and asks through the sheet and the windows), the
// best-shift list's restore onto the sheet and the weights window's runs.
#pragma once

namespace ros {

// The program, the test mains and the benchmarks call it first thing.
void installSheetRuns();

}  // namespace ros
