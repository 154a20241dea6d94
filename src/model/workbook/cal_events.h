// The spreadsheet's updating switched around a cell-by-cell write during
// long runs.
#pragma once

namespace ros {

// Screen updating and automatic calculation both on (flag) or both off,
// events off, then one pass of the message loop. Without a workbook
// application only the message loop runs.
void CalDoEvents(bool& flag);

}  // namespace ros
